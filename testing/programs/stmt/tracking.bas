' Values the compiler follows: a constant carried through branches and loops, joins of
' different or undefined values, globals that a call may change, and assignments whose
' values are never read. Each result is also computed when the program runs.
Option Explicit
Private g As Integer

Private Sub SetUp()
    g = 4
End Sub

Private Sub Change()
    g = g + 1
End Sub

Private Function Doubled(ByRef x As Integer) As Integer
    x = x * 2
    Doubled = x
End Function

Public Sub Main()
    Dim a As Integer, b As Integer, c As Integer, i As Integer, u As Integer
    Call SetUp()
    a = 5
    If g > 0 Then
        b = a + 1
    Else
        b = 6
    End If
    ' Two paths that each give 6 still join into a value the compiler does not fold.
    If b = 6 Then Debug.Print "join ok" ' expect-console: join ok
    c = 0
    For i = 1 To 3
        c = c + a
    Next
    If a = 5 Then Debug.Print "loop keeps a" ' expect-warning(7): conditional expression is always true ' expect-console: loop keeps a
    If c = 15 Then Debug.Print "loop sum ok" ' expect-console: loop sum ok
    If g > 2 Then u = 1
    If u = 1 Then Debug.Print "maybe set" ' expect-warning(2): possible use of uninitialized variable "u" ' expect-console: maybe set
    g = 1
    Call Change()
    If g = 2 Then Debug.Print "call changed g" ' expect-console: call changed g
    a = 7
    a = 8
    If a > 7 Then Debug.Print "last value" ' expect-warning(7): conditional expression is always true ' expect-console: last value
    b = a
    Do While b > 0
        b = b - 3
    Loop
    If b = -1 Then Debug.Print "loop exit value" ' expect-console: loop exit value
    ' A library routine that writes through its argument starts a new value of it.
    a = 6
    Call PutBit(a, 0, 1)
    If a = 7 Then Debug.Print "library wrote a" ' expect-console: library wrote a
    ' So does a function called in an expression, for the rest of the statement too.
    a = 3
    Debug.Print Doubled(a); " "; a ' expect-console: 6 6
    If a = 6 Then Debug.Print "function wrote a" ' expect-console: function wrote a
End Sub
