' Open (new, TQVM): after the body of an If whose condition is the constant True, the
' TQVM code goes on into the ElseIf's condition instead of leaving the If: here it
' divides by the zero in z and the run stops with "division by zero" (native: right).
Option Explicit
Public z As Byte

Public Sub Main()
    If True Then ' expect-warning(7): conditional expression is always true, subsequent conditionals will never be reached
        Debug.Print "then" ' expect-console: then
    ElseIf (5 \ z) = 1 Then
        Debug.Print "elseif"
    End If
    Debug.Print "end" ' expect-console: end
End Sub
