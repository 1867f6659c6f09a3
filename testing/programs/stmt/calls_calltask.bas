' vandrel: --no-code
' A task started in TQVM code cannot take a String by value: it would reach the task
' through a temporary of the starting procedure.
Option Explicit

Private Stk(1 To 60) As Byte
Private Stk2(1 To 60) As Byte
Private text As String

Private Sub Tsk(ByVal s As String)
    Debug.Print s
End Sub

Private Sub Named(ByRef s As String) ' a String variable passed ByRef needs no temporary
    Debug.Print s
End Sub

Public Sub Main()
    CallTask Tsk("str"), Stk ' expect-error: the expression provided for parameter 1 cannot be used because it requires temporary stack space ' expect-warning(1): parameter 1 of "Tsk" is actually passed by reference, using parameters passed by value is advised
    text = "x"
    CallTask Named(text), Stk2 ' expect-warning(1): parameter 1 of "Named" is defined as ByRef, using parameters passed by value is advised
End Sub
