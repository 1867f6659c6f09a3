' Open (new, TQVM): a comparison that the operand's type decides (a Long is never below
' its least value) is folded on TQVM together with its operand, although the operand
' calls a Function that changes a module variable: the call is gone and 0 is printed
' (native keeps the calls and prints 2, but its build warns '"F", not all paths set the
' return value' at End Function, which it does not without the two comparisons).
Option Explicit
Public g As Integer

Private Function F() As Long
    g = g + 1
    F = 16
End Function

Public Sub Main()
    If F() < (-2147483648) Then
        Debug.Print "never"
    End If
    If F() >= (-2147483648) Then
        Debug.Print "always" ' expect-console: always
    End If
    Debug.Print CStr(g) ' expect-console: 2
End Sub
