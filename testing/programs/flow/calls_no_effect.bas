' A call of a Sub that does nothing is left out (useless-code removal), but what its
' arguments do still happens; a Sub that does something is still called.
Option Explicit
Dim count As Integer

Sub Empty1()
End Sub

Sub Ignore(ByVal n As Integer, ByVal s As String)
End Sub

Sub Count1()
    count = count + 1
End Sub

Function Bump() As Integer
    count = count + 10
    Bump = count
End Function

Public Sub Main()
    count = 0
    Call Empty1()
    Call Ignore(5, "x")
    Call Ignore(Bump(), CStr(Bump()))
    Call Count1()
    Debug.Print CStr(count) ' expect-console: 21
End Sub
