' A program the differential tester reduced; both back ends and the fold now agree.
' What it showed (c-promotion): C text: the native build computes the operation in C's int rather than in the width of its type, on the folded and the computed line alike; the TQ run prints what the arithmetic gives.
' A generated program (seed 5055): each item prints its value on
' constants (K, folded) and on values computed at run time (V).
Option Explicit

Private Const kB0 As Byte = 198
Private vB0 As Byte

' The variables get their values here, out of the compiler's sight.
Private Sub SetUp()
    vB0 = 198
End Sub

Public Sub Main()
    Call SetUp()
    Debug.Print "K5 "; CStr(Shr((200 * kB0), 2))
    Debug.Print "V5 "; CStr(Shr((200 * vB0), 2))
    ' expect-console: K5 44
    ' expect-console: V5 44
End Sub
