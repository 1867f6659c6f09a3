' A clause, case or loop body that is never taken but holds a label runs only when a jump
' to that label enters it: the If, Select or loop around it never runs into it, whether
' the GoTo lies inside it (never run) or outside.
Option Explicit

Private Sub ElseOfTrue()
    If True Then ' expect-warning(7): conditional expression is always true, subsequent conditionals will never be reached
        Debug.Print "a1"
    Else
        GoTo L1
L1:
        Debug.Print "a-never"
    End If
End Sub

Private Sub ElseIfAndElseOfTrue(ByVal k As Integer)
    If k = 2 Then GoTo L3
    If True Then ' expect-warning(7): conditional expression is always true, subsequent conditionals will never be reached
        Debug.Print "b1"
    ElseIf k > 0 Then
        GoTo L2
L2:
        Debug.Print "b-never"
    Else
L3:
        Debug.Print "b2"
    End If
End Sub

Private Sub ElseIfFalse(ByVal k As Integer)
    If k > 100 Then
        Debug.Print "c-never"
    ElseIf False Then ' expect-warning(7): conditional expression is always false
        GoTo L4
L4:
        Debug.Print "c-never2"
    Else
        Debug.Print "c1"
    End If
End Sub

Private Sub IfFalseThenLabel(ByVal k As Integer)
    If k = 1 Then GoTo L5
    If False Then ' expect-warning(7): conditional expression is always false
L5:
        Debug.Print "d1"
    Else
        Debug.Print "d2"
    End If
End Sub

Private Sub SelectOfConstant(ByVal k As Integer)
    If k = 1 Then GoTo L7
    Select Case 3
    Case 1 ' expect-warning(7): this Case will never be selected
        GoTo L6
L6:
        Debug.Print "e-never"
    Case 3 ' expect-warning(7): this Case will always be selected
        Debug.Print "e1"
    Case 5 ' expect-warning(7): this Case will never be selected
L7:
        Debug.Print "e2"
    Case Else ' expect-warning(7): this Case will never be selected
        Debug.Print "e-never2"
    End Select
    Debug.Print "e3"
End Sub

Private Sub SelectOfConstantToElse(ByVal k As Integer)
    If k = 1 Then GoTo L8
    Select Case "x"
    Case "a" ' expect-warning(7): this Case will never be selected
L8:
        Debug.Print "f1"
    Case Else ' expect-warning(7): this Case will always be selected
        Debug.Print "f2"
    End Select
End Sub

Private Sub ForNeverRun(ByVal k As Integer)
    Dim i As Integer
    If k = 1 Then GoTo L10 ' expect-warning(4): jump into a For loop is ill-advised
    For i = 1 To 0 ' expect-warning(7): For loop will never be executed
        GoTo L9
L9:
        Debug.Print "g-never"
L10:
        Debug.Print "g"; CStr(i)
    Next
    Debug.Print "g3"
End Sub

Private Sub DoWhileFalse(ByVal k As Integer)
    If k = 1 Then GoTo L11
    Do While False ' expect-warning(7): conditional expression is always false
        GoTo L10
L10:
        Debug.Print "h-never"
L11:
        Debug.Print "h1"
    Loop
    Debug.Print "h2"
End Sub

Private Sub WhileFalse(ByVal k As Integer)
    If k = 1 Then GoTo L13
    While False ' expect-warning(7): conditional expression is always false
        GoTo L12
L12:
        Debug.Print "i-never"
L13:
        Debug.Print "i1"
    Wend
    Debug.Print "i2"
End Sub

Public Sub Main()
    Call ElseOfTrue() ' expect-console: a1
    Call ElseIfAndElseOfTrue(1) ' expect-console: b1
    Call ElseIfAndElseOfTrue(2) ' expect-console: b2
    Call ElseIfFalse(1) ' expect-console: c1
    Call IfFalseThenLabel(0) ' expect-console: d2
    Call IfFalseThenLabel(1) ' expect-console: d1
    Call SelectOfConstant(0) ' expect-console: e1
    ' expect-console: e3
    Call SelectOfConstant(1) ' expect-console: e2
    ' expect-console: e3
    Call SelectOfConstantToElse(0) ' expect-console: f2
    Call SelectOfConstantToElse(1) ' expect-console: f1
    Call ForNeverRun(0) ' expect-console: g3
    Call ForNeverRun(1) ' expect-console: g1
    ' expect-console: g3
    Call DoWhileFalse(0) ' expect-console: h2
    Call DoWhileFalse(1) ' expect-console: h1
    ' expect-console: h2
    Call WhileFalse(0) ' expect-console: i2
    Call WhileFalse(1) ' expect-console: i1
    ' expect-console: i2
End Sub
