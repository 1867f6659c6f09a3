' String functions on texts known only at run time (the device calls its system
' routines for Right, StrReplace and CStrHex), and the same functions folded.
Option Explicit

Public Sub Main()
    Dim s As String, t As String, u As String, b As Byte, w As UnsignedInteger
    Dim before As String, after As String, raw(1 To 3) As Byte
    s = "  Hello World  "
    t = Trim(s)
    Debug.Print CStr(Len(s)); " ["; t; "]" ' expect-console: 15 [Hello World]
    Debug.Print Left(t, 5); "|"; Right(t, 5); "|"; Mid(t, 7, 3); "|"; Mid(t, 7) ' expect-console: Hello|World|Wor|World
    Debug.Print UCase(t); " "; LCase(t) ' expect-console: HELLO WORLD hello world
    Debug.Print CStr(Asc(t)); " "; CStr(Asc(t, 2)); " "; Chr(65 + Len(t)) ' expect-console: 72 101 L
    Debug.Print CStr(StrFind(t, "World")); " "; CStr(StrFind(t, "x")); " "; CStr(StrFind(t, "world", 1, True)) ' expect-console: 7 0 7
    Debug.Print CStr(StrCompare(t, "Hello")); " "; CStr(StrCompare(t, t)) ' expect-console: 6 0
    before = "World"
    after = "There"
    Debug.Print StrReplace(t, before, after) ' expect-console: Hello There
    b = 10
    w = &HBEEF
    raw(1) = 75
    raw(2) = 76 + b
    raw(3) = 77
    Debug.Print CStrHex(b); " "; CStrHex(w); " "; MakeString(MemAddress(raw) + 1, 2) ' expect-console: 0a beef VM
    u = "abcdef"
    Mid(u, 2, 3) = "XYZW"
    Debug.Print u ' expect-console: aXYZef
    Mid(u, 5) = "12345"
    Debug.Print u ' expect-console: aXYZ12

    ' The same functions with constant arguments.
    Debug.Print CStr(Len("abc")); " "; Left("abcdef", 2); " "; Trim("  x "); " "; UCase("q") ' expect-console: 3 ab x Q
    Debug.Print CStr(StrFind("abcabc", "c", 4)); " "; CStr(StrCompare("abc", "abd")); " "; CStrHex(&HBEEF) ' expect-console: 6 -1 0000beef
End Sub
