' vandrel: --no-code --error-limit=1000
' A structure in program memory holds neither Bit or Nibble members nor strings that
' need setting up.
Option Explicit

Structure Flags
    Dim a As Byte
    Dim f As Bit
End Structure

Structure Named
    Dim n As Integer
    Dim s As String
End Structure

Structure Plain
    Dim n As Integer
    Dim t As BoundedString(6)
End Structure

Dim withBits As ProgMem Flags ' expect-error: a ProgMem structure may not contain Bit or Nibble members
Dim withString As ProgMem Named ' expect-error: a ProgMem structure may not contain allocated or fixed-length string members
Dim fine As ProgMem Plain

Public Sub Main()
End Sub
