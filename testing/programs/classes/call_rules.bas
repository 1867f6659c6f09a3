' vandrel: --objects --no-code --error-limit=1000
' Rules on calls and constructors: an object passed by value is read-only, special and
' Static methods cannot be Const, a constructor invokes another one only as its first
' statement and only one the base class has, a class calls another class's method only
' through an object of it, "_parent." steps up to a base class the class has, and a Sub
' gives no value.
Class Shape
    Public n As Integer
    Public Sub Grow()
        n = n + 1
    End Sub
    Public Function Size() Const As Integer
        Size = n
    End Function
    Public Function Outer() As Integer
        Outer = _parent.Size() ' expect-error: "_parent.Size" is invalid in the context of class "Shape"
    End Function
    Public Function Twice() As Integer
        Twice = Grow() ' expect-error: illegal use of method "Grow"
    End Function
    Public Sub _Destroy() Const ' expect-error: the "_Destroy" method cannot be Const
    End Sub
    Public Static Function Unit() Const As Integer ' expect-error: the "Unit" method cannot be Const
        Unit = 1
    End Function
End Class
Class Plain
    Public p As Integer
End Class
Class Square Extends Shape
    Dim side As Integer
    Public Sub _Create()
        side = 2
        Call _Create(3) ' expect-error: a constructor invocation must be the first statement in a constructor
    End Sub
    Public Sub _Create(ByVal s As Integer)
        side = s
    End Sub
End Class
Class Dot Extends Plain
    Public Sub _Create() : Plain::_Create(1) ' expect-error: no base class constructor matches the parameter list, available candidates:
    End Sub
End Class
Class Stranger
    Dim s As Integer
    Public Sub Meddle()
        Call Shape::Grow() ' expect-error: method "Grow" of class "Shape" is not accessible from unrelated class "Stranger"
    End Sub
End Class
Public Sub Use(ByVal s As Shape)
    Dim k As Integer
    k = s.Size()
    Call s.Grow() ' expect-error: non-Const method "Grow" cannot be invoked for read-only object "s"
    s.n = 3 ' expect-error: member "s.n" of class "Shape" cannot be modified
End Sub
Public Sub Main()
    Dim t As Shape
    Call Use(t)
End Sub
