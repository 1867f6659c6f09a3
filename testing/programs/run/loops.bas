' Loops of every form count as they must.
Option Explicit

Public Sub Main()
    Dim i As Integer, n As Integer
    n = 0
    For i = 1 To 10
        n = n + i
    Next
    If n = 55 Then Debug.Print "for ok" ' expect-console: for ok
    n = 0
    For i = 10 To 1 Step -2
        n = n + 1
    Next
    If n = 5 Then Debug.Print "step ok" ' expect-console: step ok
    n = 0
    Do While n < 7
        n = n + 1
    Loop
    If n = 7 Then Debug.Print "while ok" ' expect-console: while ok
    Do
        n = n - 1
    Loop Until n = 2
    If n = 2 Then Debug.Print "until ok" ' expect-console: until ok
    For i = 1 To 100
        If i = 4 Then Exit For
    Next
    If i = 4 Then Debug.Print "exit ok" ' expect-console: exit ok
End Sub
