' vandrel: --objects
' A member a derived class declares again hides its base class's; the class name with
' "::" reaches the hidden one, as the named class sees it.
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
    Public Function Get() As Integer
        Get = Base::Get() * 100 + v
    End Function
End Class

Public Sub Main()
    Dim t As Top
    Call t.Fill()
    Debug.Print t.Get(); " "; t.v ' expect-console: 1122 22
End Sub
