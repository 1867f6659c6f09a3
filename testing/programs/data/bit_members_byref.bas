' Bit and Nibble members of a structure passed by reference, alone, as arrays and inside
' a member structure, and of an element of an array passed by reference: written, read and
' passed on by reference through the reference, they land in the caller's structure beside
' its Byte members.
Option Explicit

Structure Inner
    Public pad As Byte
    Public flags(0 To 11) As Bit
    Public nib As Nibble
End Structure

Structure Rec
    Public head As Byte
    Public bits(0 To 9) As Bit
    Public one As Bit
    Public half As Nibble
    Public inner As Inner
End Structure

Sub SetNib(ByRef n As Nibble)
    n = n + 2
End Sub

Sub SetBit(ByRef b As Bit)
    b = 1
End Sub

Sub Fill(ByRef r As Rec, ByVal k As Byte)
    r.bits(k) = 1
    r.bits(2) = 1
    r.one = 1
    r.half = 12
    r.half = r.half + 1
    Call SetNib(r.half)
    r.inner.flags(k) = 1
    r.inner.nib = 6
    Call SetBit(r.bits(8))
    Call SetBit(r.inner.flags(8))
    Debug.Print CStr(r.bits(k)); CStr(r.bits(2)); CStr(r.bits(3)); CStr(r.bits(8)); CStr(r.inner.flags(8)); " "; CStr(r.one); " "; CStr(r.half); " "; CStr(r.inner.flags(k)); " "; CStr(r.inner.nib); " "; CStr(r.head)
End Sub

Sub Walk(ByRef a() As Rec, ByVal k As Byte)
    a(2).bits(k) = 1
    a(2).inner.nib = 9
    Debug.Print CStr(a(2).bits(k)); CStr(a(2).inner.nib); CStr(a(1).bits(k)); CStr(a(2).head)
End Sub

Public Sub Main()
    Dim r As Rec
    Dim a(1 To 2) As Rec
    r.head = 7
    r.inner.pad = 5
    a(2).head = 8
    Call Fill(r, 9) ' expect-console: 11011 1 15 1 6 7
    Debug.Print CStr(r.bits(9)); CStr(r.bits(2)); " "; CStr(r.one); " "; CStr(r.half); " "; CStr(r.inner.flags(9)); " "; CStr(r.inner.nib); " "; CStr(r.head); " "; CStr(r.inner.pad) ' expect-console: 11 1 15 1 6 7 5
    Call SetBit(a(1).bits(8))
    Call SetBit(a(2).inner.flags(0))
    Call Walk(a, 5) ' expect-console: 1908
    Debug.Print CStr(a(2).bits(5)); CStr(a(2).inner.nib); CStr(a(1).bits(5)); CStr(a(2).head); CStr(a(1).head); " "; CStr(a(1).bits(8)); CStr(a(1).bits(7)); CStr(a(2).inner.flags(0)); CStr(a(2).inner.pad) ' expect-console: 19080 1010
End Sub
