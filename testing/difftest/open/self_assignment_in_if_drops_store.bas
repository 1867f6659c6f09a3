' Open (new, both back ends; a sibling of the mended testing/programs/flow/
' self_assignment_inner_loop.bas): "x = x" inside an If in the body of a Do While whose
' condition reads x loses the store "x = 3" before the loop with useless-code removal:
' the loop never runs and the program prints nothing (with --optimize=no-useless-code, or
' with "x = x" outside the If, or "x = 3" in its place, it prints three lines). Reduced
' from seed 7700923 of the whole-program campaign.
Option Explicit
Private g As Boolean

Public Sub Main()
    Dim x As Integer
    Dim i As Integer
    x = 3
    i = 0
    Do While (i < x)
        i = (i + 1)
        Debug.Print "L "; CStr(i)
        If g Then
            x = x
        End If
    Loop
    ' expect-console: L 1
    ' expect-console: L 2
    ' expect-console: L 3
End Sub
