' vandrel: --no-code
' BasicX functions of the unsigned types begin with a Set statement of their own type.
Option Language BasicX
Option Explicit

Function F() As UnsignedInteger
    Set F = New UnsignedLong ' expect-error: the type given in the Set statement must match the function type
    F = 3
End Function

Function G() As UnsignedLong
    Set G = New UnsignedLong
    G = 3
End Function

Function H() As UnsignedLong ' expect-error: functions of type UnsignedLong must have a Set statement
    H = 3
End Function

Public Sub Main()
    Dim a As New UnsignedInteger
    Dim b As New UnsignedLong
    a = F()
    b = G() + H()
End Sub
