' A program the differential tester reduced; both back ends and the fold now agree.
' What it showed (c-constant-promotion): C text: the folded line of a constant expression of UnsignedInteger/Byte constants is left to C, which computes it in int (C's promotion); the TQ run and the computed native line print what the arithmetic gives.
' A generated program (seed 5025): each item prints its value on
' constants (K, folded) and on values computed at run time (V).
Option Explicit

Private Const kU2 As UnsignedInteger = 28449
Private Const kU16 As UnsignedInteger = 59260
Private vU2 As UnsignedInteger
Private vU16 As UnsignedInteger

' The variables get their values here, out of the compiler's sight.
Private Sub SetUp()
    vU2 = 28449
    vU16 = 59260
End Sub

Public Sub Main()
    Call SetUp()
    Debug.Print "K11 "; CStr((kU16 Mod (Not kU2)))
    Debug.Print "V11 "; CStr((vU16 Mod (Not vU2)))
    ' expect-console: K11 22174
    ' expect-console: V11 22174
End Sub
