' The main task and two tasks of different depth, whose stacks the simulator measures
' against the figures the compiler works out from the linked image. Each task sleeps in
' its innermost routine, so that the switcher saves the whole context where the task's
' stack is deepest. Only the test of the stack figures reads it: the measures depend on
' the tool chain's code.
Option Explicit

Private shallowStack(1 To 150) As Byte
Private deepStack(1 To 300) As Byte
Private Volatile finished As Byte
Private total As Long

Private Function Leaf(ByVal a As Long, ByVal b As Long) As Long
    Dim work(1 To 6) As Long
    Dim i As Integer
    For i = 1 To 6
        work(i) = a * CLng(i) + b
    Next
    Call Sleep(0)
    Leaf = work(1) + work(6)
End Function

Private Function Middle(ByVal n As Long) As Long
    Dim s As String
    s = "m"
    Middle = Leaf(n, n + 1) + CLng(Len(s))
End Function

Private Function Outer(ByVal n As Long) As Long
    Dim x(1 To 4) As Long
    x(1) = Middle(n)
    x(4) = Middle(n + 1)
    Outer = x(1) + x(4)
End Function

' The sum is worked out before total is read: the tasks switch inside the calls.
Private Sub Deep()
    Dim sum As Long
    sum = Outer(3)
    total = total + sum
    finished = finished + 1
End Sub

Private Sub Shallow()
    Call Sleep(0)
    total = total + 1
    finished = finished + 1
End Sub

Public Sub Main()
    Dim sum As Long
    finished = 0
    total = 0
    CallTask "Shallow", shallowStack
    CallTask "Deep", deepStack
    sum = Middle(1)
    total = total + sum
    Do While finished < 2
        Call Sleep(0.01)
    Loop
    Debug.Print "total "; CStr(total)
End Sub
