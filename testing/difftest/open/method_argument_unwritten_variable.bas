' vandrel: --objects
' Open (new, both back ends): a method call whose argument reads a module variable that
' the program never writes stops the compilation with "Internal Error: no means to
' generate code for the value of "g1"" (with g1 written first, or passed to a plain Sub,
' it builds).
Option Explicit
Class C8
    Public v As Integer
    Public Sub SetAt(ByVal x As Integer)
        v = x
    End Sub
End Class
Public g1 As Byte
Public o12 As C8

Public Sub Main()
    Call o12.SetAt(CInt(g1))
    Debug.Print CStr(o12.v) ' expect-console: 0
End Sub
