' vandrel: --objects --no-code --error-limit=1000
' An override must keep the overridden method's kind, type, access and Const mark; the
' special methods have fixed forms; a signature is declared once per class.
Class Base
    Dim v As Integer
    Public Function Value() As Integer
        Value = v
    End Function
    Public Sub Show()
    End Sub
    Protected Sub Hidden()
    End Sub
    Public Function Fixed() Const As Integer
        Fixed = v
    End Function
    Public Sub Twice(ByVal a As Integer)
    End Sub
    Public Sub Twice(ByVal b As Integer) ' expect-error: a method with the identical signature was defined at line 16 ' expect-error: a procedure with the same signature exists at line 16 of module "methods"
    End Sub
End Class
Class Wrong Extends Base
    Dim w As Integer
    Public Sub Value() ' expect-error: method "Value" must be an Integer Function (see "Base::Value")
    End Sub
    Public Function Show() As Integer ' expect-error: method "Show" must be a Sub method (see "Base::Show")
    End Function
    Private Sub Hidden() ' expect-error: method "Hidden" must be Protected (see "Base::Hidden")
    End Sub
    Public Function Fixed() As Integer ' expect-error: method "Fixed" must have be Const (see "Base::Fixed")
    End Function
End Class
Class Specials
    Dim s As Integer
    Public Sub _Assign(ByRef src As Specials) ' expect-error: the "_Assign" method must be defined with a single parameter: "ByVal src as Specials"
    End Sub
    Public Sub _Destroy(ByVal n As Integer) ' expect-error: the "_Destroy" method must be defined with no parameters
    End Sub
    Public Function _Create() As Integer ' expect-error: the "_Create" method must be a Subroutine
    End Function
    Public Static Sub _Create(ByVal n As Integer) ' expect-error: the "_Create" method cannot be Static
    End Sub
End Class
Public Sub Main()
End Sub
