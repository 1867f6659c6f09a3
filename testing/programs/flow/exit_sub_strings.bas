' Every way out of a procedure gives back the characters of its String locals: a Sub
' left by Exit Sub, called many times, still builds its Strings whole.
Option Explicit
Private count As Integer

Private Sub Build(ByVal k As Integer)
    Dim s As String, t As String
    s = "abcdefghijklmnopqrstuvwxyz" & CStr(k Mod 10)
    t = s & "!"
    If k = 299 Then Debug.Print t ' expect-console: abcdefghijklmnopqrstuvwxyz9!
    If Len(t) = 28 Then count = count + 1
    If k >= 0 Then Exit Sub
    Debug.Print "never"
End Sub

Private Function Word(ByVal k As Integer) As String
    Dim s As String
    s = "0123456789012345678901234567" & CStr(k)
    Word = s
    If k > 0 Then Exit Function
    Word = ""
End Function

Public Sub Main()
    Dim i As Integer, w As Integer
    count = 0
    w = 0
    For i = 0 To 299
        Call Build(i)
        If Len(Word(i + 1)) >= 29 Then w = w + 1
    Next
    Debug.Print CStr(count) & " " & CStr(w) ' expect-console: 300 300
End Sub
