' vandrel: --objects
' Locals of a method named like a class constant or a method of its class hide them too,
' and say so; a local of a derived class's method and a name of its base class belong to
' different classes, so the private local hides nothing it could reach.
Option Explicit

Class Scale
    Public total As Integer
    Public Const Factor As Integer = 10
    Public Sub Reset()
    End Sub
    Public Function Apply(ByVal n As Integer) As Integer
        Dim Factor As Integer ' expect-warning(5): local symbol "Factor" hides class constant
        Dim Reset As Integer ' expect-warning(5): local symbol "Reset" hides class method
        Factor = 2
        Reset = 1
        Apply = n * Factor + Reset + 10
    End Function
End Class

Class Wider Extends Scale
    Public Function Twice(ByVal n As Integer) As Integer
        Dim Factor As Integer
        Factor = 3
        Twice = n * Factor
    End Function
End Class

Public Sub Main()
    Dim s As Scale
    Dim w As Wider
    Debug.Print CStr(s.Apply(4)) ' expect-console: 19
    Debug.Print CStr(w.Twice(4)) ' expect-console: 12
End Sub
