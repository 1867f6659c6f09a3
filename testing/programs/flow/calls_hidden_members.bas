' vandrel: --objects
' Locals of a method named like a member of its class hide the member, and say so.
Option Explicit

Class Tally
    Public total As Integer
    Public Sub Add(ByVal n As Integer)
        Dim total As Integer ' expect-warning(5): local symbol "total" hides class member
        total = n
        _this.total = _this.total + total
    End Sub
    Public Function Count(ByVal extra As Integer) As Integer
        Count = total + extra
    End Function
End Class

Public Sub Main()
    Dim t As Tally
    t.total = 0
    Call t.Add(3)
    Call t.Add(4)
    Debug.Print CStr(t.total) ' expect-console: 7
    Debug.Print CStr(t.Count(1)) ' expect-console: 8
End Sub
