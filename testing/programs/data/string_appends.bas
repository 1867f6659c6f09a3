' A String joined to its own end, s = s & ..., keeps what the joined value holds on both
' back ends: the value may read the variable itself, a bounded string takes what fits its
' capacity, a fixed one keeps its length, and no string grows past 255 characters. A
' one-character piece of Mid compared with a one-character constant compares characters,
' and a place outside the text is empty.
Option Explicit

Public ps As Persistent BoundedString(6)

Private Function Stars(ByVal n As Byte) As String
    Dim i As Byte
    Stars = "<"
    For i = 1 To n
        Stars = Stars & "*"
    Next
    Stars = Stars & ">"
End Function

Public Sub Main()
    Joins "ab", "12", "HELLO"
End Sub

' The texts come as parameters, so that none of the joins is folded.
Private Sub Joins(ByVal start As String, ByVal digits As String, ByVal word As String)
    Dim s As String, t As String, i As Integer, count As Integer
    Dim b As BoundedString(5), f As String * 4
    s = start
    t = "x"
    s = s & s
    s = s & "c" & s
    Debug.Print s ' expect-console: ababcabab
    s = t & s
    s = s & Left(s, 2)
    Debug.Print s ' expect-console: xababcababxa
    s = ""
    For i = 1 To 100
        s = s & "abc"
    Next
    Debug.Print CStr(Len(s)); " "; Right(s, 4) ' expect-console: 255 cabc
    b = digits
    b = b & "34"
    b = b & b
    Debug.Print b; " "; CStr(Len(b)) ' expect-console: 12341 5
    b = b & "z"
    Debug.Print b ' expect-console: 12341
    f = start
    f = f & "cd"
    Debug.Print "["; f; "]" ' expect-console: [ab  ]
    ps = "pq"
    ps = ps & "rstuv"
    Debug.Print ps ' expect-console: pqrstu
    Debug.Print Stars(3) ' expect-console: <***>
    s = word
    count = 0
    For i = 0 To 7
        If Mid(s, i, 1) = "L" Then count = count + 1
        If "O" = Mid(s, i, 1) Then count = count + 10
        If Mid(s, i, 1) < "F" Then count = count + 100
        If Mid(s, i, 1) <> "H" Then count = count + 1000
    Next
    Debug.Print CStr(count) ' expect-console: 7412
    Debug.Print CStr(Mid(s, 9, 1) = Chr(0)); " "; CStr(Mid(s & Chr(0), 6, 1) = Chr(0)) ' expect-console: False True
End Sub
