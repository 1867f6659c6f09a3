' A For loop that is never executed, inside the body of an If, keeps the store of its
' start into the control (j is 1 after it) and gets its warning, with useless-code
' removal too. Found by the whole-program generator (seed 7700002).
Option Explicit
Public g As Integer

Public Sub Main()
    Dim j As Integer
    If g = 0 Then
        For j = 1 To 0 ' expect-warning(7): For loop will never be executed
        Next
    End If
    Debug.Print CStr(j) ' expect-warning(2): possible use of uninitialized variable "j" ' expect-console: 1
End Sub
