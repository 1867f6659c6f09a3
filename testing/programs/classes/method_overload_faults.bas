' vandrel: --objects --overload --no-code
' A method call that fits two overloads, or none, is reported with its candidates.
Option Explicit

Class Box
    Public Sub Put(ByVal a As Integer)
    End Sub
    Public Sub Put(ByVal a As Long)
    End Sub
    Public Function Size(ByVal a As String) As Integer
        Size = 1
    End Function
    Public Function Size(ByVal a As Integer, ByVal b As Integer) As Integer
        Size = 2
    End Function
    Public Sub Inner()
        Call Put(5) ' expect-error: ambiguous reference to subroutine "Put", candidates include:
        Call Put("x", 2) ' expect-error: the invocation of subroutine "Put" does not match any available candidates:
    End Sub
End Class

Public Sub Main()
    Dim b As Box
    Dim k As Integer
    Call b.Put(3) ' expect-error: ambiguous reference to function "b.Put", candidates include:
    Call b.Put("x", 2) ' expect-error: the invocation of function "b.Put" does not match any available candidates:
    k = b.Size(1.5) ' expect-error: the invocation of function "b.Size" does not match any available candidates:
    k = Box::Size(1, 2, 3) ' expect-error: the invocation of function "Box::Size" does not match any available candidates: ' expect-error: non-static method "Size" of class "Box" is not accessible
End Sub
