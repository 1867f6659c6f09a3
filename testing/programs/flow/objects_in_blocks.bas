' vandrel: --objects
' Objects made in the bodies of If, For, Do, While and Select: each is destroyed where its
' body ends (on every pass of a loop), and before Exit, GoTo or Exit Function leaves the
' body, inner objects before outer ones; none twice, and none that was never made. A
' test at the end of a pass reads the pass's object before it goes.
Option Explicit

Class Tracer
    Dim id As Integer
    Dim note As String
    Public Sub _Create(ByVal n As Integer)
        id = n
        note = "#" & CStr(n)
        Debug.Print "make "; id
    End Sub
    Public Function Value() As Integer
        Value = id
    End Function
    Public Sub _Destroy()
        Debug.Print "drop "; note
        id = -id
    End Sub
End Class

Private Sub Clauses(ByVal k As Integer)
    If k = 1 Then
        Dim a As Tracer = _(1)
        Debug.Print "if "; a.Value()
    ElseIf k = 2 Then
        Dim b As Tracer = _(2)
        Debug.Print "elseif "; b.Value()
    Else
        Dim c As Tracer = _(3)
        Debug.Print "else "; c.Value()
    End If
    Debug.Print "end if"
End Sub

Private Sub ForLoops()
    Dim i As Integer
    For i = 1 To 2
        Dim t As Tracer = _(10 + i)
        Debug.Print "for "; t.Value()
    Next
    For i = 1 To 1
        Dim u As Tracer = _(13)
        Debug.Print "once "; u.Value()
    Next
    For i = 1 To 3
        Dim v As Tracer = _(13 + i)
        If i = 2 Then Exit For
        Debug.Print "before exit "; v.Value()
    Next
    Debug.Print "after for"
End Sub

Private Sub DoLoops()
    Dim i As Integer
    i = 0
    Do While i < 2
        i = i + 1
        Dim t As Tracer = _(20 + i)
        Debug.Print "do while "; t.Value()
    Loop
    Do
        i = i + 1
        Dim u As Tracer = _(20 + i)
        Debug.Print "do until "; u.Value()
    Loop Until i >= 4
    Do
        i = i + 1
        Dim w As Tracer = _(20 + i)
        If i = 6 Then Exit Do
        Debug.Print "do "; w.Value()
    Loop
    While i < 8
        i = i + 1
        Dim x As Tracer = _(20 + i)
        Debug.Print "while "; x.Value()
    Wend
    Do
        i = i + 1
        Dim y As Tracer = _(20 + i)
    Loop Until y.Value() >= 30 Or i >= 12
    Debug.Print "after loops"
End Sub

Private Sub Cases()
    Dim i As Integer
    For i = 1 To 3
        Select Case i
        Case 1
            Dim a As Tracer = _(31)
            Debug.Print "case "; a.Value()
        Case 2
            Dim b As Tracer = _(32)
            If b.Value() = 32 Then Exit For
        Case Else
            Debug.Print "never"
        End Select
    Next
    Debug.Print "after select"
End Sub

Private Sub Jumps()
    Dim i As Integer
    For i = 1 To 3
        Dim t As Tracer = _(40 + i)
        If i = 2 Then
            Dim inner As Tracer = _(49)
            If inner.Value() = 49 Then GoTo out
        End If
        Debug.Print "loop "; t.Value()
    Next
out:
    Debug.Print "after goto "; i
End Sub

Private Function Find(ByVal wanted As Integer) As Integer
    Dim i As Integer
    Find = 0
    For i = 1 To 3
        Dim t As Tracer = _(50 + i)
        If t.Value() = wanted Then
            Find = i
            Exit Function
        End If
    Next
End Function

Private Sub Outer(ByVal k As Integer)
    Dim o As Tracer = _(60 + k)
    If k = 1 Then Exit Sub
    Debug.Print "stay "; o.Value()
End Sub

Public Sub Main()
    Dim n As Integer
    Call Clauses(1)
    ' expect-console: make 1
    ' expect-console: if 1
    ' expect-console: drop #1
    ' expect-console: end if
    Call Clauses(2)
    ' expect-console: make 2
    ' expect-console: elseif 2
    ' expect-console: drop #2
    ' expect-console: end if
    Call Clauses(3)
    ' expect-console: make 3
    ' expect-console: else 3
    ' expect-console: drop #3
    ' expect-console: end if
    Call ForLoops()
    ' expect-console: make 11
    ' expect-console: for 11
    ' expect-console: drop #11
    ' expect-console: make 12
    ' expect-console: for 12
    ' expect-console: drop #12
    ' expect-console: make 13
    ' expect-console: once 13
    ' expect-console: drop #13
    ' expect-console: make 14
    ' expect-console: before exit 14
    ' expect-console: drop #14
    ' expect-console: make 15
    ' expect-console: drop #15
    ' expect-console: after for
    Call DoLoops()
    ' expect-console: make 21
    ' expect-console: do while 21
    ' expect-console: drop #21
    ' expect-console: make 22
    ' expect-console: do while 22
    ' expect-console: drop #22
    ' expect-console: make 23
    ' expect-console: do until 23
    ' expect-console: drop #23
    ' expect-console: make 24
    ' expect-console: do until 24
    ' expect-console: drop #24
    ' expect-console: make 25
    ' expect-console: do 25
    ' expect-console: drop #25
    ' expect-console: make 26
    ' expect-console: drop #26
    ' expect-console: make 27
    ' expect-console: while 27
    ' expect-console: drop #27
    ' expect-console: make 28
    ' expect-console: while 28
    ' expect-console: drop #28
    ' expect-console: make 29
    ' expect-console: drop #29
    ' expect-console: make 30
    ' expect-console: drop #30
    ' expect-console: after loops
    Call Cases()
    ' expect-console: make 31
    ' expect-console: case 31
    ' expect-console: drop #31
    ' expect-console: make 32
    ' expect-console: drop #32
    ' expect-console: after select
    Call Jumps()
    ' expect-console: make 41
    ' expect-console: loop 41
    ' expect-console: drop #41
    ' expect-console: make 42
    ' expect-console: make 49
    ' expect-console: drop #49
    ' expect-console: drop #42
    ' expect-console: after goto 2
    n = Find(52)
    ' expect-console: make 51
    ' expect-console: drop #51
    ' expect-console: make 52
    ' expect-console: drop #52
    Debug.Print "found "; n
    ' expect-console: found 2
    Call Outer(1)
    ' expect-console: make 61
    ' expect-console: drop #61
    Call Outer(2)
    ' expect-console: make 62
    ' expect-console: stay 62
    ' expect-console: drop #62
    Debug.Print "done"
    ' expect-console: done
End Sub
