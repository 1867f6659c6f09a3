' A based array without bounds is 1 To 32767: constant indices outside are reported when
' the code is made.
Option Explicit

Public buf(1 To 8) As Byte

Public Sub Main()
    Dim loc() As Byte Based buf.DataAddress
    loc(32767) = 1
    loc(0) = 1 ' expect-warning(9): index of "loc" is less than the lower bound
    loc(32768) = 1 ' expect-warning(9): index of "loc" is greater than the upper bound
End Sub
