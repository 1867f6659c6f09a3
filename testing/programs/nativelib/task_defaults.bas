' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000 --device-parameter=rtcFreq,1000
' StatusTask and ExitTask without a task name the main task, as they do in VM code: a
' worker reads the sleeping main task's state and then ends it, and goes on alone.
Option Explicit

Private workerStack(1 To 120) As Byte

Private Sub Worker()
    Dim ownState As Byte
    ownState = StatusTask(workerStack)
    Debug.Print "main "; CStr(StatusTask() <> ownState) ' expect-console: main True
    Call ExitTask()
    Call Sleep(0.05)
    Debug.Print "worker alone" ' expect-console: worker alone
End Sub

Public Sub Main()
    CallTask "Worker", workerStack
    Call Sleep(0.02)
    Debug.Print "main after"
End Sub
