' A Select Case on a typed constant that no Case matches runs its Case Else, as its
' twin on a variable does (a differential tester's program, reduced).
' A generated program (seed 7006): each item prints its value on
' constants (K, folded) and on values computed at run time (V).
Option Explicit

Private Const kI5 As Integer = 0
Private vI5 As Integer

' The variables get their values here, out of the compiler's sight.
Private Sub SetUp()
    vI5 = 0
End Sub

Public Sub Main()
    Call SetUp()
    Select Case kI5
    Case Is < (-1) ' expect-warning(7): this Case will never be selected
        Debug.Print "K1 case0"
    Case 1 To 2 ' expect-warning(7): this Case will never be selected
        Debug.Print "K1 case1"
    Case (-3), 3 ' expect-warning(7): this Case will never be selected
        Debug.Print "K1 case2"
    Case Else ' expect-warning(7): this Case will always be selected
        Debug.Print "K1 else"
    End Select
    Select Case vI5
    Case Is < (-1)
        Debug.Print "V1 case0"
    Case 1 To 2
        Debug.Print "V1 case1"
    Case (-3), 3
        Debug.Print "V1 case2"
    Case Else
        Debug.Print "V1 else"
    End Select
    ' expect-console: K1 else
    ' expect-console: V1 else
End Sub
