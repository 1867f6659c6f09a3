' vandrel: --objects --optimize=no-useless-code
' Routines that are never called (behind False And, True Or, If False) index arrays with
' method calls nested a few to a dozen deep, on elements of an array of objects, a module
' object and a local one: each index is built in several forms of which one is kept, and
' the methods the kept code calls stay in the program. The same routines called give the
' same values on both back ends.
Option Explicit
Class Cell
    Public m As Byte
    Public ma(1 To 2) As Byte
    Public Sub SetAt(ByVal k As Byte, ByVal x As Byte)
        ma(k) = x
    End Sub
    Public Sub Bump()
        m = m + 1
    End Sub
    Public Function GetAt(ByVal k As Byte) As Byte
        GetAt = ma(k)
    End Function
End Class
Private ga(1 To 4) As Integer
Private oa(1 To 2) As Cell
Private o As Cell

Private Function ElementDeep() As Integer
    ElementDeep = ga(oa(CInt(oa(CByte(ga(oa(oa(CByte(ga(oa(1).GetAt(o.m + 1)))).m).ma(1)))).m)).GetAt(1))
End Function

Private Sub ElementDeepSub()
    If ga(oa(CInt(oa(CByte(ga(oa(oa(CByte(ga(oa(1).GetAt(o.m + 1)))).m).ma(1)))).m)).GetAt(1)) > 100 Then
        Debug.Print "never"
    End If
End Sub

Private Function ModuleObjectDeep() As Integer
    ModuleObjectDeep = ga(o.ma(CInt(o.ma(CByte(ga(o.ma(o.ma(CByte(ga(o.GetAt(o.m + 1)))))))))) + o.GetAt(1))
End Function

Private Function LocalObjectDeep() As Integer
    Dim l As Cell
    l.m = 1
    l.ma(1) = 2
    l.ma(2) = 1
    LocalObjectDeep = ga(l.ma(CInt(oa(CByte(ga(l.ma(oa(CByte(ga(l.GetAt(l.m + 1)))).m)))).m)) + l.GetAt(1))
End Function

Private Function Shallow() As Integer
    Shallow = ga(oa(oa(1).GetAt(1)).GetAt(2))
End Function

Private Function Deeper() As Integer
    Deeper = ga(oa(CInt(oa(CByte(ga(oa(oa(CByte(ga(oa(CByte(ga(oa(CByte(ga(oa(1).GetAt(o.m + 1)))).m))).m))).m).ma(1)))).m)).GetAt(1))
End Function

' Every index below lands on 1 or 2.
Private Sub Fill()
    o.m = 1
    o.ma(1) = 2
    o.ma(2) = 1
    oa(1).m = 2
    oa(1).ma(1) = 1
    oa(1).ma(2) = 2
    oa(2).m = 1
    oa(2).ma(1) = 2
    oa(2).ma(2) = 2
    ga(1) = 2
    ga(2) = 1
End Sub

Public Sub Main()
    Call Fill()
    While (False And (ElementDeep() <> -1000))
    Wend
    If False Then
        Call ElementDeepSub()
    End If
    If True Or ModuleObjectDeep() > 0 Then
        Debug.Print "a" ' expect-console: a
    End If
    Do While False And LocalObjectDeep() > 0
    Loop
    While (False And (Shallow() <> 0))
    Wend
    While (False And (Deeper() <> 0))
    Wend
    Debug.Print CStr(ElementDeep()); " "; CStr(ModuleObjectDeep()); " "; CStr(Shallow()); " "; CStr(Deeper()) ' expect-console: 1 0 1 1
End Sub
