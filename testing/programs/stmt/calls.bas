' Call statements: arguments by value and by reference, a String argument, a Sub that
' changes a global; a task start on a stack too small for the task is reported (and not
' run: the interpreter refuses it).
Option Explicit
Private total As Integer
Private small(4) As Byte
Private roomy(80) As Byte

Private Sub AddTo(ByRef target As Integer, ByVal amount As Integer)
    target = target + amount
End Sub

Private Sub Swap(ByRef a As Integer, ByRef b As Integer)
    Dim t As Integer
    t = a
    a = b
    b = t
End Sub

Private Sub Show(ByVal text As String)
    Debug.Print text
End Sub

Private Sub Bump()
    total = total + 1
End Sub

Private Sub Worker()
    Dim local(3) As Integer
    local(1) = 5
    total = local(1)
End Sub

Public Sub Main()
    Dim x As Integer, y As Integer
    x = 1
    y = 2
    Call AddTo(x, 10)
    If x = 11 Then Debug.Print "byref ok" ' expect-console: byref ok
    Call Swap(x, y)
    If x = 2 And y = 11 Then Debug.Print "swap ok" ' expect-console: swap ok
    Call Show("shown") ' expect-console: shown
    total = 0
    Call Bump()
    Call Bump()
    If total = 2 Then Debug.Print "global ok" ' expect-console: global ok
    If total = 99 Then CallTask Worker, small ' expect-warning(13): task stack for "Worker" is too small, at least 28 bytes is needed
    CallTask Worker, roomy
End Sub
