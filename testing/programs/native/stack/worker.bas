' A task whose stack use the compiler works out from the linked image, and that the
' program then measures: the bytes of the task's stack area the task never wrote stay 0.
' The measure depends on the tool chain's code, so only the test of the stack figures
' reads it (it is no program of its own with expected lines).
Option Explicit

Private workerStack(1 To 160) As Byte
Private Volatile done As Byte
Private total As Long

Private Sub Inner(ByVal a As Long, ByVal b As Long)
    Dim c As Long
    c = a * b
    total = total + c
End Sub

Private Sub Middle(ByVal n As Long)
    Dim s As String
    s = "level"
    Call Inner(n, n + 1)
    Debug.Print s; " "; n
End Sub

Private Sub Worker()
    Call Middle(3)
    Call Inner(2, 5)
    done = 1
End Sub

Public Sub Main()
    Dim i As Integer, untouched As Integer
    done = 0
    CallTask "Worker", workerStack
    ' The clock's tick hands the processor to the worker while this loop waits.
    Do While done = 0
    Loop
    ' The task's record takes the first 10 bytes; its stack grows down from the end.
    untouched = 0
    i = 11
    Do While i <= 160
        If workerStack(i) <> 0 Then Exit Do
        untouched = untouched + 1
        i = i + 1
    Loop
    Debug.Print "worker used "; 150 - untouched
End Sub
