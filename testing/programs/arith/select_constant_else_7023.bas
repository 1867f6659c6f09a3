' A Select Case on a typed constant that no Case matches runs its Case Else, as its
' twin on a variable does (a differential tester's program, reduced).
' A generated program (seed 7023): each item prints its value on
' constants (K, folded) and on values computed at run time (V).
Option Explicit

Private Const kL2 As Long = 0
Private vL2 As Long

' The variables get their values here, out of the compiler's sight.
Private Sub SetUp()
    vL2 = 0
End Sub

Public Sub Main()
    Call SetUp()
    Select Case kL2
    Case Is < (-1) ' expect-warning(7): this Case will never be selected
        Debug.Print "K5 case0"
    Case 2 To 2 ' expect-warning(7): this Case will never be selected
        Debug.Print "K5 case1"
    Case 2, 1 ' expect-warning(7): this Case will never be selected
        Debug.Print "K5 case2"
    Case Else ' expect-warning(7): this Case will always be selected
        Debug.Print "K5 else"
    End Select
    Select Case vL2
    Case Is < (-1)
        Debug.Print "V5 case0"
    Case 2 To 2
        Debug.Print "V5 case1"
    Case 2, 1 ' expect-warning(10): Case expression value lies within a Case range expression on line 30
        Debug.Print "V5 case2"
    Case Else
        Debug.Print "V5 else"
    End Select
    ' expect-console: K5 else
    ' expect-console: V5 else
End Sub
