' vandrel: --objects
' An Exit or a GoTo out of a Select Case on a String through a Select Case nested in
' it releases the outer Select's copy of its String: the nested Select's own value (a
' String, a Byte, an Integer) does not hide it. Each routine runs 200 times, so that a
' copy left behind fills the heap and a release of the wrong value spoils the stack.
' Reduced from seed 8701498 of the whole-program campaign.
Option Explicit

Class Holder
    Public m11 As String
    Public m12 As Integer
End Class

Private g As String
Private h As String
Private oa(1 To 2) As Holder

' Exit Function from a String Select in a String Select, in a For.
Private Function Inner(ByVal k As Integer) As Integer
    Dim i As Integer
    Inner = 0
    For i = 1 To 3
        Select Case g
        Case "the first text"
            Select Case h
            Case "the second text"
                Inner = k
                Exit Function
            End Select
        End Select
    Next
End Function

' Exit Do from a Byte Select in a Select on a local object's member, the object
' released after the loop.
Private Function ByteInside(ByVal b As Byte) As Integer
    Dim lr As Holder
    lr.m11 = g
    lr.m12 = 2
    Do
        Select Case lr.m11
        Case ""
            lr.m12 = 0
        Case Is > "a"
            Select Case b
            Case 2 To 12
            Case Is >= 13
                Exit Do
            End Select
        End Select
        lr.m12 = 5
    Loop While False ' expect-warning(7): conditional expression is always false
    ByteInside = lr.m12
End Function

' Exit For from an Integer Select in a Select on a ByRef String parameter.
Private Sub ByRefSelector(ByRef s As String, ByRef n As Integer)
    Dim i As Integer
    For i = 1 To 4
        Select Case s
        Case "the first text", "x"
            Select Case i
            Case 2
                Exit For
            End Select
        End Select
        n = n + 1
    Next
End Sub

' Exit Sub from a String Select in a Select on an element of an object array.
Private Sub ArraySelector(ByRef n As Integer)
    Select Case oa(2).m11
    Case "the second text"
        Select Case oa(1).m11
        Case "the first text"
            n = n + 1
            Exit Sub
        End Select
    End Select
    n = n - 100
End Sub

' GoTo out of both Selects.
Private Sub JumpOut(ByRef n As Integer)
    Select Case g
    Case "the first text"
        Select Case h
        Case Is <> ""
            GoTo Done
        End Select
    End Select
    n = n - 100
Done:
    n = n + 1
End Sub

Public Sub Main()
    Dim k As Integer
    Dim t As Integer
    Dim u As Integer
    Dim v As Integer
    Dim w As Integer
    Dim z As Integer
    t = 0
    u = 0
    v = 0
    w = 0
    z = 0
    g = "the first text"
    h = "the second text"
    oa(1).m11 = g
    oa(2).m11 = h
    For k = 1 To 200
        t = t + Inner(1)
        u = u + ByteInside(20)
        Call ByRefSelector(g, v)
        Call ArraySelector(w)
        Call JumpOut(z)
    Next
    Debug.Print CStr(t); " "; CStr(u); " "; CStr(v); " "; CStr(w); " "; CStr(z) ' expect-console: 200 400 200 200 200
    Debug.Print g; "|"; h; "|"; oa(1).m11; "|"; oa(2).m11 ' expect-console: the first text|the second text|the first text|the second text
End Sub
