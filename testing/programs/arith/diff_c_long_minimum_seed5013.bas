' A program the differential tester reduced; both back ends and the fold now agree.
' What it showed (c-long-minimum): the C text writes the folded Long minimum -2147483648 as --2147483648L, which avr-gcc refuses (lvalue required as decrement operand); the TQ run prints the right value.
' A generated program (seed 5013): each item prints its value on
' constants (K, folded) and on values computed at run time (V).
Option Explicit

Private Const kL1 As Long = (-2147483648)
Private vL1 As Long

' The variables get their values here, out of the compiler's sight.
Private Sub SetUp()
    vL1 = (-2147483648)
End Sub

Public Sub Main()
    Call SetUp()
    Debug.Print "K13 "; CStr(kL1)
    Debug.Print "V13 "; CStr(vL1)
    ' expect-console: K13 -2147483648
    ' expect-console: V13 -2147483648
End Sub
