' Chains of aliases whose host the program never names itself: the uses of the aliases
' at the end of the chain keep the storage below them in use, local and at module level,
' Bit arrays by varying index among them.
Option Explicit

Private k As Integer
Private seed As Byte
Private u As UnsignedInteger
Private a1 As Byte Alias u
Private a2 As Nibble Alias a1
Private a3 As Bit Alias a2

Public Sub Main()
    Dim h(0 To 3) As Byte
    Dim n As Nibble Alias h(3)
    Dim c(1 To 6) As Bit Alias n
    Dim l As Long
    Dim b1 As Integer Alias l
    Dim b2 As Byte Alias b1
    Dim b3 As Nibble Alias b2
    seed = 1
    c(4) = CBit(seed)
    c(k + 3) = 1 Xor c(k + 4)
    b3 = 9
    a3 = 1
    Debug.Print CStr(c(4)); CStr(c(k + 3)); " "; CStr(b3); " "; CStr(a3) ' expect-console: 10 9 1
End Sub
