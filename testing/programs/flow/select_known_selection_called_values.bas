' A Select whose selection is a local with a known value, against Case values that call a
' Function (which no fold decides): each comparison reads the value the selection holds,
' for single values, ranges, Is and a String, and a known local among the values too.
Option Explicit

Private calls As Integer

Private Function F(ByVal n As Integer) As Integer
    calls = calls + 1
    F = n
End Function

Private Function S(ByVal n As Integer) As String
    S = CStr(n)
End Function

Private Sub Pick(ByVal label As String, ByVal taken As Boolean)
    If taken Then Debug.Print label; " taken" Else Debug.Print label; " missed"
End Sub

Public Sub Main()
    Dim a As Integer, b As Integer, t As String
    a = 3
    Select Case a
    Case F(3)
        Call Pick("single", True) ' expect-console: single taken
    Case Else
        Call Pick("single", False)
    End Select
    a = 4
    Select Case a
    Case F(1) To F(5)
        Call Pick("range", True) ' expect-console: range taken
    Case Else
        Call Pick("range", False)
    End Select
    a = 5
    Select Case a
    Case Is < F(2), Is > F(4)
        Call Pick("is", True) ' expect-console: is taken
    Case Else
        Call Pick("is", False)
    End Select
    a = 6
    b = 6
    Select Case a
    Case F(1), b
        Call Pick("known value", True) ' expect-console: known value taken
    Case Else
        Call Pick("known value", False)
    End Select
    t = "7"
    Select Case t
    Case S(8), S(7)
        Call Pick("string", True) ' expect-console: string taken
    Case Else
        Call Pick("string", False)
    End Select
    Debug.Print "calls "; CStr(calls) ' expect-console: calls 6
End Sub
