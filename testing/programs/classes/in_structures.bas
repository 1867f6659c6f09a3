' vandrel: --objects
' An object that is a member of a structure variable is constructed and destroyed with it.
Option Explicit

Class Point
    Public x As Integer
    Public Sub _Create()
        x = 7
    End Sub
    Public Sub _Destroy()
        Debug.Print "point "; x; " gone"
    End Sub
End Class

Public Structure Holder
    Public p As Point
    Public n As Integer
End Structure

Public Sub Main()
    Dim h As Holder
    h.n = 2
    Debug.Print h.p.x; " "; h.n ' expect-console: 7 2
    h.p.x = 9
' expect-console@+1: point 9 gone
End Sub
