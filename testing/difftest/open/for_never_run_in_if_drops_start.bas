' Open (new, TQVM): a For loop that is never executed, inside the body of an If, loses
' the store of its start into the control in the TQVM build with useless-code removal,
' and its warning "For loop will never be executed" is not given: here j stays 0 and the
' program prints "0" (natively, and with --optimize=no-useless-code: "1", and the
' warning). Inside a Select Case or a Do, or with the If left out, it is right. Reduced
' from seed 7700002 of the whole-program campaign.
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
