' vandrel: --objects --overload
' Methods of one name are told apart by their arguments: called through an object, from
' inside their class, and by the class's name.
Option Explicit

Class Box
    Dim n As Integer
    Public Sub _Create()
        n = 0
    End Sub
    Public Sub Put(ByVal a As Byte)
        n = n + 1
        Debug.Print "byte"
    End Sub
    Public Sub Put(ByVal a As String)
        n = n + 10
        Debug.Print "str "; a
    End Sub
    Public Function Size(ByVal a As Integer) As Integer
        Size = 2
    End Function
    Public Function Size(ByVal a As Long, ByVal b As Long) As Integer
        Size = 8
    End Function
    Public Function Size(ByVal a As String) As Integer
        Size = Len(a)
    End Function
    Public Function Count() As Integer
        Call Put(4)
        Count = n + Size(1, 2)
    End Function
    Public Static Function Pick(ByVal a As Byte) As Integer
        Pick = 1
    End Function
    Public Static Function Pick(ByVal a As String) As Integer
        Pick = 2
    End Function
End Class

Public Sub Main()
    Dim b As Box
    Call b.Put(3) ' expect-console: byte
    Call b.Put("x") ' expect-console: str x
    Debug.Print CStr(b.Size(7)); " "; CStr(b.Size(7, 8)) ' expect-console: 2 8
    Debug.Print CStr(b.Size("abc") + b.Size(1)) ' expect-console: 5
' expect-console@+1: byte
    Debug.Print CStr(b.Count()) ' expect-console: 20
    Debug.Print CStr(Box::Pick(1)); CStr(Box::Pick("s")) ' expect-console: 12
End Sub
