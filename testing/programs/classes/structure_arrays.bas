' vandrel: --objects --no-code
' The elements of a structure array that holds objects are not constructed one by one
' yet: such an array is refused, a single structure variable is not.
Class Point
    Public x As Integer
End Class
Public Structure Holder
    Public p As Point
End Structure
Public Structure Outer
    Public h As Holder
End Structure
Public Sub Main()
    Dim one As Holder
    Dim many(1 To 2) As Holder ' expect-error: an array of structure "Holder" cannot hold objects
    Dim nested(1 To 3) As Outer ' expect-error: an array of structure "Outer" cannot hold objects
    one.p.x = many(1).p.x + nested(2).h.p.x
End Sub
