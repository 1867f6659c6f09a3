' The Else of an If whose condition is always True holds a GoTo to a label later in that
' Else: the If's clause jumps past the Else, which runs only when that label is jumped to
' (never here), with and without useless-code removal.
Option Explicit

Private Sub P13(ByVal a14 As UnsignedLong)
    If True Then ' expect-warning(7): conditional expression is always true, subsequent conditionals will never be reached
    Else
        GoTo L3
L3:
        Debug.Print "L245 "
    End If
End Sub

Public Sub Main()
    Call P13(16)
    Debug.Print "end" ' expect-console: end
End Sub
