' vandrel: --objects
' An abstract method called through a parameter of its class reaches the override of the
' object's own class, also from a method of that class; a class that declares an
' abstract method is abstract without saying so. The procedures come before the classes,
' so the calls are checked before the overrides are known.
Public Sub Main()
    Dim q As Sq, c As Circ, k As Cube
    q.side = 3
    Call Show(q) ' expect-console: 9 18
    Call Show(c) ' expect-console: 5 10
    k.edge = 2
    Call ShowVolume(k) ' expect-console: 8
End Sub
Sub Show(ByRef s As Shape)
    Debug.Print CStr(s.Area()); " "; CStr(s.Twice())
End Sub
Sub ShowVolume(ByRef s As Solid)
    Debug.Print CStr(s.Volume())
End Sub
Abstract Class Shape
    Public Abstract Function Area() As Integer
    End Function
    Public Function Twice() As Integer
        Twice = 2 * Area()
    End Function
End Class
Class Sq Extends Shape
    Public side As Integer
    Public Function Area() As Integer
        Area = side * side
    End Function
End Class
Class Circ Extends Shape
    Public Function Area() As Integer
        Area = 5
    End Function
End Class
Class Solid
    Public Abstract Function Volume() As Integer
    End Function
End Class
Class Cube Extends Solid
    Public edge As Integer
    Public Function Volume() As Integer
        Volume = edge * edge * edge
    End Function
End Class
