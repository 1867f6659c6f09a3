' Open (new, both back ends): a For loop that is never executed (its start 17 above its
' end 2), inside a Do, whose body reads the Do's counter i: with useless-code removal
' the Do never ends (i stays below 4), on TQVM and natively alike. With
' --optimize=no-useless-code, with a body that does not read i, or with no body, the
' program prints "4 17". Perhaps a sibling of for_never_run_in_if_drops_start.bas (a
' never-executed For and useless-code removal). Reduced from seed 7700105.
Option Explicit
Private g As Integer

Public Sub Main()
    Dim v As Integer
    Dim i As Integer
    Dim j As Integer
    v = 17
    i = 0
    Do While (i < 4)
        i = (i + 1)
        For j = v To 2 ' expect-warning(7): For loop will never be executed
            g = i
        Next
    Loop
    Debug.Print CStr(i); " "; CStr(j) ' expect-warning(2): possible use of uninitialized variable "j" ' expect-console: 4 17
End Sub
