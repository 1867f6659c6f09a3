' Bit and Nibble array elements are read and written in their own bits, by constant and
' by varying indexes: a Byte or word laid over each array shows every bit where it
' belongs, and the variables beside the arrays keep their values.
Option Explicit

Public nb(0 To 3) As Nibble
Public gb(0 To 15) As Bit
Public nbWord As UnsignedInteger Alias nb(0)
Public gbLow As Byte Alias gb(0)
Public gbHigh As Byte Alias gb(8)

Public Sub Main()
    Dim before As Byte, flags(0 To 15) As Bit, after As Byte, k As Integer, i As Integer
    Dim flagWord As UnsignedInteger Alias flags(0)
    before = 11
    after = 22
    flagWord = 0
    nb(2) = 9
    For i = 0 To 7
        Debug.Print CStr(gb(i));
    Next
    Debug.Print ' expect-console: 00000000
    k = 3
    nb(1) = 5
    nb(k) = 12
    Debug.Print CStr(nbWord); " "; CStr(nb(k)); " "; CStr(nb(1)) ' expect-console: 51536 12 5
    gb(k) = 1
    gb(9) = 1
    gb(k + 12) = 1
    Debug.Print CStr(gbLow); " "; CStr(gbHigh); " "; CStr(gb(k)); CStr(gb(4)); CStr(gb(15)) ' expect-console: 8 130 101
    flags(k) = 1
    flags(12) = 1
    Debug.Print CStr(flagWord); " "; CStr(before); " "; CStr(after) ' expect-console: 4104 11 22
    For i = 0 To 15
        Debug.Print CStr(flags(i));
    Next
    Debug.Print ' expect-console: 0001000000001000
    flags(k) = 0
    Debug.Print CStr(flagWord) ' expect-console: 4096
End Sub
