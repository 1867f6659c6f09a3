' vandrel: --objects
' "_parent." names what the method's class's base class has, once more for each further
' "_parent.": methods and data members alike.
Option Explicit

Class Base
    Public v As Integer
    Public Function Get() As Integer
        Get = 1
    End Function
End Class

Class Mid Extends Base
    Public Function Get() As Integer
        Get = _parent.Get() + 10
    End Function
End Class

Class Top Extends Mid
    Public v As Integer
    Public Function Get() As Integer
        _parent._parent.v = 5
        v = 7
        Get = _parent.Get() * 1000 + _parent._parent.Get() * 100 + _parent.v * 10 + v
    End Function
End Class

Public Sub Main()
    Dim t As Top
    Debug.Print t.Get() ' expect-console: 11157
End Sub
