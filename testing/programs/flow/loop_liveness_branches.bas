' Stores in loops with branches: a Select Case reading what an earlier iteration stored, a
' While that never runs, a Function in a loop condition, Exit For out of an inner loop, a
' negative Step.
Option Explicit
Private g As Integer

Private Function Below(ByVal v As Integer, ByVal lim As Integer) As Boolean
    g = g + 1
    Below = v < lim
End Function

Private Sub Shapes()
    Dim a As Integer, b As Integer, c As Integer, i As Integer, j As Integer, s As String
    ' A Select in a loop: a Case reads what an earlier iteration's Case stored.
    s = ""
    a = 0
    For i = 1 To 4
        Select Case i
        Case 1, 3
            a = i * 5
        Case 2 To 3
            s = s & CStr(a)
        Case Else
            s = s & "/" & CStr(a)
        End Select
    Next
    Debug.Print s ' expect-console: 5/15
    ' A While that never runs at run time: the store before it is read after it.
    b = 7
    c = g - g
    While c > 0
        b = 1
        c = c - 1
    Wend
    Debug.Print CStr(b) ' expect-console: 7
    ' A Do Until whose condition, a Function, reads the value stored in the body.
    a = 0
    Do Until Not Below(a, 3)
        a = a + 1
    Loop
    Debug.Print CStr(a); " "; CStr(g) ' expect-console: 3 4
    ' Exit For out of the inner loop of two, the inner store read by the outer loop.
    s = ""
    For i = 1 To 3
        b = 0
        For j = 1 To 5
            b = j
            If j = i + 1 Then Exit For
        Next
        s = s & CStr(b)
    Next
    Debug.Print s ' expect-console: 234
    ' A For with a negative Step whose store is read only at the next iteration's If.
    s = ""
    c = 0
    For i = 6 To 1 Step -2
        If c <> 0 Then s = s & CStr(c) & " "
        c = i
    Next
    Debug.Print s; CStr(c) ' expect-console: 6 4 2
End Sub

Public Sub Main()
    Call Shapes()
End Sub

