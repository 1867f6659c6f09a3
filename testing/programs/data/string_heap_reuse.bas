' Appends and emptying of allocated Strings as the heap changes under them: a first
' append of one character, a first append while freed blocks lie below the heap's top,
' s = "" on a String that has characters, on one that has none and on a function's
' result; StrFind over text in RAM with patterns in program memory and in RAM, where a
' candidate fails part-way and the match starts inside it.
Option Explicit

Private Function Emptied() As String
    Emptied = "gone"
    Emptied = ""
    Emptied = Emptied & "back"
End Function

Public Sub Main()
    Dim a As String, b As String, c As String, p As String
    a = ""
    a = a & "x"
    a = a & "yz"
    b = "01234567"
    c = ""
    c = c & "q"
    b = ""
    c = c & "rs"
    b = b & "AB"
    b = b & "C"
    Debug.Print a; " "; b; " "; c; " "; Emptied() ' expect-console: xyz ABC qrs back
    a = ""
    a = a & "AAAAB"
    a = a & "ABAB"
    p = "AB"
    Debug.Print CStr(StrFind(a, "AAB")); " "; CStr(StrFind(a, "BAB")); " "; CStr(StrFind(a, p, 6)) ' expect-console: 3 5 6
    Debug.Print CStr(StrFind(a, "ABABX")); " "; CStr(StrFind(a, "B", 10)); " "; CStr(StrFind(a, p, 9)) ' expect-console: 0 0 0
    Debug.Print CStr(StrFind(a, "bab", 1, True)); " "; CStr(StrFind(a, "AB", 0)) ' expect-console: 5 255
End Sub
