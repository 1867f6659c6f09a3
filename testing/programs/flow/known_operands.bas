' Operators whose one operand is a variable of known value and the other one set at run
' time: an identity may fold them, a sum of two known values folds, and a Select compares
' its run-time selection with ranges and Is tests whose bounds are known variables. Each
' result is also computed when the program runs.
Option Explicit

Private Sub Show(ByVal u As Byte, ByVal n As Integer)
    Dim z As Integer, one As Integer, low As Byte, top As Byte
    z = 0
    one = 1
    low = 0
    top = 255
    If u >= low Then Debug.Print "at least zero"
    If u > top Then Debug.Print "above the top"
    If one + z = 1 Then Debug.Print "sum known" ' expect-warning(7): conditional expression is always true
    If one + n = 4 Then Debug.Print "sum computed"
    If (n And z) = 0 Then Debug.Print "masked"
    Debug.Print CStr(n * one); " "; CStr(n - z); " "; CStr(z + n + one); " "; CStr(one - n)
    Select Case u
    Case Is > top
        Debug.Print "over"
    Case 1 To 5
        Debug.Print "small"
    Case low To 9
        Debug.Print "digit"
    Case Is >= 100
        Debug.Print "large"
    Case Else
        Debug.Print "other"
    End Select
End Sub

Public Sub Main()
    Call Show(3, 3)
    ' expect-console: at least zero
    ' expect-console: sum known
    ' expect-console: sum computed
    ' expect-console: masked
    ' expect-console: 3 3 4 -2
    ' expect-console: small
    Call Show(200, -8)
    ' expect-console: at least zero
    ' expect-console: sum known
    ' expect-console: masked
    ' expect-console: -8 -8 -7 9
    ' expect-console: large
    Call Show(0, 0)
    ' expect-console: at least zero
    ' expect-console: sum known
    ' expect-console: masked
    ' expect-console: 0 0 1 1
    ' expect-console: digit
    Call Show(50, 1)
    ' expect-console: at least zero
    ' expect-console: sum known
    ' expect-console: masked
    ' expect-console: 1 1 2 0
    ' expect-console: other
End Sub
