' Indexes that end in And, Or or a shift, into Bit and Nibble arrays that do not start at
' bit or nibble 0 of their storage and into arrays whose low bound is not 0, reach the
' element they name: the element's offset, base or scale is added to the whole index.
Option Explicit

Private nb0 As Nibble
Private nibbles(0 To 3) As Nibble
Private b0 As Bit
Private bits(0 To 7) As Bit
Private words(1 To 4) As Integer
Private grid(1 To 2, 1 To 3) As Byte

Function One() As Integer
    One = 1
End Function

Sub Main()
    Dim k As Integer, ln0 As Nibble
    Dim localNibbles(0 To 3) As Nibble
    k = One()
    nb0 = 5 : ln0 = 6 : b0 = 1
    nibbles((k + 2) And 3) = 15
    localNibbles((k + 2) And 3) = 14
    bits((k + 4) And 7) = 1
    nibbles(k Or 2) = 9
    Debug.Print CStr(nb0); " "; CStr(nibbles(3)); " "; CStr(nibbles(2)); " "; CStr(nibbles((k + 2) And 3)) ' expect-console: 5 9 0 9
    Debug.Print CStr(ln0); " "; CStr(localNibbles(3)); " "; CStr(localNibbles((k + 2) And 3)) ' expect-console: 6 14 14
    Debug.Print CStr(b0); " "; CStr(bits(5)); " "; CStr(bits((k + 4) And 7)); " "; CStr(bits(4)) ' expect-console: 1 1 1 0
    words((k + 2) And 3) = 7
    words(Shl(k, 1)) = 8
    grid(k Or 1, (k And 2) + 3) = 9
    Debug.Print CStr(words(3)); " "; CStr(words(2)); " "; CStr(words((k + 2) And 3)) ' expect-console: 7 8 7
    Debug.Print CStr(grid(1, 3)); " "; CStr(grid(2, 3)); " "; CStr(grid(k Or 1, (k And 2) + 3)) ' expect-console: 9 0 9
End Sub
