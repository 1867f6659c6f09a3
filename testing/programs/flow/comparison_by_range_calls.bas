' A comparison that the operand's type decides (a Long is never below its least value, a
' Byte never below 0), or a product by 0, still makes the call its operand holds: each
' call here counts in g.
Option Explicit
Public g As Integer

Private Function F() As Long
    g = g + 1
    F = 16
End Function

Private Function K() As Integer
    g = g + 1
    K = 5
End Function

Private Function U() As Byte
    g = g + 1
    U = 7
End Function

Public Sub Main()
    Dim n As Integer
    If F() < (-2147483648) Then
        Debug.Print "never"
    End If
    If F() >= (-2147483648) Then
        Debug.Print "always" ' expect-console: always
    End If
    Debug.Print CStr(g) ' expect-console: 2
    If K() > 32767 Then
        Debug.Print "never"
    End If
    If U() >= 0 Then
        Debug.Print "always" ' expect-console: always
    End If
    If 0 > U() Then
        Debug.Print "never"
    End If
    n = K() * 0
    Debug.Print CStr(g); " "; CStr(n) ' expect-console: 6 0
End Sub
