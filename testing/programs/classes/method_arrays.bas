' vandrel: --objects
' Array members written inside a method land at their element of the object, whatever
' the index: constant, varying, two-dimensional, in a structure member, stepped; Main
' reads them back through the object and a ByRef procedure through its parameter.
Option Explicit

Public Structure Pair
    Public a(1 To 3) As Byte
    Public n As Integer
End Structure

Class Box
    Public head As Byte
    Public v(1 To 4) As Byte
    Public w(0 To 3) As Integer
    Public g(1 To 2, 1 To 3) As Integer
    Public lg(1 To 2) As Long
    Public s(1 To 2) As String
    Public p(1 To 2) As Pair
    Public q As Pair
    Public tail As Byte
    Public Sub Fill()
        v(1) = 4
        v(2) = 5
        v(3) = 6
        v(4) = 8
        w(0) = 7
        w(1) = 300
        w(3) = -2
        g(2, 3) = 23
        g(1, 2) = 12
        g(1, 1) = 0
        g(2, 1) = 0
        lg(1) = -1
        lg(2) = 70000
        s(1) = "a"
        s(2) = "xy"
        p(1).a(1) = 11
        p(2).a(1) = 0
        p(2).a(3) = 44
        p(2).n = 99
        q.a(2) = 33
    End Sub
    Public Sub Vary(ByVal k As Byte)
        Dim i As Byte
        For i = 1 To 4
            v(i) = i * k
        Next
        For i = 0 To 3
            w(i) = CInt(i) * 100
        Next
        g(k, k + 1) = 77
        lg(k) = 123456
        s(k) = "k"
        p(k).a(k + 1) = 55
        q.a(k) = 66
    End Sub
    Public Sub Bump(ByVal k As Byte)
        v(k) = v(k) + 1
        v(1) = v(1) + 1
        w(k) = w(k) - 1
        g(k, 1) = g(k, 1) + 1
        g(1, 2) = g(1, 2) - 1
        lg(k) = lg(k) + 1
        p(k).a(1) = p(k).a(1) + 1
    End Sub
    Public Sub Show()
        Debug.Print CStr(head); " "; CStr(v(1)); CStr(v(2)); CStr(v(3)); CStr(v(4)); " "; CStr(w(0)); " "; CStr(w(1)); " "; CStr(w(3)); " "; CStr(g(1, 2)); " "; CStr(g(2, 3)); " "; CStr(lg(1)); " "; CStr(lg(2)); " "; s(1); "/"; s(2); " "; CStr(p(1).a(1)); " "; CStr(p(2).a(3)); " "; CStr(p(2).n); " "; CStr(q.a(2)); " "; CStr(tail)
    End Sub
End Class

Sub Outside(ByRef b As Box)
    Debug.Print CStr(b.head); " "; CStr(b.v(1)); CStr(b.v(2)); CStr(b.v(3)); CStr(b.v(4)); " "; CStr(b.w(0)); " "; CStr(b.w(1)); " "; CStr(b.w(3)); " "; CStr(b.g(1, 2)); " "; CStr(b.g(2, 3)); " "; CStr(b.lg(1)); " "; CStr(b.lg(2)); " "; b.s(1); "/"; b.s(2); " "; CStr(b.p(1).a(1)); " "; CStr(b.p(2).a(3)); " "; CStr(b.p(2).n); " "; CStr(b.q.a(2)); " "; CStr(b.tail)
End Sub

' A ByRef structure's array member, at constant and varying indexes.
Sub SetPair(ByRef r As Pair, ByVal k As Byte)
    r.a(2) = 9
    r.a(k) = 8
    r.n = 5
End Sub

Public Sub Main()
    Dim h As Box
    Dim r As Pair
    Dim i As Byte
    h.head = 1
    h.tail = 2
    Call h.Fill()
    Call h.Show() ' expect-console: 1 4568 7 300 -2 12 23 -1 70000 a/xy 11 44 99 33 2
    Call Outside(h) ' expect-console: 1 4568 7 300 -2 12 23 -1 70000 a/xy 11 44 99 33 2
    Call h.Vary(2)
    Call h.Show() ' expect-console: 1 2468 0 100 300 12 77 -1 123456 a/k 11 55 99 66 2
    Call Outside(h) ' expect-console: 1 2468 0 100 300 12 77 -1 123456 a/k 11 55 99 66 2
    Call h.Bump(2)
    Call h.Show() ' expect-console: 1 3568 0 100 300 11 77 -1 123457 a/k 11 55 99 66 2
    Call h.Bump(1)
    Debug.Print CStr(h.v(1)); " "; CStr(h.w(1)); " "; CStr(h.g(1, 1)); " "; CStr(h.g(2, 1)); " "; CStr(h.lg(1)); " "; CStr(h.p(1).a(1)) ' expect-console: 5 99 1 1 0 12
    For i = 1 To 3
        r.a(i) = 0
    Next
    Call SetPair(r, 3)
    Debug.Print CStr(r.a(1)); CStr(r.a(2)); CStr(r.a(3)); " "; CStr(r.n) ' expect-console: 098 5
    Call SetPair(h.q, 1)
    Debug.Print CStr(h.q.a(1)); CStr(h.q.a(2)); CStr(h.q.a(3)); " "; CStr(h.q.n) ' expect-console: 890 5
End Sub
