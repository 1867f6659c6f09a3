' vandrel: --no-code
' Malformed lines in Enum, Structure, Union and Type bodies and at their ends. A bad
' member line ends a Structure, Union or Type body: its End line then stands alone.
Enum Color
    Red
    Green x ' expect-error: expected '=' or end-of-line following Enum member name
    Blue = ' expect-error: expected expression following '='
    5 ' expect-error: expected Enum identifier or 'End Enum'
    Red ' expect-error: duplicate Enum member "Red"
End Enum x ' expect-error: expected end-of-line following 'End Enum'
Enum Shade
    Dark
End Shade ' expect-error: expected 'End Enum'
Structure Point
    Public x As Byte
End Structure x ' expect-error: expected end-of-line following 'End Structure'
Structure Line
    Dim a As Byte
End Line ' expect-error: expected 'End Structure'
Structure Square
    y As Byte ' expect-error: expected structure member or 'End Structure'
End Structure ' expect-error: expected Sub, Function, Declare, Dim, Const, Structure or Enum
Union Word
    Public w As Integer
End Union x ' expect-error: expected end-of-line following 'End Union'
Union Pair
    Dim b As Byte
End Pair ' expect-error: expected 'End Union'
Union Quad
    5 ' expect-error: expected union member or 'End Union'
End Union ' expect-error: expected Sub, Function, Declare, Dim, Const, Structure or Enum
Type Cell
    v As Byte
End Type x ' expect-error: expected end-of-line following 'End Type'
Type Box
    w As Byte
End Box ' expect-error: expected 'End Type'
Type Crate
    5 ' expect-error: expected type member or 'End Type'
End Type ' expect-error: expected Sub, Function, Declare, Dim, Const, Structure or Enum
Dim last As Byte
