' vandrel: --no-code
' A Goto to a label that does not exist, and one into a For loop.
Option Explicit
Public Sub Main()
    Dim i As Integer
    GoTo nowhere ' expect-error: reference to undefined label "nowhere"
    GoTo inside ' expect-warning(4): jump into a For loop is ill-advised
    For i = 1 To 3
inside:
        i = i
    Next
End Sub
