' vandrel: --objects --no-code --error-limit=1000
' Constructor invocations: the base class's constructor chosen by its arguments (none,
' several or a wrong name), constructors that invoke each other, and the constructor an
' object declaration names.
Class Base
    Dim v As Integer
    Public Sub _Create(ByVal a As Integer)
        v = a
    End Sub
    Public Sub _Create(ByVal a As Integer, ByVal b As Integer)
        v = a + b
    End Sub
    Public Sub _Create(ByVal a As Integer, ByVal b As Byte)
        v = a
    End Sub
End Class
Class Lone
    Dim l As Integer
    Public Sub _Create(ByVal a As Integer) : _Create(a) ' expect-internal-error: invalid use of base class constructor parameters with no base class
    End Sub
End Class
Class Child Extends Base
    Dim c As Integer
    Public Sub _Create(ByVal a As Integer) : Other::_Create(a) ' expect-error: "Other::_Create", the constructor class name must match the base class name
    End Sub
    Public Sub _Create(ByVal a As Integer, ByVal s As String) : Base::_Make(a) ' expect-error: invalid constructor method name "Base::_Make"
    End Sub
    Public Sub _Create(ByVal a As Integer, ByVal b As Integer, ByVal z As Integer) : _Create(a, 1) ' expect-error: ambiguous base class constructor invocation, candidates include:
    End Sub
    Public Sub _Create(ByVal s As String, ByVal t As String) : _Create(s, t, s) ' expect-error: no base class constructor matches the parameter list, available candidates:
    End Sub
End Class
Class Plain
    Dim p As Integer
End Class
Class Derived Extends Plain
    Dim d As Integer
    Public Sub _Create(ByVal a As Integer) : _Create(a) ' expect-error: no base class constructor matches the parameter list, available candidates:
    End Sub
End Class
Class Looping
    Dim x As Integer
    Public Sub _Create() ' expect-error: constructor definition is recursive
        Call _Create(1)
    End Sub
    Public Sub _Create(ByVal a As Integer) ' expect-error: constructor definition is recursive
        Call _Create()
    End Sub
End Class
Public Sub Main()
    Dim a As Base = _(1, 2, 3) ' expect-error: no constructor for class "Base" takes 3 parameters
    Dim b As Base = Other::_Create(1) ' expect-error: the class name specified in the constructor "Other::_Create" doesn't match the variable's class
    Dim c As Base = Base::_Make(1) ' expect-error: invalid constructor method name "Base::_Make"
    Dim d As Base = 5 ' expect-error: invalid object constructor
End Sub
