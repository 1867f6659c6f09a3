' Values that meet after many paths, and module variables whose values each procedure
' tracks on its own: a Select whose cases each assign (a join of many versions), a loop
' that assigns the same variable many times, and module variables set before and after
' calls that change them.
Option Explicit

Private count As Integer
Private last As Byte

Private Sub Bump()
    count = count + 10
    last = 1
End Sub

' Each case leaves its own value; the join after the Select takes one of eight.
Private Function Pick(ByVal n As Byte) As Integer
    Dim v As Integer
    v = 5
    Select Case n
    Case 0
        v = 11
    Case 1
        v = 12
    Case 2
        v = 13
    Case 3
        v = 14
    Case 4
        v = 15
    Case 5
        v = 16
    Case 6
        v = 17
    End Select
    Pick = v
End Function

' Every assignment in the body is a back edge of the loop head.
Private Function Spin(ByVal n As Integer) As Integer
    Dim a As Integer, i As Integer
    a = 1
    For i = 1 To n
        a = a + 1
        If a > 20 Then a = a - 7
        a = a * 2
        If a Mod 3 = 0 Then a = a + 1
        a = a - 1
    Next
    Spin = a
End Function

' The module variables known here before a call are unknown after it.
Private Sub Steps()
    count = 3
    last = 7
    Debug.Print CStr(count); " "; CStr(last) ' expect-console: 3 7
    Call Bump()
    Debug.Print CStr(count); " "; CStr(last) ' expect-console: 13 1
    If count > 10 Then
        count = count * 2
    Else
        last = 99
    End If
    Call Bump()
    Debug.Print CStr(count); " "; CStr(last) ' expect-console: 36 1
End Sub

Public Sub Main()
    Dim n As Byte, total As Integer
    Call Steps()
    total = 0
    For n = 0 To 7
        total = total + Pick(n)
    Next
    Debug.Print CStr(total) ' expect-console: 103
    Debug.Print CStr(Spin(1)); " "; CStr(Spin(5)) ' expect-console: 3 49
    Debug.Print CStr(count) ' expect-console: 36
End Sub
