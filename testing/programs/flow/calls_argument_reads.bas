' vandrel: --objects
' A variable read only by an argument of a method call, or of a call by name without
' Call, is laid out and read: a module variable the program never writes, a parameter,
' a module variable read in an index and in a constructor's argument.
Option Explicit
Class C8
    Public v As Integer
    Public Sub _Create(ByVal x As Integer)
        v = x
    End Sub
    Public Sub SetAt(ByVal x As Integer)
        v = x
    End Sub
    Public Function Plus(ByVal x As Integer) As Integer
        Plus = v + x
    End Function
End Class
Public g1 As Byte
Public g2 As Integer
Public g3 As Integer
Public g4 As Integer
Public g5 As Integer
Public o12 As C8
Public oa(1 To 2) As C8

Sub Show(ByVal x As Integer)
    Debug.Print CStr(x)
End Sub

Function ByMethod(ByVal a As Byte) As Integer
    Dim lr As C8
    Call lr.SetAt(CInt(a Mod 3) + 1)
    ByMethod = lr.v
End Function

Public Sub Main()
    Call o12.SetAt(CInt(g1))
    Debug.Print CStr(o12.v) ' expect-console: 0
    Show g2 ' expect-console: 0
    Call oa(g3 + 2).SetAt(g3 + 4)
    Debug.Print CStr(oa(2).v) ' expect-console: 4
    Debug.Print CStr(o12.Plus(g4)) ' expect-console: 0
    Dim p As C8 = _(g5 + 1)
    Debug.Print CStr(p.v) ' expect-console: 1
    Debug.Print CStr(ByMethod(7)) ' expect-console: 2
End Sub
