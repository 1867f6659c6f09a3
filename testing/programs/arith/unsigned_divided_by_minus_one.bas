' An unsigned value divided by an untyped expression whose value is -1: the division is
' unsigned, so the divisor is the type's maximum and the quotient 0 or 1, never the value
' negated (a division by -1 becomes a negation only where the operation is signed). Found
' by the item generator (seed 65 of the fixed set).
Option Explicit
Private v As UnsignedInteger
Private b As Byte
Private u As UnsignedLong
Private n As Integer

Private Function F1(ByRef p0 As UnsignedInteger) As UnsignedInteger
    F1 = (p0 \ (((-9) Or (-822093830)) Mod (-2)))
End Function

Private Function F3(ByVal p0 As UnsignedInteger) As UnsignedInteger
    F3 = p0 \ (-1)
End Function

Private Function FB(ByVal p0 As Byte) As Byte
    FB = p0 \ ((-1) Mod (-2))
End Function

Private Function FU(ByVal p0 As UnsignedLong) As UnsignedLong
    FU = p0 \ ((-1) Mod (-2))
End Function

Private Function FI(ByVal p0 As Integer) As Integer
    FI = p0 \ ((-1) Mod (-2))
End Function

Public Sub Main()
    v = 38102
    b = 255
    u = 4000000000
    n = 1234
    Debug.Print CStr(F1(v)); " "; CStr(F3(v)) ' expect-console: 0 0
    Debug.Print CStr(FB(b)); " "; CStr(FB(7)) ' expect-console: 1 0
    Debug.Print CStr(FU(u)) ' expect-console: 0
    Debug.Print CStr(FI(n)) ' expect-console: -1234
End Sub
