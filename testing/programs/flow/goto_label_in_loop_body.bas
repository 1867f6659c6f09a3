' A GoTo forward to a label in the same loop body (a "continue"): the label and what
' follows it stay reachable, so the loop's test runs and the loop ends. Each kind of loop,
' with the skipped statements warned about, and a loop whose body is never entered.
Option Explicit
Private m As Integer

Private Sub WhileNeverEntered()
    While 4 <= m
        GoTo L1
L1:
    Wend
    Debug.Print "while never entered" ' expect-console: while never entered
End Sub

Private Sub WhileContinue()
    Dim i As Integer, s As Integer
    i = 0
    s = 0
    While i < 4
        i = i + 1
        If i = 2 Then GoTo L1
        s = s + i
L1:
    Wend
    Debug.Print "while "; CStr(s) ' expect-console: while 8
End Sub

Private Sub DoContinue()
    Dim i As Integer, s As Integer
    i = 0
    s = 0
    Do While i < 5
        i = i + 1
        GoTo L1
        s = s + 100 ' expect-warning(7): statement will never be executed
L1:
        s = s + i
    Loop
    Debug.Print "do "; CStr(s) ' expect-console: do 15
End Sub

Private Sub LoopUntilContinue()
    Dim i As Integer, s As Integer
    i = 0
    s = 0
    Do
        i = i + 1
        If i Mod 2 = 0 Then GoTo L1
        s = s + i
L1:
    Loop Until i >= 6
    Debug.Print "until "; CStr(s) ' expect-console: until 9
End Sub

Private Sub ForContinue()
    Dim i As Integer, s As Integer
    i = 0
    s = 0
    For i = 1 To 4
        GoTo L1
        s = s + 100 ' expect-warning(7): statement will never be executed
L1:
        s = s + i
    Next
    Debug.Print "for "; CStr(s) ' expect-console: for 10
End Sub

Private Sub ExitAfterContinue()
    Dim i As Integer
    i = 0
    Do
        i = i + 1
        If i > 3 Then Exit Do
        GoTo L1
        i = 100 ' expect-warning(7): statement will never be executed
L1:
    Loop
    Debug.Print "exit "; CStr(i) ' expect-console: exit 4
End Sub

Public Sub Main()
    Call WhileNeverEntered()
    Call WhileContinue()
    Call DoContinue()
    Call LoopUntilContinue()
    Call ForContinue()
    Call ExitAfterContinue()
End Sub
