' Chains of one operator whose constants are gathered to one side and folded there: each
' rearranged node computes the value of the operands it holds now, and the operands that
' moved keep theirs. The value is set in another procedure, so that the program computes
' with it.
Option Explicit

Private v As Long, w As Long

Private Sub SetUp()
    v = 5
    w = 3
End Sub

Public Sub Main()
    Call SetUp()
    Debug.Print CStr(1 + v + 2 + 3 _
        + v + 4 + v + 6) ' expect-console: 31
    Debug.Print CStr(v - 1 - 2 + v - 3 + 10 - v) ' expect-console: 9
    Debug.Print CStr(2 * v * 3 * v * 1 * 2) ' expect-console: 300
    Debug.Print CStr(v And 255 And 7 And 13) ' expect-console: 5
    Debug.Print CStr(v Or 8 Or 16 Or w) ' expect-console: 31
    Debug.Print CStr((v = 1) Or (v = 2) Or (w = 4) _
        Or (v = 5) Or False) ' expect-console: True
    Debug.Print CStr((v > 1) And (w < 4) And True _
        And (v <> w) And (w = 2)) ' expect-console: False
    Debug.Print CStr(w + 1 + 1 + 1 + w + 1 + 1 + v) ' expect-console: 16
End Sub
