' vandrel: --no-code
' Calls of what is not a subroutine, and task starts of what cannot be a task.
Option Explicit
Private counter As Integer
Private stack(40) As Byte
Private wide(40) As Integer

Private Function Twice(ByVal n As Integer) As Integer
    Twice = 2 * n
End Function

Private Sub Worker()
    counter = counter + 1
End Sub

Private Sub Takes(ByVal n As Integer)
    counter = n
End Sub

Public Sub Main()
    Call Missing() ' expect-error: reference to undefined subroutine "Missing"
    Call counter() ' expect-error: illegal reference to variable "counter"
    Call Twice(3) ' expect-error: illegal reference to function "Twice"
    CallTask Missing, stack ' expect-error: reference to undefined task "Missing"
    CallTask Twice, stack ' expect-error: CallTask target routine "Twice" must be a user-defined subroutine
    CallTask Worker, nothing ' expect-error: reference to undefined identifier "nothing"
    CallTask Worker, wide ' expect-error: task stack expression must evaluate to an integral value
    CallTask Worker, stack
End Sub
