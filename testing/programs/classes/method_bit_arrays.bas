' vandrel: --objects
' Bit and Nibble members inside a method, alone and as arrays, of the object and of a
' structure member, named plainly, with "_this." and with the class's name: written,
' stepped and read (at constant and varying indexes) through the object the method works
' on, and read back from Main through the object.
Option Explicit

Structure Inner
    Public pad As Byte
    Public flags(0 To 11) As Bit
    Public nib As Nibble
End Structure

Sub Halve(ByRef n As Nibble)
    n = n \ 2
End Sub

Sub Mark(ByRef b As Bit)
    b = 1
End Sub

Class Flags
    Public head As Byte
    Public bits(0 To 9) As Bit
    Public nibs(0 To 3) As Nibble
    Public one As Bit
    Public half As Nibble
    Public tail As Byte
    Public part As Inner
    Public Sub Fill(ByVal k As Byte)
        Dim i As Byte
        For i = 0 To 9
            bits(i) = 0
        Next
        For i = 0 To 3
            nibs(i) = 0
        Next
        bits(9) = 1
        bits(3) = 1
        bits(k) = 1
        nibs(3) = 7
        nibs(2) = 8
        nibs(k - 5) = 9
        nibs(0) = nibs(0) + 1
        one = 1
        half = 12
        half = half + 1
        part.flags(k + 4) = 1
        part.nib = 11
        _this.one = 0
        Flags::one = Flags::one + 1
        Call Halve(nibs(2))
        Call Halve(part.nib)
        Call Mark(part.flags(8))
    End Sub
    Public Sub Show(ByVal k As Byte)
        Debug.Print CStr(bits(3)); CStr(bits(4)); CStr(bits(k)); CStr(bits(9)); " "; CStr(nibs(0)); " "; CStr(nibs(k - 5)); " "; CStr(nibs(3)); " "; CStr(one); " "; CStr(half)
        Debug.Print CStr(part.flags(k + 4)); CStr(part.flags(k)); " "; CStr(part.nib); " "; CStr(_this.one); CStr(Flags::one)
    End Sub
End Class

Public Sub Main()
    Dim f As Flags
    Dim i As Byte
    f.head = 1
    f.tail = 2
    f.part.pad = 3
    Call f.Fill(6)
    ' expect-console: 1011 1 9 7 1 13
    Call f.Show(6) ' expect-console: 10 5 11
    For i = 0 To 9
        Debug.Print CStr(f.bits(i));
    Next
    Debug.Print " "; CStr(f.nibs(0)); CStr(f.nibs(1)); CStr(f.nibs(2)); CStr(f.nibs(3)); " "; CStr(f.one); " "; CStr(f.half); " "; CStr(f.head); " "; CStr(f.tail) ' expect-console: 0001001001 1947 1 13 1 2
    Debug.Print CStr(f.part.flags(10)); CStr(f.part.flags(8)); CStr(f.part.flags(9)); " "; CStr(f.part.nib); " "; CStr(f.part.pad) ' expect-console: 110 5 3
End Sub
