' vandrel: --objects
' Operands, arguments, an assigned value and its target's index, a For's start, end and
' step, and a Select's selection and case values that call procedures with side effects
' are computed in one order on both back ends: left to right, the value before the index,
' the start before the end and the step, the selection once and the values of a case in
' turn until one holds, a method's object before its arguments, every argument of IIf.
' Tick appends its digit to the trace g.
Option Explicit

Private g As Long

Class Counter
    Public total As Integer
    Public Sub Add(ByVal a As Integer, ByVal b As Integer)
        total = total + a * 10 + b
    End Sub
End Class

Function Tick(ByVal v As Integer) As Integer
    g = g * 10 + CLng(v)
    Tick = v
End Function

' The trace, read where value tracking cannot know it.
Function Trace() As Long
    Trace = g
End Function

Function Join3(ByVal a As Integer, ByVal b As Integer, ByVal c As Integer) As Integer
    Join3 = a * 100 + b * 10 + c
End Function

Sub Pair(ByVal a As Integer, ByVal b As Integer)
    Debug.Print "pair "; CStr(a); CStr(b); " "; CStr(g)
End Sub

Sub Operands()
    Dim x As Integer, s As String
    g = 0 : x = Tick(1) - Tick(2)
    Debug.Print CStr(x); " "; CStr(g)          ' expect-console: -1 12
    g = 0 : x = Tick(1) * 10 + Tick(2) * 20 - Tick(3)
    Debug.Print CStr(x); " "; CStr(g)          ' expect-console: 47 123
    g = 0
    If Tick(2) > Tick(1) And Tick(3) > 0 Then Debug.Print "both " ; CStr(g) ' expect-console: both 213
    g = 5 : x = CInt(g) + Tick(4)
    Debug.Print CStr(x); " "; CStr(g)          ' expect-console: 9 54
    g = 5 : x = Tick(4) + CInt(g)
    Debug.Print CStr(x); " "; CStr(g)          ' expect-console: 58 54
    g = 0 : s = CStr(Tick(1)) & "-" & CStr(Tick(2))
    Debug.Print s; " "; CStr(g)                ' expect-console: 1-2 12
    ' An operand computed ahead of a later call wraps around as any other.
    g = 0 : x = Tick(30000) + Tick(30000)
    Debug.Print CStr(x); " "; CStr(g)          ' expect-console: -5536 330000
    g = 0
    Debug.Print CStr(CLng(Tick(30000)) * 100000 + CLng(Tick(2))) ' expect-console: -1294967294
End Sub

' An assignment computes its value before the index that places its target.
Sub Targets()
    Dim slots(1 To 3) As Integer
    g = 0 : slots(Tick(1)) = Tick(2)
    Debug.Print CStr(slots(1)); " "; CStr(g)   ' expect-console: 2 21
End Sub

Sub Arguments()
    Dim x As Integer, c As Counter, s As String
    Dim counters(1 To 2) As Counter
    g = 0 : x = Join3(Tick(1), Tick(2), Tick(3))
    Debug.Print CStr(x); " "; CStr(g)          ' expect-console: 123 123
    g = 0
    Call Pair(Tick(1), Tick(2))                ' expect-console: pair 12 12
    g = 0 : Call c.Add(Tick(2), Tick(1))
    Debug.Print CStr(c.total); " "; CStr(g)    ' expect-console: 21 21
    g = 0 : x = Max(Tick(3), Tick(1))
    Debug.Print CStr(x); " "; CStr(g)          ' expect-console: 3 31
    ' IIf computes its condition and both values, whichever it chooses.
    g = 0 : x = IIf(Tick(1) > 0, Tick(2), Tick(3))
    Debug.Print CStr(x); " "; CStr(g)          ' expect-console: 2 123
    g = 0 : s = IIf(Tick(1) = 0, CStr(Tick(2)), CStr(Tick(3)))
    Debug.Print s; " "; CStr(g)                ' expect-console: 3 123
    ' A method's object (its index calls a routine) comes before the arguments.
    g = 0 : Call counters(Tick(2)).Add(Tick(1), Tick(3))
    Debug.Print CStr(counters(2).total); " "; CStr(g) ' expect-console: 13 213
End Sub

Sub Loops()
    Dim i As Integer, n As Integer
    g = 0 : n = 0
    For i = Tick(1) To Tick(3) Step Tick(2)
        n = n + 1
    Next
    Debug.Print CStr(n); " "; CStr(g)          ' expect-console: 2 132
    g = 0 : n = 0
    For i = Tick(2) To CInt(g) + 1
        n = n + 1
    Next
    Debug.Print CStr(n); " "; CStr(g)          ' expect-console: 2 2
End Sub

Sub Cases()
    g = 0
    Select Case Tick(1)
    Case Tick(2), Tick(1), Tick(3)
        Debug.Print "first "; CStr(Trace())          ' expect-console: first 121
    Case Else
        Debug.Print "else"
    End Select
    g = 0
    Select Case Tick(3)
    Case 1, 2, 3
        Debug.Print "once "; CStr(Trace())           ' expect-console: once 3
    End Select
    g = 0
    Select Case Tick(4)
    Case Tick(1) To Tick(5)
        Debug.Print "range "; CStr(Trace())          ' expect-console: range 415
    Case Tick(6)
        Debug.Print "six"
    End Select
End Sub

Sub Main()
    Call Operands()
    Call Targets()
    Call Arguments()
    Call Loops()
    Call Cases()
End Sub
