' Bit and Nibble aliases at the end of a chain of sub-byte aliases that starts inside a
' byte: passed by reference, they reach the byte that holds them, where the bits of
' every link of the chain carry into the next byte.
Option Explicit

Private a(0 To 6) As Nibble
Private b As Nibble Alias a(1)
Private c(1 To 2) As Nibble Alias b
Private d As Bit Alias c(2)
Private e As Nibble Alias c(2)
Private f(0 To 15) As Bit Alias b
Private g As Bit Alias f(4)

Private Sub Flip(ByRef p As Bit)
    p = p + 1
End Sub

Private Sub Add(ByRef q As Nibble, ByVal n As Nibble)
    q = q + n
End Sub

Public Sub Main()
    a(1) = 3
    a(2) = 8
    Call Flip(d)
    Debug.Print CStr(a(1)); " "; CStr(a(2)) ' expect-console: 3 9
    Call Flip(d)
    Debug.Print CStr(a(1)); " "; CStr(a(2)) ' expect-console: 3 8
    Call Add(e, 5)
    Debug.Print CStr(a(1)); " "; CStr(a(2)); " "; CStr(e) ' expect-console: 3 13 13
    Call Flip(g)
    Debug.Print CStr(a(2)); " "; CStr(d); " "; CStr(g) ' expect-console: 12 0 0
End Sub
