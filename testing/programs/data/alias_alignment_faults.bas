' vandrel: --no-code
' An alias whose host is itself a Bit or Nibble alias lies at the host's bit position:
' a Nibble alias must land on a nibble and any wider alias on a byte, at module level and
' inside a procedure. A Bit alias fits any position, and aligned hosts are accepted.
Option Explicit

Public flags(0 To 15) As Bit
Public f3 As Bit Alias flags(3)
Public f4 As Bit Alias flags(4)
Public f8 As Bit Alias flags(8)
Public n3 As Nibble Alias f3 ' expect-error: host variable "f3" for alias "n3" must be nibble-aligned
Public b3 As Byte Alias f3 ' expect-error: host variable "f3" for alias "b3" must be byte-aligned
Public b4 As Byte Alias f4 ' expect-error: host variable "f4" for alias "b4" must be byte-aligned
Public i3 As Integer Alias f3 ' expect-error: host variable "f3" for alias "i3" must be byte-aligned
Public t3 As Bit Alias f3
Public n4 As Nibble Alias f4
Public b8 As Byte Alias f8
Public nibs(0 To 3) As Nibble
Public h1 As Nibble Alias nibs(1)
Public hb As Byte Alias h1 ' expect-error: host variable "h1" for alias "hb" must be byte-aligned
Public hn As Nibble Alias h1

Public Sub Main()
    Dim bits(0 To 7) As Bit
    Dim l5 As Bit Alias bits(5)
    Dim ln As Nibble Alias l5 ' expect-error: host variable "l5" for alias "ln" must be nibble-aligned
    Dim lt As Bit Alias l5
    bits(0) = 1
    n3 = 1
    b3 = 1
    b4 = 1
    i3 = 1
    t3 = 1
    n4 = 1
    b8 = 1
    hb = 1
    hn = 1
    ln = 1
    lt = 1
End Sub
