' vandrel: --objects --overload
' Routines reached only by a qualified name, from outside their namespace, module or
' class, lay out their parameters and locals: in expressions, as arguments of other calls,
' in conditions, For bounds and Select selectors, and as statements.
Option Explicit
Option Namespaces On
#include "parts/calls_helpers.bas"

Public Namespace Geo
    Public Function Area(ByVal x As Integer) As Integer
        Dim y As Integer
        y = x * x
        Area = y
    End Function
    Public Function Size(ByVal a As Integer) As Integer
        Dim k As Integer
        k = a + 1
        Size = k
    End Function
    Public Function Size(ByVal a As String) As Integer
        Dim k As Integer
        k = Len(a) * 10
        Size = k
    End Function
    Public Function Half(ByVal a As Integer) As Integer
        Dim h As Integer
        h = a \ 2
        Half = h
    End Function
    Public Function IsBig(ByVal a As Integer) As Boolean
        Dim limit As Integer
        limit = 10
        IsBig = a > limit
    End Function
    Public Function Upper(ByVal a As Integer) As Integer
        Dim u As Integer
        u = a + 2
        Upper = u
    End Function
    Public Function Kind(ByVal a As Integer) As Integer
        Dim m As Integer
        m = a Mod 3
        Kind = m
    End Function
    Public Function Again(ByVal a As Integer) As Boolean
        Dim stop1 As Integer
        stop1 = 3
        Again = a < stop1
    End Function
    Public Sub Show(ByVal x As Integer)
        Dim z As Integer
        z = x + 1
        Debug.Print "show "; CStr(z)
    End Sub
End Namespace

Class Box
    Dim n As Integer
    Public Static Function Triple(ByVal a As Integer) As Integer
        Dim t As Integer
        t = a * 3
        Triple = t
    End Function
    Public Static Sub Tell(ByVal a As Integer)
        Dim w As Integer
        w = a - 1
        Debug.Print "tell "; CStr(w)
    End Sub
End Class

Public Sub Main()
    Dim i As Integer, total As Integer
    total = 0
    Debug.Print CStr(Geo.Area(3)) ' expect-console: 9
    Debug.Print CStr(Geo.Size(4)); " "; CStr(Geo.Size("ab")) ' expect-console: 5 20
    Debug.Print CStr(Geo.Half(Geo.Area(4))) ' expect-console: 8
    If Geo.IsBig(11) Then Debug.Print "big" ' expect-console: big
    For i = 1 To Geo.Upper(1)
        total = total + i
    Next
    Debug.Print CStr(total) ' expect-console: 6
    Select Case Geo.Kind(7)
    Case 1
        Debug.Print "kind 1" ' expect-console: kind 1
    Case Else
        Debug.Print "other"
    End Select
    i = 0
    Do While Geo.Again(i)
        i = i + 1
    Loop
    Debug.Print CStr(i) ' expect-console: 3
    Call Geo.Show(4) ' expect-console: show 5
    Debug.Print CStr(calls_helpers.Square(5)) ' expect-console: 25
    Debug.Print calls_helpers.Label(calls_helpers.Square(2)) ' expect-console: #4
    Call calls_helpers.Report(1) ' expect-console: report 101
    Report 2 ' expect-console: report 102
    Debug.Print CStr(Box::Triple(Box::Triple(2))) ' expect-console: 18
    Call Box::Tell(8) ' expect-console: tell 7
End Sub
