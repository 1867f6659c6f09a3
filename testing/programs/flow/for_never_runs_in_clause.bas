' A For that never runs still stores its start into the control, also as the only
' statement of an If clause or of a Case (the TQVM code kept the clause's test only).
Option Explicit
Public g3 As Integer

Public Sub Main()
    Dim i30 As Integer
    Dim j As Integer
    If (g3 <> 4) Then
        For i30 = 2 To 0 Step 1 ' expect-warning(7): For loop will never be executed
        Next
    End If
    Debug.Print CStr(i30) ' expect-warning(2): possible use of uninitialized variable "i30" ' expect-console: 2
    Select Case g3
    Case 0
        For j = 7 To 1 ' expect-warning(7): For loop will never be executed
        Next
    End Select
    Debug.Print CStr(j) ' expect-warning(2): possible use of uninitialized variable "j" ' expect-console: 7
End Sub
