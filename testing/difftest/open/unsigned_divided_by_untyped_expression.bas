' Open (new, both back ends): an UnsignedInteger divided by an untyped expression that is
' negative ("p0 \ (((-9) Or (-822093830)) Mod (-2))", the divisor -1) divides as a Long at
' run time in a Function (38102 gives 27434), while the same division of constants folds
' to 0, and so does "p0 \ (-1)" and the division in Main whose operands value tracking
' knows. Found by the item generator drawing an untyped expression beside a typed operand
' (seed 65 of the fixed set with that drawing).
Option Explicit
Private v As UnsignedInteger

Private Function F1(ByRef p0 As UnsignedInteger) As UnsignedInteger
    F1 = (p0 \ (((-9) Or (-822093830)) Mod (-2)))
End Function

Private Function F3(ByVal p0 As UnsignedInteger) As UnsignedInteger
    F3 = p0 \ (-1)
End Function

Public Sub Main()
    v = 38102
    Debug.Print CStr(F1(v)); " "; CStr(F3(v)) ' expect-console: 0 0
End Sub
