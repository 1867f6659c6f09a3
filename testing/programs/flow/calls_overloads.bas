' vandrel: --overload
' Procedures and methods of one name are told apart by their arguments.
Option Explicit

Private Sub P(ByVal a As Byte)
    Debug.Print "byte"
End Sub

Private Sub P(ByVal a As String)
    Debug.Print "str"
End Sub

Private Function Size(ByVal a As Integer) As Integer
    Size = 2
End Function

Private Function Size(ByVal a As Long, ByVal b As Long) As Integer
    Size = 8
End Function

Private Function Size(ByVal a As String) As Integer
    Size = Len(a)
End Function

Public Sub Main()
    Call P(3) ' expect-console: byte
    Call P("x") ' expect-console: str
    Debug.Print CStr(Size(7)) ' expect-console: 2
    Debug.Print CStr(Size(7, 8)) ' expect-console: 8
    Debug.Print CStr(Size("abc") + Size(1)) ' expect-console: 5
End Sub
