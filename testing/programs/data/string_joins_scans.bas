' Joins in place and the reads that need no copy: appends of literals, of a variable's own
' characters and of computed values, to variables of every kind, cut at 255 characters;
' characters and lengths read from each kind of variable, at Byte and Integer positions
' inside and outside the text; StrFind over text and patterns of each kind, exact and
' ignoring case, up to the last place of a text of 255 characters.
Option Explicit

Private fixed As String * 4
Private bounded As BoundedString(5)

' A ByVal parameter given a literal reads it where it lies.
Private Sub Shout(ByVal a As String)
    Dim i As Integer, n As Byte
    n = 0
    For i = 0 To Len(a) + 1
        If Mid(a, i, 1) = "o" Then n = n + 1
    Next
    Debug.Print a; "! "; CStr(n)
End Sub

Private Function Made() As String
    Made = "xaAbab"
End Function

' A text that value tracking cannot know, so that the program joins and reads it.
Private Function Given(ByVal t As String) As String
    Given = t
End Function

Public Sub Main()
    Dim s As String, t As String, p As String, i As Integer, n As Byte, b As Byte
    s = ""
    For i = 1 To 90
        s = s & "abc"
    Next
    Debug.Print CStr(Len(s)); " "; Right(s, 4) ' expect-console: 255 cabc
    Debug.Print CStr(StrFind(s, "c")); " "; CStr(StrFind(s, "c", 254)); " "; CStr(StrFind(s, "bc", 254)); " "; CStr(StrFind(s, "c", 255)); " "; CStr(StrFind(s, "ca", 253)) ' expect-console: 3 255 254 255 0
    s = Given("ab")
    s = s & s
    s = s & s & "c"
    Debug.Print s ' expect-console: ababababc
    t = Given("zz")
    s = s & "d"
    s = s & CStr(Len(t) * 6)
    Debug.Print s; " "; t ' expect-console: ababababcd12 zz
    fixed = Given("ab")
    fixed = fixed & "cdef"
    bounded = Given("xyz")
    bounded = bounded & "1234"
    Debug.Print "["; fixed; "] ["; bounded; "]" ' expect-console: [ab  ] [xyz12]
    Call Shout("foo")                           ' expect-console: foo! 2
    n = 0
    For i = 0 To 6
        If Mid(bounded, i, 1) = "1" Or Mid(fixed, i, 1) = "b" Or Mid(s, i, 1) = "b" Then n = n + 1
    Next
    Debug.Print CStr(n) ' expect-console: 3
    s = Given("aaab abcabc")
    p = Given("aab")
    Debug.Print CStr(StrFind(s, p)); " "; CStr(StrFind(s, "abc")); " "; CStr(StrFind(s, "abc", 7)) ' expect-console: 2 6 9
    Debug.Print CStr(StrFind(s, "abc", 10)); " "; CStr(StrFind(s, "c", 11)); " "; CStr(StrFind(p, s)) ' expect-console: 0 11 0
    Debug.Print CStr(StrFind(s, "ABC", 1, True)); " "; CStr(StrFind(Made(), "ab")); " "; CStr(StrFind("xxab", p & "")) ' expect-console: 6 5 0
    Debug.Print CStr(StrFind(s, "", 4)); " "; CStr(StrFind(s, "a", 0)); " "; CStr(StrFind(s, "a", 200)) ' expect-console: 4 255 0
    Debug.Print CStr(Len(fixed)); " "; CStr(Len(bounded)); " "; CStr(Len(s)) ' expect-console: 4 5 11
    n = 0
    For b = 0 To 12
        If Mid(s, b, 1) = "b" Then n = n + 1
    Next
    i = 0
    For b = 1 To CByte(Len(s))
        i = i + CInt(Asc(s, b))
    Next
    Debug.Print CStr(n); " "; CStr(i) ' expect-console: 3 1009
End Sub
