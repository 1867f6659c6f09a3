' vandrel: --objects --target-device=ATmega328P --device-parameter=clockFreq,16000000 --code-type=cpp
' Classes of the C++ kind in C++ output: the target compiler's own constructors,
' destructors, assignment and virtual methods (whose calls the stack figures cannot
' follow); a class derived from one is one too.
Option Explicit

Class Shape Attribute(Cpp)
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

Class Square Extends Shape
    Dim side As Integer
    Public Sub _Create()
        side = 3
        id = 2
    End Sub
    Public Function Area() As Integer
        Area = side * side
    End Function
End Class

Dim kept As Shape = _(5)

Public Sub Report(ByRef s As Shape)
    Call s.Show()
End Sub

Public Sub Main() ' expect-warning(13): task stack computation for "Main" is indeterminate
    Dim plain As Shape
    Dim sq As Square
    Dim copy As Square
    Dim numbered As Shape = _(6)
    Call plain.Show() ' expect-console: shape 1 area 0
    Call sq.Show() ' expect-console: shape 2 area 9
    Call Report(sq) ' expect-console: shape 2 area 9
    copy = sq
    Debug.Print copy.Area() ' expect-console: 9
    Call numbered.Show() ' expect-console: shape 6 area 0
    Call kept.Show() ' expect-console: shape 5 area 0
' expect-console@+4: shape 6 gone
' expect-console@+3: shape 2 gone
' expect-console@+2: shape 2 gone
' expect-console@+1: shape 1 gone
End Sub
