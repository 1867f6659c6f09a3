' Constant indexes beyond the range of the element's type reach their element: of a Byte
' array, of a Bit array, and of a Bit array member of a structure, whose bits lie behind
' a Nibble member. The Bit array is also read through a Byte laid over its second byte.
Option Explicit

Structure Outer
    Dim n As Byte
    Dim level As Nibble
    Dim flags(1 To 10) As Bit
End Structure

Private bytes(1 To 400) As Byte

Public Sub Main()
    Dim bits(1 To 20) As Bit, s As Outer, i As Integer
    Dim bitsHigh As Byte Alias bits(9)
    bitsHigh = 0
    bits(1) = 0
    bytes(300) = 7
    bits(9) = 1
    Debug.Print CStr(bytes(300)); " "; CStr(bytes(44)); " "; CStr(bits(9)); " "; CStr(bits(1)); " "; CStr(bitsHigh) ' expect-console: 7 0 1 0 1
    s.level = 15
    For i = 1 To 10
        s.flags(i) = 0
    Next
    s.flags(9) = 1
    s.flags(2) = 1
    s.flags(2) = 0
    For i = 1 To 10
        Debug.Print CStr(s.flags(i));
    Next
    Debug.Print " "; CStr(s.level) ' expect-console: 0000000010 15
End Sub
