' vandrel: --target-device=TQ24
' Bounded strings hold the texts given to them, however a text reaches them (assignment,
' concatenation, a ByRef parameter), as scalars, array elements and structure members,
' static and in a procedure's frame; the variables beside them are left alone. A fixed
' string keeps its length: a longer text is cut, a shorter one padded. (Texts longer than
' a bounded string's capacity: bounded_overruns.bas.)
Option Explicit

Structure Rec
    Dim s As BoundedString(5)
    Dim n As Integer
End Structure

Structure Pair
    Dim b As BoundedString(3)
    Dim f As String * 2
    Dim n As Integer
End Structure

Dim s As BoundedString(4)
Dim t As BoundedString(3)
Dim list(1 To 3) As BoundedString(2)
Dim after As Integer

Sub Fill(ByRef target As String, ByVal text As String)
    target = text
End Sub

Public Sub Main()
    Dim f As BoundedString(5)
    Dim g As BoundedString(2)
    Dim r As Rec
    Dim ps(1 To 2) As Pair
    Debug.Print "["; s; f; list(2); r.s; ps(1).b; "]" ' expect-warning(2): possible use of uninitialized variable "f" ' expect-console: []
    t = "xyz"
    s = "abcd"
    Debug.Print s; "|"; t ' expect-console: abcd|xyz
    s = "ab"
    s = s & "cd"
    Debug.Print s; "|"; t ' expect-console: abcd|xyz
    s = "x"
    Debug.Print s; "|"; t ' expect-console: x|xyz
    g = "12"
    f = "12345"
    Debug.Print f; "|"; g ' expect-console: 12345|12
    Call Fill(s, "0123")
    Debug.Print s; "|"; t ' expect-console: 0123|xyz
    after = 5
    list(1) = "ab"
    list(3) = "de"
    Debug.Print list(1); list(2); list(3); "|"; CStr(after) ' expect-console: abde|5
    r.n = 7
    r.s = "abcde"
    Debug.Print r.s; "|"; CStr(r.n) ' expect-console: abcde|7
    ps(1).n = 1
    ps(2).n = 2
    ps(2).b = "uvw"
    ps(2).f = "pqr"
    Debug.Print ps(2).b; "|"; ps(2).f; "|"; ps(1).f; "|"; CStr(ps(1).n); CStr(ps(2).n) ' expect-console: uvw|pq|  |12
End Sub
