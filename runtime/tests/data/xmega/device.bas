' A program that reaches everything of the ATxmega runtime a chip of each group has: the
' console on Com1, a task woken by the real-time clock (whose timer is busy), a port
' configured by its option, pins, the analog input, Persistent data and program memory
' written through the NVM controller.
Option Explicit
Option ConsoleSpeed 19200
Option PortD "UD10TTTI"

Private workerStack(1 To 120) As Byte
Private Volatile done As Byte
Private kept As New PersistentInteger
Private table(1 To 4) As ProgMem Byte

Private Sub Worker()
    Call Sleep(0.01)
    done = 1
End Sub

Public Sub Main()
    Dim data(1 To 4) As Byte
    done = 0
    CallTask "Worker", workerStack
    Call PutPin(C.0, 1)
    Call PutPin(C.1, 3)
    Debug.Print CStr(GetPin(C.1)); " "; CStr(GetADC(A.1)); " "; CStr(Register.TimerC1Busy)
    kept = kept + 1
    data(1) = 7
    Call PutProgMem(CLng(table.DataAddress), data, 4)
    Do While done = 0
    Loop
    Debug.Print "done"
End Sub
