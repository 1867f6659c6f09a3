' vandrel: --objects
' Objects compared with = and <> byte for byte, as structures are: in RAM and against a
' Persistent object.
Option Explicit

Class Cat
    Public age As Integer
    Public lives As Byte
End Class

Public Kept As Persistent Cat

Public Sub Main()
    Dim c1 As Cat, c2 As Cat
    c1.age = 3
    c1.lives = 7
    c2.age = 4
    c2.lives = 7
    Debug.Print CStr(c1 = c2); " "; CStr(c1 <> c2) ' expect-console: False True
    c2.age = 3
    If c1 = c2 Then Debug.Print "same" ' expect-console: same
    Kept = c1
    Debug.Print CStr(Kept = c2) ' expect-console: True
    Kept.lives = 9
    Debug.Print CStr(c1 = Kept) ' expect-console: False
End Sub
