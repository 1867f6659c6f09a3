' vandrel: --objects
' Objects of classes: fields, methods (Static ones too), constructors with and without
' arguments (one invoking another), the base class's constructor with arguments,
' destructors (an array's in reverse order), virtual methods overridden in a derived
' class, an included class, object assignment and an array of objects.
Option Explicit

Class Named
    Dim tag As Integer
    Public Sub SetTag(ByVal t As Integer)
        tag = t
    End Sub
    Public Function GetTag() As Integer
        GetTag = tag
    End Function
    Public Function Kind() As Integer
        Kind = 1
    End Function
End Class

Class Shape
    Protected id As Integer
    Public Sub _Create()
        id = 1
    End Sub
    Public Sub _Create(ByVal n As Integer)
        id = n
    End Sub
    Public Sub _Destroy()
        Debug.Print "shape "; id; " gone"
    End Sub
    Public Function Area() As Integer
        Area = 0
    End Function
    Public Sub Show()
        Debug.Print "shape "; id; " area "; Area()
    End Sub
End Class

Class Square Extends Shape Includes Named
    Dim side As Integer
    Public Sub _Create(ByVal s As Integer) : _Create(s * 10)
        side = s
    End Sub
    Public Function Area() As Integer
        Area = side * side
    End Function
    Public Function Kind() As Integer
        Kind = 4
    End Function
End Class

Class Point
    Public x As Integer
    Public y As Integer
    Public Sub _Create()
        x = 1
        y = 2
    End Sub
    Public Sub _Destroy()
        Debug.Print "point "; x; ","; y
    End Sub
    Public Function Scaled(ByVal f As Integer) As Integer
        Dim r As Integer
        r = x * f
        Scaled = r + y
    End Function
    Public Static Function Twice(ByVal n As Integer) As Integer
        Twice = n * 2
    End Function
End Class

Class Tally
    Dim count As Integer
    Public Sub _Create()
        Call _Create(5)
    End Sub
    Public Sub _Create(ByVal start As Integer)
        count = start
    End Sub
    Public Function Value() As Integer
        Value = count
    End Function
End Class

Public Sub Report(ByRef s As Shape)
    Call s.Show()
End Sub

Public Sub Shapes()
    Dim plain As Shape
    Dim numbered As Shape = _(7)
    Dim sq As Square = _(3)
    Call plain.Show() ' expect-console: shape 1 area 0
    Call numbered.Show() ' expect-console: shape 7 area 0
    Call sq.Show() ' expect-console: shape 30 area 9
    Call Report(sq) ' expect-console: shape 30 area 9
    Dim t As Tally
    Debug.Print t.Value() ' expect-console: 5
    Call sq.SetTag(42)
    Debug.Print sq.GetTag(); " "; sq.Kind() ' expect-console: 42 4
' expect-console@+3: shape 30 gone
' expect-console@+2: shape 7 gone
' expect-console@+1: shape 1 gone
End Sub

Public Sub Points()
    Dim a As Point
    Dim b As Point
    Dim row(1 To 3) As Point
    Dim i As Integer
    a.x = 4
    a.y = 5
    b = a
    Debug.Print b.x; ","; b.y ' expect-console: 4,5
    Debug.Print b.Scaled(3); " "; Point::Twice(21); " "; a.Twice(4) ' expect-console: 17 42 8
    For i = 1 To 3
        row(i).x = row(i).x + i * 10
    Next
    For i = 1 To 3
        Debug.Print row(i).x; " "; row(i).y
    Next
' expect-console@-2: 11 2
' expect-console@-3: 21 2
' expect-console@-4: 31 2
' expect-console@+5: point 31,2
' expect-console@+4: point 21,2
' expect-console@+3: point 11,2
' expect-console@+2: point 4,5
' expect-console@+1: point 4,5
End Sub

Public Sub Row()
    Dim shapes(1 To 2) As Shape
    Call shapes(2).Show() ' expect-console: shape 1 area 0
' expect-console@+2: shape 1 gone
' expect-console@+1: shape 1 gone
End Sub

Public Sub Main()
    Call Shapes()
    Call Points()
    Call Row()
End Sub
