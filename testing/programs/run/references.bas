' Calls: a ByVal argument is the callee's own copy, a ByRef one is the caller's variable;
' recursion reaches each level's own locals.
Option Explicit

Private depth As Integer
' Never read, yet defined as declared.
Private unread As String

Private Sub Bump(ByVal copy As Integer)
    copy = copy + 1
    Debug.Print "inside "; copy
End Sub

Private Sub Twice(ByRef target As Long)
    target = target * 2
End Sub

Private Sub Append(ByRef text As String, ByVal more As String)
    text = text & more
End Sub

' Counts down, noting each level on the way in and on the way out.
Private Sub Countdown(ByVal n As Integer)
    Dim mine As Integer
    mine = n * 10
    depth = depth + 1
    If n > 0 Then Call Countdown(n - 1)
    Debug.Print mine; ",";
End Sub

Public Sub Main()
    Dim a As Integer, big As Long, s As String
    a = 5
    Call Bump(a) ' expect-console: inside 6
    Debug.Print "outside "; a ' expect-console: outside 5
    big = 50000
    Call Twice(big)
    Call Twice(big)
    Debug.Print big ' expect-console: 200000
    s = "ab"
    Call Append(s, "cd")
    Call Append(s, s)
    Debug.Print s ' expect-console: abcdabcd
    Call Countdown(4)
    Debug.Print ' expect-console: 0,10,20,30,40,
    Debug.Print depth ' expect-console: 5
End Sub
