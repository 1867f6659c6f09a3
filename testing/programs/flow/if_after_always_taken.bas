' A clause that is always taken (a constant True, a known value) ends the If after its
' body: no later condition is tested (each here divides by zero), and a later clause that
' a GoTo enters still runs from its label.
Option Explicit
Public z As Byte

Public Sub Main()
    Dim k As Byte
    If True Then ' expect-warning(7): conditional expression is always true, subsequent conditionals will never be reached
        Debug.Print "then" ' expect-console: then
    ElseIf (5 \ z) = 1 Then
        Debug.Print "elseif"
    End If
    k = 3
    If k = 3 Then ' expect-warning(7): conditional expression is always true, subsequent conditionals will never be reached
        Debug.Print "known" ' expect-console: known
    ElseIf (7 \ z) = 1 Then
        Debug.Print "never"
    Else
        Debug.Print "else"
    End If
    Debug.Print "end" ' expect-console: end
    Call Jumps()
End Sub

Sub Jumps()
    If True Then ' expect-warning(7): conditional expression is always true, subsequent conditionals will never be reached
        Debug.Print "a" ' expect-console: a
        GoTo inner
    ElseIf (9 \ z) = 1 Then
inner:
        Debug.Print "b" ' expect-console: b
    Else
        Debug.Print "c"
    End If
End Sub
