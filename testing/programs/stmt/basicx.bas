' vandrel: --no-code
' BasicX: conditions are Boolean only; For loops run on local integral controls with a
' step of 1 or -1, and Next names no variable; Select Case takes integral or Boolean values,
' compares them without Is and needs a case beside Case Else; a task's stack is a module
' Byte array. Option Strict always holds.
Option Language BasicX
Option Explicit
Private g As Integer
Private stack(40) As Byte
Private Sub Worker()
End Sub
Public Sub Main()
    Dim i As Integer, bt As Byte, j As Integer, f As Single, k As Integer, r As Single
    Dim flag As Byte, own(20) As Byte
    CallTask "Worker", own ' expect-error: task stack must be a module level, one dimensional byte array for BasicX
    CallTask "Worker", g ' expect-error: task stack must be a module level, one dimensional byte array for BasicX
    CallTask "Worker", stack
    CallTask "Worker", stack, 30 ' expect-error: specification of task stack size is not supported for BasicX
    If flag Then ' expect-error: conditional requires a Boolean expression
    End If
    For j = 1 To 10 Step 2 ' expect-error: the step expression must evaluate to 1 or -1
    Next
    For j = 1 To 10 Step k ' expect-error: the step expression must be a constant value of 1 or -1
    Next
    For j = 10 To 1 Step -1
    Next j ' expect-error: BasicX does not allow the specification of the control variable on 'Next'
    For bt = 1 To 10
        For bt = 2 To 3 ' expect-error: nested For loops cannot use the same control variable
        Next
    Next
    For f = 1.0 To 2.0 ' expect-error: loop control "f" must be an integral type
    Next
    For g = 1 To 2 ' expect-error: loop control "g" must be a local variable with Option Strict
    Next
    For i = 1 To 3
        i = 2 ' expect-error: cannot assign to a For loop control variable "i" with Option Strict
    Next
    Select Case r ' expect-error: the Select Case expression must be an integral or Boolean type
    Case 1.0
    End Select
    Select Case k ' expect-error: a 'Select Case' statement must have at least one non-default case
    Case Else
    End Select
    Select Case k
    Case Is > 3 ' expect-error: case expression 'Is <op> <expr>' is not available in BasicX
    End Select
    k = i ' expect-error: the For loop control variable "i" can't be used outside the loop with Option Strict
End Sub
