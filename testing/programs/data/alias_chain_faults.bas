' vandrel: --no-code
' An alias counts its place in the host along the whole chain of aliases it lies on: a
' wider alias at the end of a chain must still start a byte, and a Bit alias, or an
' element of a Bit alias array, passed by reference must start one too.
Option Explicit

Public flags(0 To 15) As Bit
Public f3 As Bit Alias flags(3)
Public g3 As Bit Alias f3
Public f4 As Bit Alias flags(4)
Public g4 As Bit Alias f4
Public f8 As Bit Alias flags(8)
Public g8 As Bit Alias f8
Public n3 As Nibble Alias g3 ' expect-error: host variable "g3" for alias "n3" must be nibble-aligned
Public n4 As Nibble Alias g4
Public m4 As Byte Alias g4 ' expect-error: host variable "g4" for alias "m4" must be byte-aligned
Public m8 As Byte Alias g8
Public ba(0 To 7) As Bit Alias flags(4)
Public na(0 To 3) As Nibble Alias flags(4)

Sub Flip(ByRef b As Bit)
    b = 1 - b
End Sub

Sub SetNib(ByRef n As Nibble)
    n = 1
End Sub

Public Sub Main()
    Call Flip(g3) ' expect-error: "g3": a sub-byte type may be passed by reference only if it is byte-aligned
    Call Flip(g8)
    Call Flip(ba(0)) ' expect-error: "ba": an element of a sub-byte type array may be passed by reference only if it is byte-aligned
    Call Flip(ba(4))
    Call SetNib(na(0)) ' expect-error: "na": an element of a sub-byte type array may be passed by reference only if it is byte-aligned
    Call SetNib(na(1))
    n4 = 1
    m4 = 1
    m8 = 1
End Sub
