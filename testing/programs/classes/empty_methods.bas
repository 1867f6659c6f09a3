' vandrel: --objects
' A method whose body holds no statement is still placed and called: a Sub, a Static one,
' one of a derived class, one of its base, and an empty one that a derived class
' overrides, called through a parameter of the base class.
Option Explicit
Class Plain
    Public n As Integer
    Public Sub Nothing()
    End Sub
    Public Static Sub Idle(ByVal k As Integer)
    End Sub
    Public Sub Bump()
        n = n + 1
    End Sub
    Public Sub Hello()
    End Sub
End Class
Class Derived Extends Plain
    Public Sub Quiet()
        ' nothing but a comment
    End Sub
    Public Sub Hello()
        Debug.Print "derived"
    End Sub
End Class
Sub Greet(ByRef p As Plain)
    Call p.Hello()
End Sub
Public Sub Main()
    Dim p As Plain, d As Derived
    p.n = 0
    d.n = 0
    Call p.Nothing()
    Call p.Bump()
    Call Plain::Idle(3)
    Debug.Print CStr(p.n) ' expect-console: 1
    Call d.Nothing()
    Call d.Quiet()
    Call d.Bump()
    Call d.Bump()
    Debug.Print CStr(d.n) ' expect-console: 2
    Call Greet(p)
    Call Greet(d) ' expect-console: derived
End Sub
