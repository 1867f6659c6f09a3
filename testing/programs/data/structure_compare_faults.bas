' What a structure comparison refuses: other user types, ordering operators, a function's
' result, members, other values; and the warning for strings whose bytes past their
' length take part.
Option Explicit

Structure Point
    Dim x As Integer
End Structure

Structure Pair
    Dim x As Integer
End Structure

Structure Labelled
    Dim s As BoundedString(4)
    Dim p As Point
End Structure

Private Function Made() As Point
    Made.x = 1
End Function

Public Sub Main()
    Dim a As Point, b As Point, c As Pair
    Dim l1 As Labelled, l2 As Labelled
    Dim t As Boolean
    t = (a = c) ' expect-error: operator = type mismatch; left: Point, right: Pair
    t = (a < b) ' expect-error: operator < cannot be used with structures
    t = (a = Made()) ' expect-error: this structure comparison is not supported
    t = (l1.p = l2.p) ' expect-error: this structure comparison is not supported
    t = (l1 = l2) ' expect-warning(12): comparison of structures containing allocated or bounded strings is not recommended
    t = (a = 1) ' expect-error: operator = type mismatch; left: Structure, right: integer constant
End Sub
