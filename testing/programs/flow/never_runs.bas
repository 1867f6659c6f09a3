' Loops that never run: what was assigned before them stays, also in a procedure with a
' Goto, and a routine called only from their bodies still compiles.
Option Explicit
Private g As Integer

Private Function F(ByVal n As Integer) As Integer
    Dim k As Integer
    k = n + 1
    F = k
End Function

Private Function G2(ByVal n As Integer) As Boolean
    Dim k As Integer
    k = n - 1
    G2 = k > 0
End Function

Private Sub Jumps()
    Dim x As Integer, i As Integer
    x = g
    For i = 1 To 0 ' expect-warning(7): For loop will never be executed
        x = 2
    Next
    Debug.Print CStr(x) & " " & CStr(i) ' expect-console: 5 1
    If g = 6 Then GoTo fin
    Debug.Print "mid" ' expect-console: mid
fin:
End Sub

Public Sub Main()
    Dim x As Integer, y As Integer, rep As Integer, c As Integer
    g = 5
    Call Jumps()
    x = g
    y = g + 1
    For rep = 5 To 1 ' expect-warning(7): For loop will never be executed
        c = F(3)
        x = c
        If G2(rep) Then y = 0
    Next
    Do While False ' expect-warning(7): conditional expression is always false
        x = F(2)
    Loop
    While x < 0
        x = F(x)
        y = 9
    Wend
    Debug.Print CStr(x) & " " & CStr(y) ' expect-console: 5 6
End Sub
