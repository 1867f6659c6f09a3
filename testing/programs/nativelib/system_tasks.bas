' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000 --device-parameter=rtcFreq,1000
' Tasks and interrupts: the main task waits for a falling edge of INT1 while a worker
' drives that pin (an output still raises its interrupt); ResumeTask ends the worker's long
' sleep, RunTask the next one, and a task that has ended is no longer valid; the main
' task's head room is the room its stack still has. INT1 is port D
' bit 3 on the ATmega328P and bit 1 on the ATmega2560 (its signature's second byte &H98).
Option Explicit

Private workerStack(1 To 150) As Byte
Private intPin As Byte

Private Sub Worker()
    Call PutPin(intPin, tqOutputHigh)
    Call Sleep(0.02)
    Debug.Print "worker drives INT1 low"
    Call PutPin(intPin, tqOutputLow)
    Call Sleep(10.0)
    Debug.Print "worker resumed"
    Call Sleep(10.0)
    Debug.Print "worker runs"
End Sub

Public Sub Main()
    Dim id(1 To 10) As Byte
    Call System.DeviceID(id)
    intPin = IIf(id(2) = &H98, 153, 155)
    CallTask "Worker", workerStack
    Call WaitForInterrupt(tqPinFallingEdge, waitInt1)
    ' expect-console: worker drives INT1 low
    Debug.Print "main woken" ' expect-console: main woken
    Debug.Print CStr(TaskIsValid(workerStack)); " "; CStr(System.TaskHeadRoom() > 200); " "; CStr(System.TaskHeadRoom(workerStack) > 20) ' expect-console: True True True
    Call ResumeTask(workerStack)
    Call Sleep(0.05)
    Call RunTask(workerStack)
    Call Sleep(0.05)
    ' expect-console: worker resumed
    ' expect-console: worker runs
    Debug.Print CStr(TaskIsValid(workerStack)) ' expect-console: False
End Sub
