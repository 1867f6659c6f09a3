' Procedure calls: an argument by value is the callee's own copy; recursion.
Option Explicit

Private product As Long
Private seen As Integer

Private Sub Bump(ByVal copy As Integer)
    copy = copy + 1
    seen = copy
End Sub

' Multiplies product by n!.
Private Sub Factorial(ByVal n As Long)
    If n > 1 Then
        product = product * n
        Call Factorial(n - 1)
    End If
End Sub

Public Sub Main()
    Dim a As Integer
    a = 5
    Call Bump(a)
    If a = 5 And seen = 6 Then Debug.Print "byval ok" ' expect-console: byval ok
    product = 1
    Call Factorial(10)
    If product = 3628800 Then Debug.Print "recursion ok" ' expect-console: recursion ok
End Sub
