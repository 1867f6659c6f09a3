' A bounded string keeps at most its N characters, whatever is stored into it: a longer
' constant or computed value is cut, and the variables beside it keep their values. The
' same holds for a bounded member of a structure, an element of a bounded array and a
' Persistent bounded string.
Option Explicit

Structure Rec
    Dim tag As BoundedString(5)
    Dim n As Byte
End Structure

Public pbs As Persistent BoundedString(6)

Public Sub Main()
    Dim bs As BoundedString(8), guard As Byte, r As Rec, s As String
    Dim list(1 To 2) As BoundedString(3), after As Byte
    guard = 7
    after = 3
    r.n = 9
    bs = "Jelly, World"
    Debug.Print "["; bs; "] "; CStr(Len(bs)); " "; CStr(guard) ' expect-console: [Jelly, W] 8 7
    s = "Jelly"
    bs = s & ", World"
    Debug.Print "["; bs; "] "; CStr(Len(bs)) ' expect-console: [Jelly, W] 8
    bs = s
    Debug.Print "["; bs; "]" ' expect-console: [Jelly]
    r.tag = "Marmalade"
    Debug.Print "["; r.tag; "] "; CStr(r.n) ' expect-console: [Marma] 9
    r.tag = s & s
    Debug.Print "["; r.tag; "] "; CStr(r.n) ' expect-console: [Jelly] 9
    list(1) = s
    list(2) = "abcdef"
    Debug.Print "["; list(1); list(2); "] "; CStr(after) ' expect-console: [Jelabc] 3
    pbs = "Persistent!"
    Debug.Print "["; pbs; "]" ' expect-console: [Persis]
    pbs = s & s
    Debug.Print "["; pbs; "]" ' expect-console: [JellyJ]
End Sub
