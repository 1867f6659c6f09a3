' vandrel: --objects --no-code --error-limit=1000
' A Const override of a method that is not, a Const method passing a member by reference, an
' undefined member behind "_this.", and constructors that call themselves or two others.
Class Base
    Dim v As Integer
    Public Function Loose() As Integer
        Loose = v
    End Function
End Class
Class Tight Extends Base
    Dim w As Integer
    Public Function Loose() Const As Integer ' expect-error: method "Loose" must not be Const (see "Base::Loose")
        Loose = w
    End Function
    Public Sub Touch(ByRef n As Integer)
        n = 1
    End Sub
    Public Sub Pass() Const
        Call Touch(w) ' expect-error: method "Pass" is Const, member "w" cannot be passed by reference
        Dim k As Integer
        k = _this.nothing ' expect-error: reference to undefined class member "nothing"
    End Sub
End Class
Class Self
    Dim s As Integer
    Public Sub _Create()
        Call _Create() ' expect-error: recursive constructor invocation is not allowed
    End Sub
    Public Sub _Create(ByVal a As Integer)
        Call _Create(a, a)
        s = a
    End Sub
    Public Sub _Create(ByVal a As Integer, ByVal b As Integer)
        Call _Create()
        Call _Create(b) ' expect-error: a constructor has already been specified at line 34
    End Sub
End Class
Public Sub Main()
End Sub
