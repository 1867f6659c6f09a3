' Open (new, TQ): the Else of an If whose condition is always True holds a GoTo to a
' label later in that Else; the TQ code runs the Else's print, though the Else is never
' taken. TQ without useless-code removal and the native build print nothing. Reduced from
' seed 8701030 of the whole-program campaign.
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
