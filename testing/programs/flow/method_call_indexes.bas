' vandrel: --objects
' An index stored just before a method call on an element of an array of objects is read
' by the call: the store stays, whatever shape the call has.
Option Explicit
Class Cell
    Public a As Integer
    Public b As Integer
    Public Sub Put(ByVal which As Integer, ByVal value As Integer)
        If which = 1 Then
            a = value
        Else
            b = value
        End If
    End Sub
    Public Sub AddTo(ByRef total As Integer)
        total = total + a
    End Sub
    Public Function Sum() As Integer
        Sum = a + b
    End Function
End Class
Class Pair
    Public c As Cell
    Public cs(1 To 2) As Cell
End Class
Dim oa(1 To 3) As Cell
Dim pa(1 To 2) As Pair

Private Function Two() As Integer
    Two = 2
End Function

Sub Main()
    Dim j As Integer, k As Integer, n As Integer, t As Integer, i As Integer
    oa(3).a = 7
    j = 1
    Call oa(j).Put(1, 50)
    j = 2
    Call oa(j).Put(1, 50)
    Debug.Print CStr(oa(1).a); " "; CStr(oa(2).a); " "; CStr(oa(3).a) ' expect-console: 50 50 7
    k = 3
    n = oa(k).Sum()
    Debug.Print CStr(n) ' expect-console: 7
    ' The index read by the call is also its argument, passed by reference.
    t = 1
    j = 3
    Call oa(j).AddTo(t)
    Debug.Print CStr(t) ' expect-console: 8
    ' Two indexes along a chain, stored in a loop and read only by the call.
    For i = 1 To 2
        j = 3 - i
        k = i
        Call pa(j).cs(k).Put(2, i * 10 + j)
        Call pa(k).c.Put(1, i)
    Next
    Debug.Print CStr(pa(2).cs(1).b); " "; CStr(pa(1).cs(2).b); " "; CStr(pa(1).c.a); " "; CStr(pa(2).c.a) ' expect-console: 12 21 1 2
    ' An index from a call, and one changed after the call.
    j = Two()
    Call oa(j).Put(2, 9)
    j = 1
    Debug.Print CStr(oa(2).b); " "; CStr(j) ' expect-console: 9 1
    With oa(3)
        k = 1
        Call .Put(2, k)
    End With
    Debug.Print CStr(oa(3).b) ' expect-console: 1
End Sub
