' A Static structure local keeps its members from call to call; one with a String member
' is set up once, with the module's variables, before the first call.
Option Explicit

Structure Named
    Dim n As Integer
    Dim s As String
End Structure

Structure Plain
    Dim a As Integer
    Dim b As Byte
End Structure

Private Sub Count()
    Static kept As Named
    Static pair As Plain
    kept.n = kept.n + 1
    kept.s = kept.s & "x"
    pair.a = pair.a + 2
    Debug.Print CStr(kept.n); " "; kept.s; " "; CStr(pair.a)
End Sub

Public Sub Main()
    Call Count() ' expect-console: 1 x 2
    Call Count() ' expect-console: 2 xx 4
    Call Count() ' expect-console: 3 xxx 6
End Sub
