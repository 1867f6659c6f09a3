' A loop or a Case whose first statement is a block statement (an If, a Do) jumps to
' that statement's own address.
Option Explicit
Private cnt As Integer

Private Function Tick() As Boolean
    cnt = cnt + 1
    Tick = (cnt Mod 3 = 0)
End Function

Public Sub Main()
    Dim i As Integer, st As Integer, n As Integer, seen As String
    st = 0
    For i = 1 To 3
        Select Case i
        Case 2
            If st = 0 Then
                st = 1
            End If
        End Select
    Next
    Debug.Print CStr(st) ' expect-console: 1
    seen = ""
    Do
        If Tick() Then
            seen = seen & "x" & CStr(cnt)
        End If
        If cnt >= 7 Then Exit Do
    Loop
    Debug.Print seen ' expect-console: x3x6
    n = 0
    Do
        Do While Tick()
            n = n + 1
        Loop
        n = n + 10
    Loop Until cnt > 12
    Debug.Print CStr(n) ' expect-console: 42
End Sub
