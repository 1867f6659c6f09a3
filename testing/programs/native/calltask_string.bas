' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000 --device-parameter=rtcFreq,1000
' A native task start passes its arguments in words: a String by value is refused as the
' TQVM build refuses it (stmt/calls_calltask.bas), literal or variable.
Option Explicit

Private Stk(1 To 60) As Byte
Private text As String

Private Sub Tsk(ByVal s As String)
    Debug.Print s
End Sub

Public Sub Main()
    CallTask Tsk("str"), Stk ' expect-error: the expression provided for parameter 1 cannot be used because it requires temporary stack space
    text = "x"
    CallTask Tsk(text), Stk ' expect-error: the expression provided for parameter 1 cannot be used because it requires temporary stack space
End Sub
