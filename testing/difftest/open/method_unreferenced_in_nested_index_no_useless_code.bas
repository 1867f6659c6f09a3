' vandrel: --objects --optimize=no-useless-code
' Open (new, TQ): the TQ build without useless-code removal stops with "Internal error:
' code_refs.cpp(46), ...: unresolved reference to method "GetAt"": a Function never called
' (its only call sits behind False And) holds an index expression nested eight deep with
' two calls of GetAt on elements of an array of objects. With a shallower nesting, without
' the class's two other methods (never called), or with useless-code removal on, it builds.
' The native build succeeds. Reduced from seed 8500564 of the whole-program campaign.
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
