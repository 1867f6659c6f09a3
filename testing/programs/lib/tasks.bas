' vandrel: --target-device=TQ24
' Timing and tasks: delays counted in clock ticks, the task lock, a semaphore that only
' one task can take, a worker task that hands a byte over through a queue the main task
' waits on, and the system values of the device and the running task.
Option Explicit

Private workerStack(1 To 80) As Byte
Private taken As Boolean
Private done As Boolean
Private fromWorker(1 To 20) As Byte

Private Sub Worker()
    Dim mine As Boolean, n As Byte
    mine = Semaphore(taken)
    Debug.Print "worker: "; CStr(mine)
    n = 42
    Call PutQueue(fromWorker, n, 1)
    done = True
End Sub

Public Sub Main()
    Dim t As Single, mine As Boolean, n As Byte, ok As Boolean
    t = Timer()
    Call Delay(0.5)
    Debug.Print CStr(Timer() - t) ' expect-console: 0.5
    Call Sleep(0.25)
    Debug.Print CStr(Timer() - t) ' expect-console: 0.75
    Call OpenQueue(fromWorker, 20)
    mine = Semaphore(taken)
    Debug.Print "main: "; CStr(mine) ' expect-console: main: True
    CallTask "Worker", workerStack
    ' The main task waits for the byte; the worker runs meanwhile.
    Call GetQueue(fromWorker, n, 1) ' expect-console: worker: False
    Debug.Print "from the worker: "; CStr(n) ' expect-console: from the worker: 42
    Do While Not done
        Call Sleep(0)
    Loop
    taken = False
    Debug.Print CStr(Semaphore(taken)); " "; CStr(Semaphore(taken)) ' expect-console: True False

    ' The lock keeps the processor until it is given back, or the task waits for time.
    Call LockTask()
    Debug.Print CStr(TaskIsLocked()) ' expect-console: True
    Call UnlockTask()
    Debug.Print CStr(TaskIsLocked()) ' expect-console: False
    Call LockTask()
    Call Sleep(0.5)
    Debug.Print CStr(TaskIsLocked()); " "; CStr(Timer() - t) ' expect-console: False 1.25

    Debug.Print CStr(Register.RamSize); " "; CStr(System.HeapSize() > 0) ' expect-console: 2048 True
End Sub
