' String variables and their concatenation. The first value is set in another
' procedure, so that the program joins the strings rather than the compiler.
Option Explicit

Private s As String

Private Sub SetUp()
    s = "ab"
End Sub

Public Sub Main()
    Dim t As String
    Call SetUp()
    t = s & "cd"
    Debug.Print t ' expect-console: abcd
    If t = "abcd" Then Debug.Print "compare ok" ' expect-console: compare ok
    Debug.Print s; " and "; t ' expect-console: ab and abcd
End Sub
