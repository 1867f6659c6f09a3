' A Select Case on a typed constant that no Case matches runs its Case Else, as its
' twin on a variable does (a differential tester's program, reduced).
' A generated program (seed 7012): each item prints its value on
' constants (K, folded) and on values computed at run time (V).
Option Explicit

Private Const kU7 As UnsignedInteger = 65535
Private vU7 As UnsignedInteger

' The variables get their values here, out of the compiler's sight.
Private Sub SetUp()
    vU7 = 65535
End Sub

Public Sub Main()
    Call SetUp()
    Select Case kU7
    Case Is < 17007 ' expect-warning(7): this Case will never be selected
        Debug.Print "K8 case0"
    Case 57070 To 57071 ' expect-warning(7): this Case will never be selected
        Debug.Print "K8 case1"
    Case 57067, 255 ' expect-warning(7): this Case will never be selected
        Debug.Print "K8 case2"
    Case Else ' expect-warning(7): this Case will always be selected
        Debug.Print "K8 else"
    End Select
    Select Case vU7
    Case Is < 17007
        Debug.Print "V8 case0"
    Case 57070 To 57071
        Debug.Print "V8 case1"
    Case 57067, 255
        Debug.Print "V8 case2"
    Case Else
        Debug.Print "V8 else"
    End Select
    ' expect-console: K8 else
    ' expect-console: V8 else
End Sub
