' vandrel: --objects --optimize=no-useless-code
' A Function never called (its only call sits behind False And) holds an index expression
' nested eight deep with two calls of a method on elements of an array of objects: built
' without useless-code removal, the method stays in the program for the code that calls
' it, however often the nested index was built in forms that were left out.
Option Explicit
Structure S12
    Public m14 As Integer
    Public ma15(1 To 2) As Integer
End Structure
Class C18
    Public m19 As Byte
    Public m20 As Byte
    Public ma21(1 To 2) As Byte
    Public Sub SetAt(ByVal k As Byte, ByVal x As Byte)
    End Sub
    Public Sub Bump()
    End Sub
    Public Function GetAt(ByVal k As Byte) As Byte
        GetAt = 1
    End Function
End Class
Private ga6(1 To 4) As Integer
Public ga7(1 To 4) As UnsignedInteger
Private r16 As S12
Private ra17(1 To 3) As S12
Private o22 As C18
Private oa23(1 To 2) As C18
Private Function F35() As Integer
    F35 = 0
    If (r16.m14 > 15) Then
        If r16.ma15(oa23(ga6(oa23(CInt(oa23(CByte(ra17(1).ma15(oa23(oa23(ra17(CByte(ga7(oa23(1).GetAt(o22.m20)))).m14).ma21(1)).m19))).m19)).GetAt(1))).m20) > 100 Then
        End If
    End If
End Function
Public Sub Main()
    While (False And (F35() <> (-1000)))
    Wend
    Debug.Print "done" ' expect-console: done
End Sub
