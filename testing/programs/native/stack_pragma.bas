' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000 --device-parameter=rtcFreq,1000
' A stack-use pragma stands for its procedure's figure before the figures of its callers
' are worked out from the linked image: the task that calls Helper needs the pragma's
' 300 bytes, the clock's 37 bytes of saved context and the task's own 12.
Option Explicit
#pragma StackUse(Helper: 300)

Private workerStack(1 To 200) As Byte
Public Total As Long

Public Sub Helper(ByVal n As Long)
    Total = Total * n + 1
End Sub

Private Sub Worker()
    Call Helper(3)
End Sub

Public Sub Main()
    CallTask "Worker", workerStack ' expect-warning(13): task stack for "Worker" is too small, at least 349 bytes is needed
    Call Helper(2)
    Debug.Print Total ' expect-console: 1
End Sub
