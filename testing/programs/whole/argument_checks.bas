' vandrel: --no-code
' Whole arrays passed to array parameters, which count their elements from 1: an array
' that counts from 0, or has two dimensions, is refused; an enumeration member that two
' enumerations define is named with its enumeration.
Option Explicit

Enum Colour
    Red
    Green
End Enum

Enum Light
    Red
    Amber
End Enum

Private Sub Fill(ByRef a() As Byte)
    a(1) = 1
End Sub

Private Function Total(ByVal a() As Byte) As Integer
    Total = CInt(a(1))
End Function

Public Sub Main()
    Dim zero(0 To 3) As Byte, one(1 To 4) As Byte, grid(1 To 2, 1 To 2) As Byte, k As Integer
    Dim c As Colour
    Call Fill(one)
    k = Total(one)
    Call Fill(zero) ' expect-error: subroutine "Fill" parameter 1, only 1-based arrays may be passed as parameters
    k = Total(zero) ' expect-error: function "Total" parameter 1, only 1-based arrays may be passed as parameters
    Call Fill(grid) ' expect-error: subroutine "Fill" parameter 1, multi-dimension arrays cannot be passed as parameters
    c = Colour.Red
    c = Red ' expect-error: ambiguous reference to enum member "Red", possible matches are:
    c = Green
End Sub
