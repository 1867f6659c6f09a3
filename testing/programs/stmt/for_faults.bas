' vandrel: --no-code
' The control of a For loop and the types of its bounds; Next must match its For.
Option Explicit
Const Limit As Integer = 5
Private Enum Colour
    Red
    Green
End Enum
Public Sub Main()
    Dim i As Integer, s As String, bt As Bit, a(3) As Integer, c As Colour, f As Single
    For nothing = 1 To 2 ' expect-error: reference to undefined identifier "nothing" ' expect-error: control variable "nothing" is undefined
    Next
    For Limit = 1 To 2 ' expect-error: loop control "Limit" must be a variable or parameter
    Next
    For s = 1 To 2 ' expect-error: loop control "s" must be a numeric type
    ' expect-error@-1: the start expression must be the same type as the control variable "s"
    ' expect-error@-2: the end expression must be the same type as the control variable "s"
    Next
    For bt = 0 To 1 ' expect-error: loop control "bt" cannot be a Bit type
    Next
    For a = 1 To 2 ' expect-error: array "a" requires 1 index expression ' expect-error: loop control "a" cannot be an array
    Next
    For i = "x" To 2 ' expect-error: the start expression must be the same type as the control variable "i"
    Next
    For i = 1 To "y" ' expect-error: the end expression must be the same type as the control variable "i"
    Next
    For i = 1 To 2 Step "z" ' expect-error: the step expression must be the same type as the control variable "i"
    Next
    For i = 1 To 3
        For i = 1 To 2 ' expect-error: nested For loops cannot use the same control variable
        Next
    Next
    For i = 1 To 3
    Next s ' expect-error: variable "s" doesn't match the For statement
    For c = Red To Green
    Next
    For f = 0.5 To 2.5 Step 0.5
    Next
End Sub
