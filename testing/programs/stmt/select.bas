' Select Case over integers, strings and Booleans: values, ranges and Is tests, in the
' order written; a value that an earlier case already takes is reported, and so are the
' cases a known selection always or never takes (a lone Case Else is not).
Option Explicit
Private g As Integer, name As String

Private Sub SetUp()
    g = 7
    name = "m"
End Sub

Private Sub Classify(ByVal v As Integer, ByRef kind As Integer)
    Select Case v
    Case 1, 2
        kind = 1
    Case 3 To 6
        kind = 2
    Case Is > 100
        kind = 3
    Case 4 ' expect-warning(10): Case expression value lies within a Case range expression on line 16
        kind = 9
    Case 2 ' expect-warning(10): Case expression value on line 14 takes precedence over this Case expression
        kind = 9
    Case Else
        kind = 4
    End Select
End Sub

Public Sub Main()
    Dim k As Integer, a As Integer, b As Integer, c As Integer, d As Integer
    Call SetUp()
    Call Classify(2, a)
    Call Classify(5, b)
    Call Classify(200, c)
    Call Classify(50, d)
    If a = 1 And b = 2 And c = 3 And d = 4 Then Debug.Print "values ok" ' expect-console: values ok
    Select Case name
    Case "a" To "f"
        Debug.Print "early"
    Case "m", "n"
        Debug.Print "middle" ' expect-console: middle
    Case Else
        Debug.Print "late"
    End Select
    Select Case g > 5
    Case g < 0
        Debug.Print "small"
    Case g > 0
        Debug.Print "big" ' expect-console: big
    End Select
    k = 0
    Select Case g + 1
    Case 8
        k = 1
    End Select
    If k = 1 Then Debug.Print "single case ok" ' expect-console: single case ok
    k = 2
    Select Case k
    Case 1 ' expect-warning(7): this Case will never be selected
        Debug.Print "one"
    Case 2 ' expect-warning(7): this Case will always be selected
        Debug.Print "two" ' expect-console: two
    Case Else ' expect-warning(7): this Case will never be selected
        Debug.Print "other"
    End Select
    Select Case g
    Case Else
        Debug.Print "only else" ' expect-console: only else
    End Select
End Sub
