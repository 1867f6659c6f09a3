' vandrel: --objects
' A store whose index holds a call, before a loop that never runs and whose body reads a
' module-level variable: the call makes a new version of that variable, and the loop's
' body going unread must not take the store along (nor its value's reads). Each case
' reads the element back, with a call in the index where the store had one; a loop that
' may run, a constant index and a module-level object have no such version or keep it.
' Found by the whole-program generator (seed 9420247).
Option Explicit

Class Holder
    Public ma(1 To 3) As Byte
    Public Function At(ByVal k As Byte) As Byte
        At = k
    End Function
End Class

Type Rec
    ra(1 To 3) As Byte
End Type

Private g As Integer
Private calls As Integer
Private mo As Holder

Function Two() As Integer
    calls = calls + 1
    Two = 2
End Function

Sub MemberIf()
    Dim o As Holder
    Dim v As Integer
    Dim w As Byte
    Dim i As Integer
    w = 15
    v = g
    o.ma(o.At(2)) = w
    For i = 2 To 1 ' expect-warning(7): For loop will never be executed
        If g < 12 Then
        End If
    Next
    Debug.Print "member if "; CStr(o.ma(o.At(2))) ' expect-console: member if 15
End Sub

Sub MemberSelect()
    Dim o As Holder
    Dim v As Integer
    Dim i As Integer
    v = g
    o.ma(o.At(2)) = 16
    For i = 2 To 1 ' expect-warning(7): For loop will never be executed
        Select Case g
        Case 1
        End Select
    Next
    Debug.Print "member select "; CStr(o.ma(o.At(2))) ' expect-console: member select 16
End Sub

Sub MemberDo()
    Dim o As Holder
    Dim v As Integer
    Dim i As Integer
    v = g
    o.ma(o.At(2)) = 17
    For i = 2 To 1 ' expect-warning(7): For loop will never be executed
        Do While g > 12
        Loop
    Next
    Debug.Print "member do "; CStr(o.ma(o.At(2))) ' expect-console: member do 17
End Sub

Sub MemberNestedFor()
    Dim o As Holder
    Dim v As Integer
    Dim i As Integer
    Dim k As Integer
    v = g
    o.ma(o.At(2)) = 18
    For i = 2 To 1 ' expect-warning(7): For loop will never be executed
        For k = 1 To g
        Next
    Next
    Debug.Print "member nested for "; CStr(o.ma(o.At(2))) ' expect-console: member nested for 18
End Sub

Sub MemberPlainRead()
    Dim o As Holder
    Dim v As Integer
    Dim i As Integer
    v = g
    o.ma(o.At(2)) = 19
    For i = 2 To 1 ' expect-warning(7): For loop will never be executed
        Debug.Print CStr(g)
    Next
    Debug.Print "member plain read "; CStr(o.ma(o.At(2))) ' expect-console: member plain read 19
End Sub

Sub MemberMayRun(ByVal n As Integer)
    Dim o As Holder
    Dim v As Integer
    Dim i As Integer
    v = g
    o.ma(o.At(2)) = 20
    For i = 2 To n
        If g < 12 Then
        End If
    Next
    Debug.Print "member may run "; CStr(o.ma(o.At(2))) ' expect-console: member may run 20
End Sub

Sub MemberConstantIndex()
    Dim o As Holder
    Dim v As Integer
    Dim i As Integer
    v = g
    o.ma(2) = 21
    For i = 2 To 1 ' expect-warning(7): For loop will never be executed
        If g < 12 Then
        End If
    Next
    Debug.Print "member constant index "; CStr(o.ma(2)) ' expect-console: member constant index 21
End Sub

Sub ModuleObject()
    Dim v As Integer
    Dim i As Integer
    v = g
    mo.ma(mo.At(2)) = 22
    For i = 2 To 1 ' expect-warning(7): For loop will never be executed
        If g < 12 Then
        End If
    Next
    Debug.Print "module object "; CStr(mo.ma(mo.At(2))) ' expect-console: module object 22
End Sub

Sub PlainArray()
    Dim a(1 To 3) As Byte
    Dim v As Integer
    Dim i As Integer
    v = g
    a(Two()) = 23
    For i = 2 To 1 ' expect-warning(7): For loop will never be executed
        If g < 12 Then
        End If
    Next
    Debug.Print "plain array "; CStr(a(Two())) ' expect-console: plain array 23
End Sub

Sub StructureArray()
    Dim r As Rec
    Dim v As Integer
    Dim i As Integer
    v = g
    r.ra(Two()) = 24
    For i = 2 To 1 ' expect-warning(7): For loop will never be executed
        If g < 12 Then
        End If
    Next
    Debug.Print "structure array "; CStr(r.ra(Two())) ' expect-console: structure array 24
End Sub

Public Sub Main()
    Call MemberIf()
    Call MemberSelect()
    Call MemberDo()
    Call MemberNestedFor()
    Call MemberPlainRead()
    Call MemberMayRun(1)
    Call MemberConstantIndex()
    Call ModuleObject()
    Call PlainArray()
    Call StructureArray()
End Sub
