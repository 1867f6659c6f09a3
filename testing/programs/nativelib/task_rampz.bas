' vandrel: --target-device=ATmega2560 --device-parameter=clockFreq,16000000 --device-parameter=rtcFreq,1000
' RAMPZ, the high byte of program-memory addresses above 64 KB, belongs to the task: each of
' two tasks finds the value it left there after the other has run, whether it gave up the
' processor itself or the clock's tick took it.
Option Explicit

Private workerStack(1 To 120) As Byte
Private workerSeen As Byte

Private Sub Worker()
    Register.RAMPZ = 2
    Call Sleep(0.02)
    workerSeen = Register.RAMPZ
End Sub

Public Sub Main()
    Dim t As Long
    CallTask "Worker", workerStack
    Register.RAMPZ = 1
    Call Sleep(0.01)
    Debug.Print CStr(Register.RAMPZ) ' expect-console: 1
    ' Busy for a few ticks, so that the clock switches tasks in the middle.
    For t = 1 To 20000
        Register.RAMPZ = 1
    Next
    Call Sleep(0.05)
    Debug.Print CStr(Register.RAMPZ); " "; CStr(workerSeen) ' expect-console: 1 2
End Sub
