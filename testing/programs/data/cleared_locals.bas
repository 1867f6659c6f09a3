' vandrel: --objects
' Local arrays, structures and objects start cleared on both back ends, though the stack
' below them was just filled by another procedure: a structure whose first member is a
' structure, a structure array, an object with an array member, an object of a derived
' class, Byte, Long and two-dimensional arrays, and a Bit array.
Option Explicit

Structure Inner
    Dim k As Byte
    Dim w(1 To 3) As Integer
End Structure

Structure Outer
    Dim inner As Inner
    Dim id As Long
End Structure

Class Counter
    Public n As Integer
    Public marks(0 To 2) As Byte
    Public Sub Bump()
        n = n + 1
    End Sub
End Class

Class Tally Extends Counter
    Public total As Long
End Class

' Leaves non-zero bytes in the stack that the next call's locals take.
Sub Dirty()
    Dim junk(1 To 60) As Integer
    Dim i As Integer
    For i = 1 To 60
        junk(i) = -9460 + i
    Next
    Debug.Print CStr(junk(3))
End Sub

Sub Fresh()
    Dim o As Outer
    Dim rows(1 To 2) As Outer
    Dim c As Counter
    Dim t As Tally
    Dim b(1 To 4) As Byte
    Dim l(0 To 1) As Long
    Dim grid(1 To 2, 1 To 3) As Integer
    Dim flags(0 To 15) As Bit
    Call c.Bump()
    Debug.Print CStr(o.inner.k); CStr(o.inner.w(2)); CStr(o.id); " "; _
        CStr(rows(2).inner.w(3)); CStr(rows(1).id)
    Debug.Print CStr(c.n); CStr(c.marks(1)); " "; CStr(t.n); CStr(t.total); CStr(t.marks(2))
    Debug.Print CStr(b(3)); CStr(l(1)); CStr(grid(2, 3)); CStr(flags(3)); CStr(flags(12))
End Sub

Sub Main()
    Call Dirty()                               ' expect-console: -9457
    Call Fresh()                               ' expect-console: 000 00
    Call Dirty()                               ' expect-console: 10 000
    Call Fresh()                               ' expect-console: 00000
End Sub
' expect-console: -9457
' expect-console: 000 00
' expect-console: 10 000
' expect-console: 00000
