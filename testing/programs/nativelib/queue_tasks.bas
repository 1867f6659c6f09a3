' vandrel: --target-device=TQ24
' A task that waits for bytes in a queue gives the processor to the others: the worker
' puts its bytes in one by one, sleeping in between, while the main task waits for all
' of them; a wait that runs out of time lets the worker run too. A semaphore is taken
' once.
Option Explicit

Private workerStack(1 To 120) As Byte
Private q(1 To 20) As Byte

Private Sub Worker()
    Dim i As Byte
    For i = 1 To 4
        Call Sleep(0.1)
        Call PutQueue(q, i, 1)
    Next
End Sub

Public Sub Main()
    Dim got(1 To 4) As Byte, ok As Boolean, b As Byte, taken As Boolean
    Call OpenQueue(q, 20)
    CallTask "Worker", workerStack
    Call GetQueue(q, b, 1, 0.02, ok)
    Debug.Print CStr(ok); " "; CStr(GetQueueCount(q)) ' expect-console: False 0
    Call GetQueue(q, got, 4)
    Debug.Print CStr(got(1)); CStr(got(2)); CStr(got(3)); CStr(got(4)) ' expect-console: 1234
    taken = False
    Debug.Print CStr(Semaphore(taken)); " "; CStr(Semaphore(taken)) ' expect-console: True False
End Sub
