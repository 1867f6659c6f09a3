' A program the differential tester reduced; both back ends and the fold now agree.
' What it showed (tqvm-interpreter-overflow): the test interpreter itself fails (UBSan: signed overflow in its UnsignedLong multiply), not the program.
' tq: status 1: ../testing/tqvm/ops.cpp:119:11: runtime error: signed integer overflow: 4000000000 * 4000000000 cannot be represented in type 'long int' 
' A generated program (seed 9048): each item prints its value on
' constants (K, folded) and on values computed at run time (V).
Option Explicit

Private Const kW0 As UnsignedLong = 4000000000
Private vW0 As UnsignedLong

' The variables get their values here, out of the compiler's sight.
Private Sub SetUp()
    vW0 = 4000000000
End Sub

Public Sub Main()
    Call SetUp()
    Debug.Print "K7 "; CStr((kW0 * kW0))
    Debug.Print "V7 "; CStr((vW0 * vW0))
    ' expect-console: K7 1983905792
    ' expect-console: V7 1983905792
End Sub
