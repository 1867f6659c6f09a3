' Bit and Nibble values printed as they are, without CStr: scalars packed at module level
' and local, elements by constant and by varying index, an alias over a wider variable,
' and sums, which keep their type's bits before they are stored.
Option Explicit

Private gn As Nibble
Private gb As Bit
Private start As Byte
Private k As Integer

Public Sub Main()
    Dim n As Nibble, b As Bit, a(0 To 3) As Nibble, w As UnsignedInteger
    Dim hi As Nibble Alias w
    start = 7
    k = 2
    n = CNibble(start) + 10
    b = CBit(start)
    gn = n + 3
    gb = b Xor 1
    a(k) = n + 15
    w = &H1234
    Debug.Print n; " "; b; " "; gn; " "; gb ' expect-console: 1 1 4 0
    Debug.Print a(2); " "; a(k); " "; hi; " "; n + 1 ' expect-console: 0 0 4 2
End Sub
