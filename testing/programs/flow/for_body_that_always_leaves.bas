' A For whose body always leaves it by a jump (Exit Do, Exit Sub, GoTo, Exit For of an
' outer loop) still tests at its head: when the end lies before the start, the body does
' not run and what follows the loop runs. Each row runs a loop that may not run with the
' end in a variable (here before the start, so it does not) and one that does; a step of
' 0 tests its head too. Found by the whole-program generator (seed 9030588): the TQVM code
' ran the body once without the test, and the C dropped the statement after the loop.
Option Explicit
Option Objects

Class C1
    Public m As Integer
End Class

Private oa(1 To 2) As C1
Private g As Integer
Private e As Integer

Private Sub LeavesSub(ByVal last As Integer)
    Dim i As Integer
    For i = 4 To last
        g = g + 10
        Exit Sub
    Next
    g = g + 1
End Sub

Public Sub Main()
    Dim i As Integer, j As Integer
    e = 0
    g = 0
    Do
        For i = 4 To e Step 2
            g = 1
            Exit Do
        Next
        g = g + 2
        Exit Do
    Loop
    Debug.Print CStr(g) ' expect-console: 2
    g = 0
    For j = 1 To 2
        For i = 4 To e
            g = 7
            Exit For
        Next
        g = g + 1
    Next
    Debug.Print CStr(g) ' expect-console: 2
    g = 0
    Do
        For i = 4 To oa(2).m
            g = 3
            GoTo out
        Next
        g = g + 5
        Exit Do
    Loop
out:
    Debug.Print CStr(g) ' expect-console: 5
    g = 0
    Call LeavesSub(e)
    Call LeavesSub(9)
    Debug.Print CStr(g) ' expect-console: 11
    g = 0
    For i = 5 To e Step 0
        g = 4
    Next
    Debug.Print CStr(g); " "; CStr(i) ' expect-console: 0 5
    g = 0
    e = 6
    Do
        For i = 4 To e Step 2
            g = g + 1
            Exit Do
        Next
        g = g + 2
        Exit Do
    Loop
    Debug.Print CStr(g); " "; CStr(i) ' expect-console: 1 4
End Sub
