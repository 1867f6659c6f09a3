' String variables and their concatenation.
Option Explicit

Public Sub Main()
    Dim s As String, t As String
    s = "ab"
    t = s & "cd"
    Debug.Print t ' expect-console: abcd
    If t = "abcd" Then Debug.Print "compare ok" ' expect-console: compare ok
    Debug.Print s; " and "; t ' expect-console: ab and abcd
End Sub
