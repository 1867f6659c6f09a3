' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000 --device-parameter=rtcFreq,1000
' Tasks: the clock's tick hands the processor from the waiting main task to the worker,
' which runs on its own stack and hands its results back.
Option Explicit

Private workerStack(1 To 120) As Byte
Private Volatile done As Byte
Private results(1 To 3) As Integer

Private Sub Worker()
    Dim i As Integer
    i = 1
    Do While i <= 3
        results(i) = i * i
        Debug.Print "worker "; i
        i = i + 1
    Loop
    done = 1
End Sub

Public Sub Main()
    done = 0
    Debug.Print "main waits" ' expect-console: main waits
    CallTask "Worker", workerStack
    Do While done = 0
    Loop
    ' expect-console: worker 1
    ' expect-console: worker 2
    ' expect-console: worker 3
    Debug.Print "main sees "; results(1) + results(2) + results(3) ' expect-console: main sees 14
End Sub
