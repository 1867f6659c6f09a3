' vandrel: --objects --no-code --error-limit=1000
' Who may use a member or method: private and protected members, Static and Const
' methods, objects other than the method's own, and the special methods.
Class Base
    Private secret As Integer
    Protected guarded As Integer
    Public open As Integer
    Private Sub Quiet()
    End Sub
    Protected Sub Careful()
    End Sub
    Public Sub Free()
    End Sub
    Public Function Peek() Const As Integer
        guarded = 1 ' expect-error: method "Peek" is Const, member "guarded" cannot be modified
        Peek = secret
        Call Free() ' expect-error: method "Peek" is Const, non-Const method "Free" cannot be invoked
    End Function
    Public Static Sub Tool()
        open = 2 ' expect-error: non-static member "open" of class "Base" is not accessible
        Call Free() ' expect-error: non-static method "Free" of class "Base" is not accessible
    End Sub
End Class
Class Child Extends Base
    Dim own As Integer
    Public Sub Work(ByRef other As Child)
        own = secret ' expect-error: private member "secret" of class "Base" is not accessible
        own = other.secret ' expect-error: private member "secret" of class "Base" is not accessible via object "other"
        own = guarded
        own = other.guarded ' expect-error: protected member "guarded" of class "Base" is not accessible via object "other"
        Call Quiet() ' expect-error: private method "Quiet" of class "Base" is not accessible
        Call Careful()
    End Sub
End Class
Class Stranger
    Dim s As Integer
    Public Sub Meddle(ByRef c As Child)
        Call c.Careful() ' expect-error: protected method "Careful" of class "Base" is not accessible
        Call c._Assign(c) ' expect-error: method "_Assign" cannot be invoked directly
    End Sub
End Class
Public Sub Main()
    Dim b As Base
    Dim k As Integer
    k = b.secret ' expect-error: private member "secret" of class "Base" is not accessible via object "b"
    k = b.guarded ' expect-error: protected member "guarded" of class "Base" is not accessible via object "b"
    b.secret = 3 ' expect-error: private member "secret" of class "Base" is not accessible via object "b"
    Call b.Quiet() ' expect-error: private method "Quiet" of class "Base" is not accessible
    Call b.Careful() ' expect-error: protected method "Careful" of class "Base" is not accessible
    Call b._Destroy() ' expect-error: this destructor invocation is not allowed
    Call b._Create() ' expect-error: this constructor invocation is not allowed
End Sub
