' vandrel: --objects
' A method that overrides a method of an included class, called through an object of the
' including class and through a parameter of that class, runs the override.
Option Explicit

Class Named
    Public tag As Integer
    Public Function Kind() As Integer
        Kind = 1
    End Function
End Class

Class Square Includes Named
    Public side As Integer
    Public Function Kind() As Integer
        Kind = 4
    End Function
End Class

Function KindOf(ByRef s As Square) As Integer
    KindOf = s.Kind() * 10
End Function

Public Sub Main()
    Dim s As Square
    Debug.Print s.Kind(); " "; KindOf(s) ' expect-console: 4 40
End Sub
