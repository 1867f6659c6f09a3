' vandrel: --objects
' Bits and Nibbles of every kind passed by reference reach the caller's own: module-level
' ones beside others that stay packed, locals, structure members, an element of a local
' array, an alias on a byte-aligned element, and arguments of methods, also passed on by a
' method to another.
Option Explicit

Public Structure Flags
    Public a As Byte
    Public f As Bit
    Public g As Bit
    Public n As Nibble
End Structure

Class Holder
    Public hb As Bit
    Public Sub SetIt(ByRef b As Bit)
        b = 1
    End Sub
    Public Sub BumpIt(ByRef n As Nibble)
        n = n + 1
    End Sub
    Public Sub Own()
        Call SetIt(hb)
    End Sub
End Class

Public first As Bit
Public packed As Bit
Public second As Bit
Public mn As Nibble
Public fl As Flags
Public arr(0 To 15) As Bit
Public at8 As Bit Alias arr(8)

Sub SetBit(ByRef b As Bit)
    b = 1
End Sub

Sub BumpNib(ByRef n As Nibble)
    n = n + 3
End Sub

Public Sub Main()
    Dim ln As Nibble, lbit As Bit, h As Holder
    Dim bits(0 To 15) As Bit
    Dim bitsWord As UnsignedInteger Alias bits(0)
    bitsWord = 0
    ln = 4
    packed = 1
    Call SetBit(second)
    Call BumpNib(mn)
    Call BumpNib(ln)
    Call SetBit(lbit)
    Debug.Print CStr(first); CStr(packed); CStr(second); " "; CStr(mn); " "; CStr(ln); " "; CStr(lbit) ' expect-console: 011 3 7 1
    fl.a = 200
    Call SetBit(fl.f)
    Call BumpNib(fl.n)
    Debug.Print CStr(fl.a); " "; CStr(fl.f); CStr(fl.g); " "; CStr(fl.n) ' expect-console: 200 10 3
    Call h.BumpIt(ln)
    Call h.SetIt(bits(8))
    Call h.Own()
    Debug.Print CStr(ln); " "; CStr(h.hb); " "; CStr(bitsWord) ' expect-console: 8 1 256
    Call SetBit(at8)
    Debug.Print CStr(arr(7)); CStr(arr(8)); CStr(arr(9)) ' expect-console: 010
End Sub
