' A program the differential tester reduced; both back ends and the fold now agree.
' What it showed (c-boolean-comparison): C text: a comparison used as a Boolean operand of <> is not a Boolean (0 or 1) in the computed native line; the TQ run prints what the arithmetic gives.
' A generated program (seed 9034): each item prints its value on
' constants (K, folded) and on values computed at run time (V).
Option Explicit

Private Const kS0 As String = "bqA9ZQ"
Private Const kS3 As String = "3"
Private Const kO8 As Boolean = True
Private vS0 As String
Private vS3 As String
Private vO8 As Boolean

' The variables get their values here, out of the compiler's sight.
Private Sub SetUp()
    vS0 = "bqA9ZQ"
    vS3 = "3"
    vO8 = True
End Sub

Public Sub Main()
    Call SetUp()
    Debug.Print "K11 "; ((kS0 >= kS3) <> kO8)
    Debug.Print "V11 "; ((vS0 >= vS3) <> vO8)
    ' expect-console: K11 False
    ' expect-console: V11 False
End Sub
