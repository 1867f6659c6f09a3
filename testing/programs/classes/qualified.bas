' vandrel: --objects
' Dotted names of objects: a class of a namespace named with it, members of an object
' member reached inside a method, members and methods through With blocks, "_this."
' before a member, a member named with its class, and a base class's own method named
' with its class.
Option Explicit

Public Namespace Geo
Public Class Point
    Public x As Integer
    Public y As Integer
    Public Function Sum() As Integer
        Sum = x + y
    End Function
End Class
End Namespace

Class Line
    Public a As Geo.Point
    Public b As Geo.Point
    Public Function Length() As Integer
        Length = b.x - a.x
    End Function
End Class

Class Shape
    Protected id As Integer
    Public Function Area() As Integer
        Area = 1
    End Function
End Class

Class Square Extends Shape
    Dim side As Integer
    Public Function Area() As Integer
        side = 3
        Area = side * side + Shape::Area()
    End Function
    Public Function Ident() As Integer
        Shape::id = 4
        Ident = _this.id + Square::id - 2
    End Function
End Class

Public Sub Main()
    Dim l As Line
    Dim p As Geo.Point
    Dim q As Square
    With l
        .a.x = 1
        .b.x = 7
        .b.y = 2
    End With
    With p
        .x = 3
        .y = 4
        Debug.Print .Sum() ' expect-console: 7
    End With
    Debug.Print l.Length(); " "; l.b.Sum() ' expect-console: 6 9
    Debug.Print q.Area(); " "; q.Ident() ' expect-console: 10 6
End Sub
