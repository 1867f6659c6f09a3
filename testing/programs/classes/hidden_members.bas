' vandrel: --objects
' A member a derived class declares again hides its base class's; the class name with
' "::" (or "_parent.") reaches the hidden one, as the named class sees it, in the method's
' body and in the blocks inside it.
Option Explicit

Class Base
    Public v As Integer
    Public Function Get() As Integer
        Get = v
    End Function
End Class

Class Mid Extends Base
    Public w As Integer
End Class

Class Top Extends Mid
    Public v As Integer
    Public Sub Fill()
        v = 20
        Base::v = 10
        Mid::v = Mid::v + 1
        Top::v = v + 2
    End Sub
    Public Sub Bump(ByVal k As Integer)
        If k > 0 Then
            Base::v = Base::v + k
            _parent.v = _parent.v + 1
        End If
        Do
            Dim n As Integer
            n = 3
            Top::v = Top::v + n
            Exit Do
        Loop
    End Sub
    Public Function Get() As Integer
        Get = Base::Get() * 100 + v
    End Function
End Class

Public Sub Main()
    Dim t As Top
    Call t.Fill()
    Debug.Print t.Get(); " "; t.v ' expect-console: 1122 22
    Call t.Bump(4)
    Debug.Print t.Get(); " "; t.v ' expect-console: 1625 25
End Sub
