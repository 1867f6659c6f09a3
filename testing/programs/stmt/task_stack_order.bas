' A task's stack need counts the deepest call of its body, whether the procedures it
' calls come before or after it in the module, and through recursion.
Option Explicit

Private Stk1(1 To 12) As Byte
Private Stk2(1 To 12) As Byte
Private Stk3(1 To 12) As Byte
Private total As Integer

Private Sub Early(ByVal a As Integer, ByVal b As Integer)
    total = total + a * b
End Sub

Private Sub TaskBefore()
    Call Early(1, 2)
    Call Early(total, 4)
End Sub

Private Sub TaskAfter()
    Call Late(1, 2, total)
End Sub

Private Sub Late(ByVal a As Integer, ByVal b As Integer, ByVal c As Integer)
    Dim x As Integer
    x = a + b
    Call Early(x, c)
End Sub

Private Sub Recur(ByVal n As Integer)
    If n > 0 Then
        Call Recur(n - 1)
    End If
    Call Early(n, total)
End Sub

Private Sub TaskRecur()
    Call Recur(total)
End Sub

Public Sub Main()
    CallTask TaskBefore, Stk1 ' expect-warning(13): task stack for "TaskBefore" is too small, at least 32 bytes is needed
    CallTask TaskAfter, Stk2 ' expect-warning(13): task stack for "TaskAfter" is too small, at least 44 bytes is needed
    CallTask TaskRecur, Stk3 ' expect-warning(13): task stack for "TaskRecur" is too small, at least 38 bytes is needed
End Sub
