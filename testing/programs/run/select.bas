' Select Case with values, ranges, lists and a comparison.
Option Explicit

Private kind As Integer

Private Sub Classify(ByVal n As Integer)
    Select Case n
    Case 0
        kind = 1
    Case 1 To 9
        kind = 2
    Case 10, 20, 30
        kind = 3
    Case Is > 50
        kind = 4
    End Select
End Sub

Public Sub Main()
    Call Classify(0)
    If kind = 1 Then Debug.Print "zero" ' expect-console: zero
    Call Classify(5)
    If kind = 2 Then Debug.Print "range" ' expect-console: range
    Call Classify(20)
    If kind = 3 Then Debug.Print "list" ' expect-console: list
    Call Classify(99)
    If kind = 4 Then Debug.Print "comparison" ' expect-console: comparison
End Sub
