' Members stepped in place: of a structure, of an element of an array of structures, of
' a nested structure, and through a reference; a Nibble member is read and written in
' the bits it owns.
Option Explicit

Structure Pair
    Dim a As Integer
    Dim b As Byte
End Structure

Structure Outer
    Dim count As Long
    Dim inner As Pair
    Dim level As Nibble
End Structure

Private rows(1 To 3) As Pair

Private Sub Bump(ByRef p As Pair)
    p.a = p.a + 1
    p.b = p.b - 1
End Sub

Public Sub Main()
    Dim s As Outer, i As Integer
    s.count = 10
    s.count = s.count + 1
    s.inner.a = 5
    s.inner.a = s.inner.a - 1
    s.level = 14
    s.level = s.level + 1
    Debug.Print CStr(s.count); " "; CStr(s.inner.a); " "; CStr(s.level) ' expect-console: 11 4 15
    For i = 1 To 3
        rows(i).a = i * 10
        rows(i).b = 7
        rows(i).a = rows(i).a + 1
    Next
    Call Bump(rows(2))
    Call Bump(s.inner)
    Debug.Print CStr(rows(1).a); " "; CStr(rows(2).a); " "; CStr(rows(2).b); " "; CStr(s.inner.a) ' expect-console: 11 22 6 5
End Sub
