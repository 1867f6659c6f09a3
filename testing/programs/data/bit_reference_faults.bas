' vandrel: --no-code --objects
' Only what starts a byte can be passed by reference as a Bit or Nibble: an element that
' is not byte-aligned, an alias on one, or an element whose index varies, is refused; a
' packed Bit gets a byte of its own. The same holds for the members of a structure and of
' an object, named through the variable, a reference to it, or inside a method.
Option Explicit

Structure Rec
    Public head As Byte
    Public nibs(0 To 3) As Nibble
    Public low As Nibble
    Public high As Nibble
End Structure

Public first As Bit
Public second As Bit
Public arr(0 To 15) As Bit
Public at8 As Bit Alias arr(8)
Public at9 As Bit Alias arr(9)

Sub Take(ByRef b As Bit)
    b = 1
End Sub

Sub TakeNibble(ByRef n As Nibble)
    n = 1
End Sub

Class Holder
    Public tag As Byte
    Public nibs(0 To 3) As Nibble
    Public Sub Own()
        Call TakeNibble(nibs(2))
        Call TakeNibble(nibs(3)) ' expect-error: "nibs": an element of a sub-byte type array may be passed by reference only if it is byte-aligned
    End Sub
End Class

Sub Members(ByRef r As Rec)
    Call TakeNibble(r.nibs(0))
    Call TakeNibble(r.nibs(1)) ' expect-error: "nibs": an element of a sub-byte type array may be passed by reference only if it is byte-aligned
    Call TakeNibble(r.low)
    Call TakeNibble(r.high)
End Sub

Public Sub Main()
    Dim lb(1 To 16) As Bit, nb(0 To 3) As Nibble, k As Integer
    k = 9
    Call Take(first)
    Call Take(second)
    Call Take(lb(9))
    Call Take(lb(10)) ' expect-error: "lb": an element of a sub-byte type array may be passed by reference only if it is byte-aligned
    Call Take(lb(k)) ' expect-error: "lb": an element of a sub-byte type array passed by reference must have constant indices
    Call TakeNibble(nb(2))
    Call Take(at8)
    Call Take(at9) ' expect-error: "at9": a sub-byte type may be passed by reference only if it is byte-aligned
    Call TakeNibble(nb(1)) ' expect-error: "nb": an element of a sub-byte type array may be passed by reference only if it is byte-aligned
    Dim r As Rec, h As Holder
    Call TakeNibble(r.nibs(3)) ' expect-error: "nibs": an element of a sub-byte type array may be passed by reference only if it is byte-aligned
    Call TakeNibble(h.nibs(1)) ' expect-error: "nibs": an element of a sub-byte type array may be passed by reference only if it is byte-aligned
    Call TakeNibble(r.nibs(k)) ' expect-error: "nibs": an element of a sub-byte type array passed by reference must have constant indices
End Sub
