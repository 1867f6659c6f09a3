' Loops whose bounds are known: one that never runs (and has no code), one that runs
' once, one whose control can never pass its end, and loops of every step and type.
Option Explicit
Private g As Integer

Private Sub SetUp()
    g = 3
End Sub

Public Sub Main()
    Dim i As Integer, b As Byte, n As Integer, u As UnsignedInteger, f As Single, l As Long
    Call SetUp()
    n = 0
    For i = 10 To 1 ' expect-warning(7): For loop will never be executed
        n = n + 1
    Next
    For i = 1 To 1
        Debug.Print "once" ' expect-console: once
    Next
    For b = 250 To 255 ' expect-warning(11): For loop may never terminate
        n = n + 1
        If b = 252 Then Exit For
    Next
    If n = 3 Then Debug.Print "byte ok" ' expect-console: byte ok
    n = 0
    For u = 65530 To 5 Step -10
        n = n + 1
    Next
    If n = 6553 Then Debug.Print "unsigned down ok" ' expect-console: unsigned down ok
    n = 0
    For i = g To 20 Step g
        n = n + i
    Next
    If n = 3 + 6 + 9 + 12 + 15 + 18 Then Debug.Print "variable step ok" ' expect-console: variable step ok
    n = 0
    For i = g To -g Step -g
        n = n + 1
    Next
    If n = 3 Then Debug.Print "negative step ok" ' expect-console: negative step ok
    n = 0
    For f = 0.5 To 2.0 Step 0.5
        n = n + 1
    Next
    If n = 4 Then Debug.Print "single ok" ' expect-console: single ok
    l = 0
    For i = 1 To g
        For b = 1 To 4
            l = l + 1000
        Next
    Next
    If l = 12000 Then Debug.Print "nested ok" ' expect-console: nested ok
    n = 0
    Do Until n >= g
        n = n + 1
    Loop
    While n > 0
        n = n - 1
    Wend
    Do
        n = n + 2
    Loop While n < 7
    If n = 8 Then Debug.Print "do ok" ' expect-console: do ok
End Sub
