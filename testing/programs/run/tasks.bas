' Tasks: a worker started on its own stack sleeps between its steps and hands its results
' back; the main task sleeps while it waits.
Option Explicit

Private workerStack(1 To 120) As Byte
Private Volatile done As Byte
Private results(1 To 3) As Integer

Private Sub Worker()
    Dim i As Integer
    For i = 1 To 3
        results(i) = i * i
        Debug.Print "worker "; CStr(i)
        Call Sleep(0.01)
    Next
    done = 1
End Sub

Public Sub Main()
    done = 0
    Debug.Print "main waits" ' expect-console: main waits
    CallTask "Worker", workerStack
    Do While done = 0
        Call Sleep(0.05)
    Loop
    ' expect-console: worker 1
    ' expect-console: worker 2
    ' expect-console: worker 3
    Debug.Print "main sees "; CStr(results(1) + results(2) + results(3)) ' expect-console: main sees 14
End Sub
