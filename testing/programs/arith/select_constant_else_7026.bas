' A Select Case on a typed constant that no Case matches runs its Case Else, as its
' twin on a variable does (a differential tester's program, reduced).
' A generated program (seed 7026): each item prints its value on
' constants (K, folded) and on values computed at run time (V).
Option Explicit

Private Const kW0 As UnsignedLong = 2147483648
Private vW0 As UnsignedLong

' The variables get their values here, out of the compiler's sight.
Private Sub SetUp()
    vW0 = 2147483648
End Sub

Public Sub Main()
    Call SetUp()
    Select Case kW0
    Case Is < 2147483648 ' expect-warning(7): this Case will never be selected
        Debug.Print "K3 case0"
    Case 1 To 2147483646 ' expect-warning(7): this Case will never be selected
        Debug.Print "K3 case1"
    Case 2147483649, 536763683 ' expect-warning(7): this Case will never be selected
        Debug.Print "K3 case2"
    Case Else ' expect-warning(7): this Case will always be selected
        Debug.Print "K3 else"
    End Select
    Select Case vW0
    Case Is < 2147483648
        Debug.Print "V3 case0"
    Case 1 To 2147483646
        Debug.Print "V3 case1"
    Case 2147483649, 536763683 ' expect-warning(10): Case expression value lies within a Case range expression on line 30
        Debug.Print "V3 case2"
    Case Else
        Debug.Print "V3 else"
    End Select
    ' expect-console: K3 else
    ' expect-console: V3 else
End Sub
