' A variable assigned in the arms of an If or a Select Case inside a loop keeps every
' assignment: the join after the arms, read by the loop's next round, holds them alive.
Option Explicit
Private g As Integer

Private Function Half(ByVal v As Integer) As Integer
    Half = v \ 2
End Function

Public Sub Main()
    Dim n As Integer, steps As Integer, i As Integer, j As Integer, t As Integer
    Dim seen As String
    n = 10
    seen = ""
    Do While n > 0
        If n > 5 Then
            n = n - 3
        Else
            n = n - 1
        End If
        seen = seen & CStr(n) & ","
    Loop
    Debug.Print seen ' expect-console: 7,4,3,2,1,0,
    n = 27
    steps = 0
    Do While n <> 1
        If n Mod 2 = 0 Then
            n = n \ 2
        Else
            n = 3 * n + 1
        End If
        steps = steps + 1
    Loop
    Debug.Print CStr(steps) ' expect-console: 111
    ' Select Case arms, an If nested in a Case, in a For.
    t = 0
    For i = 1 To 6
        Select Case i Mod 3
        Case 0
            t = t + 100
        Case 1
            If i > 3 Then
                t = t + 10
            Else
                t = t + 1
            End If
        Case Else
            t = t - 1
        End Select
    Next
    Debug.Print CStr(t) ' expect-console: 209
    ' ElseIf chains in a While, the variable read only after the loop.
    n = 0
    j = 0
    While j < 9
        If j < 3 Then
            n = n + 1
        ElseIf j < 6 Then
            n = n + 10
        Else
            n = n + 100
        End If
        j = j + 1
    Wend
    Debug.Print CStr(n) ' expect-console: 333
    ' An arm without else, an Exit Do from an arm, a call in the loop's condition.
    n = 104
    Do While Half(n) > 3
        If n > 40 Then n = Half(n)
        If n = 25 Then
            n = n - 1
            Exit Do
        End If
        n = n - 2
    Loop
    Debug.Print CStr(n) ' expect-console: 24
    ' Nested loops: the inner arms assign what the outer loop tests.
    n = 0
    g = 0
    Do
        For i = 1 To 3
            If (i + g) Mod 2 = 0 Then
                n = n + i
            Else
                g = g + 1
            End If
        Next
    Loop Until n > 10
    Debug.Print CStr(n) & " " & CStr(g) ' expect-console: 11 25
End Sub
