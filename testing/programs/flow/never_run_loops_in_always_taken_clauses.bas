' Stores read only by a loop that never runs (For, Do While, While, also by the loop's
' own condition), inside the always-taken clause of a folded If or Select, and by a print
' after the statement, are made, for each type and for structure members: TQVM code
' reads the variables.
Option Explicit
Private Type Pair
    n As Integer
    s As String
End Type

Private Sub StringInSelectOfNumber()
    Dim s As String
    Dim k As Integer
    Dim i As Integer
    s = "ab"
    k = 14
    Select Case k
    Case 3
    Case Is > 10 ' expect-warning(7): this Case will always be selected
        For i = 2 To 1 ' expect-warning(7): For loop will never be executed
            If s > "" Then
            End If
        Next
    End Select
    Debug.Print ""; s ' expect-console: ab
End Sub

Private Sub StringInDoWhileFalse()
    Dim s As String
    Dim k As Integer
    s = "cd"
    k = 14
    If k > 20 Then ' expect-warning(7): conditional expression is always false
    ElseIf k < 30 Then ' expect-warning(7): conditional expression is always true
        Do While False ' expect-warning(7): conditional expression is always false
            If s > "" Then
            End If
        Loop
    End If
    Debug.Print ""; s ' expect-console: cd
End Sub

Private Sub StringsInWhileCondition()
    Dim s As String
    Dim t As String
    Dim k As Integer
    s = "ef"
    t = "z"
    k = 14
    Select Case CStr(k)
    Case ""
    Case Is <= "zy" ' expect-warning(7): this Case will always be selected
        While t < s ' expect-warning(7): conditional expression is always false
            k = k + 1
        Wend
    End Select
    Debug.Print ""; s; t ' expect-console: efz
End Sub

Private Sub IntegerInSelectOfString()
    Dim v As Integer
    Dim k As Integer
    Dim i As Integer
    v = 1234
    k = 14
    Select Case CStr(k)
    Case "", "B"
    Case Is <= "zy" ' expect-warning(7): this Case will always be selected
        For i = 2 To 1 Step 2 ' expect-warning(7): For loop will never be executed
            If v > 3 Then
            End If
        Next
    End Select
    Debug.Print CStr(v) ' expect-console: 1234
End Sub

Private Sub LongInElseIf()
    Dim v As Long
    Dim k As Integer
    Dim i As Integer
    v = 100000
    k = 14
    If k = 3 Then ' expect-warning(7): conditional expression is always false
    ElseIf k = 14 Then ' expect-warning(7): conditional expression is always true
        For i = 5 To 1 ' expect-warning(7): For loop will never be executed
            If v > 3 Then
            End If
        Next
    End If
    Debug.Print CStr(v) ' expect-console: 100000
End Sub

Private Sub LongInDoUntilCondition()
    Dim v As Long
    Dim k As Integer
    v = 70000
    k = 14
    If k = 3 Then ' expect-warning(7): conditional expression is always false
    ElseIf k = 14 Then ' expect-warning(7): conditional expression is always true
        Do Until v > 5 ' expect-warning(7): conditional expression is always false
            k = k + 1
        Loop
    End If
    Debug.Print CStr(v) ' expect-console: 70000
End Sub

Private Sub SingleInElse()
    Dim v As Single
    Dim k As Integer
    Dim i As Integer
    v = 3.25
    k = 14
    If k > 20 Then ' expect-warning(7): conditional expression is always false
    Else
        For i = 2 To 1 ' expect-warning(7): For loop will never be executed
            If v > 1.0 Then
            End If
        Next
    End If
    Debug.Print CStr(v) ' expect-console: 3.25
End Sub

Private Sub SingleInDoWhileCondition()
    Dim v As Single
    Dim k As Integer
    v = 2.5
    k = 14
    Select Case k
    Case 1, 2
    Case Else ' expect-warning(7): this Case will always be selected
        Do While v > 100.0 ' expect-warning(7): conditional expression is always false
            k = k + 1
        Loop
    End Select
    Debug.Print CStr(v) ' expect-console: 2.5
End Sub

Private Sub MembersInFor()
    Dim p As Pair
    Dim k As Integer
    Dim i As Integer
    p.s = "ij"
    p.n = 5
    k = 14
    Select Case k
    Case 3
    Case 14 ' expect-warning(7): this Case will always be selected
        For i = 2 To 1 ' expect-warning(7): For loop will never be executed
            If p.s > "" And p.n > 0 Then
            End If
        Next
    End Select
    Debug.Print ""; p.s; CStr(p.n) ' expect-console: ij5
End Sub

Private Sub MembersInWhileFalse()
    Dim p As Pair
    Dim k As Integer
    p.s = "gh"
    p.n = 77
    k = 14
    If k > 20 Then ' expect-warning(7): conditional expression is always false
    ElseIf True Then ' expect-warning(7): conditional expression is always true
        While False ' expect-warning(7): conditional expression is always false
            If p.s > "" And p.n > 0 Then
            End If
        Wend
    End If
    Debug.Print ""; p.s; CStr(p.n) ' expect-console: gh77
End Sub

Public Sub Main()
    Call StringInSelectOfNumber()
    Call StringInDoWhileFalse()
    Call StringsInWhileCondition()
    Call IntegerInSelectOfString()
    Call LongInElseIf()
    Call LongInDoUntilCondition()
    Call SingleInElse()
    Call SingleInDoWhileCondition()
    Call MembersInFor()
    Call MembersInWhileFalse()
End Sub
