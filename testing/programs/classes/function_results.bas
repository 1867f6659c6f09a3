' vandrel: --objects
' An object a function returns is assigned with its class's assignment method, or copied,
' and the returned object is destroyed once it is assigned.
Option Explicit

Class Pt
    Public x As Integer
    Public Sub _Assign(ByVal src As Pt)
        x = src.x + 100
    End Sub
    Public Sub _Destroy()
        Debug.Print "gone "; x
    End Sub
End Class
Class Plain
    Public a As Integer
    Public b As Long
End Class
Function Make(ByVal n As Integer) As Pt
    Make.x = n
End Function
Function MakePlain() As Plain
    MakePlain.a = 3
    MakePlain.b = 70000
End Function
Public Sub Main()
    Dim a As Pt
    Dim p As Plain
    a = Make(4) ' expect-console: gone 4
    Debug.Print a.x ' expect-console: 104
    p = MakePlain()
    Debug.Print p.a; " "; p.b ' expect-console: 3 70000
' expect-console@+1: gone 104
End Sub
