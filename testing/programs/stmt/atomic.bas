' Atomic blocks: their statements run with interrupts off, and every way out (the end,
' Exit, Goto) turns them on again, so that the stack is as it was.
Option Explicit
Private g As Integer

Private Sub SetUp()
    g = 2
End Sub

Public Sub Main()
    Dim i As Integer, n As Integer
    Call SetUp()
    Atomic
        n = g * 10
    End Atomic
    For i = 1 To 5
        Atomic
            n = n + 1
            If i = g Then Exit For
        End Atomic
    Next
    Atomic
        If n = 22 Then GoTo done
        n = 0
    End Atomic
done:
    If n = 22 Then Debug.Print "atomic ok" ' expect-console: atomic ok
End Sub
