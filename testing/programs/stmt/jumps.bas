' Goto, labels, Exit and the statements that can never run after them. Three statements
' after a Goto give one warning at the first, naming the last line. A jump into a For loop
' first sets the control to its start.
Option Explicit
Private n As Integer

Private Sub Count()
    n = n + 1
End Sub

Public Sub Main()
    Dim i As Integer
    n = 0
    GoTo skip
    Call Count() ' expect-warning(7): statements through line 17 will never be executed
    Call Count()
    Call Count()
skip:
    Debug.Print "after skip" ' expect-console: after skip
    GoTo last
    Call Count() ' expect-warning(7): statement will never be executed
last:
    For i = 1 To 10
        If i = 3 Then Exit For
        Call Count()
    Next
    Do
        Call Count()
        If n >= 4 Then Exit Do
    Loop
    If n = 4 Then Debug.Print "exits ok" ' expect-console: exits ok
    Call Leave()
    If n = 5 Then Debug.Print "exit sub ok" ' expect-console: exit sub ok
    n = 0
    GoTo inside ' expect-warning(4): jump into a For loop is ill-advised
    For i = 1 To 3
        n = n + 10
inside:
        n = n + 1
    Next
    If n = 23 Then Debug.Print "into for ok" ' expect-console: into for ok
End Sub

Private Sub Leave()
    n = n + 1
    Exit Sub
    n = n + 1 ' expect-warning(7): statement will never be executed
End Sub
