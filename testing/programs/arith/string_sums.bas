' A concatenation as the argument of a library call, and String comparisons compared as
' Booleans, folded on constants and computed on variables set at run time.
Option Explicit

Private vS As String, vT As String

Private Sub SetUp()
    vS = "abc"
    vT = "q"
End Sub

Public Sub Main()
    Call SetUp()
    Debug.Print CStr(Asc("Q" & "abc", 2)); " "; CStr(Asc("Q" & vS, 2)) ' expect-console: 97 97
    Debug.Print CStr(Len("Q" & vS & "Q")); " "; Mid("Q" & vS, 2, 2) ' expect-console: 5 ab
    If ("q" < "q") <> (" z" <> "q") Then Debug.Print "yes" ' expect-warning(7): conditional expression is always true ' expect-console: yes
    If (vT < vT) <> (" z" <> vT) Then Debug.Print "yes" ' expect-console: yes
    If (vT = vS) = (vS > vT) Then Debug.Print "same" ' expect-console: same
End Sub
