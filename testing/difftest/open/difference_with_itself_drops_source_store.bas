' Open (new, both back ends): "h = g - g" after "x = G1(3)" and "g = CLng(x)" in a Sub,
' x a local, loses the store into x with useless-code removal: g gets what the frame
' held (TQVM prints "182", native "0"; with --optimize=no-useless-code: "1"). With
' "g * 0" in place of "g - g" it is the same; with x computed without a call (x = k + 1)
' it is right. Perhaps a sibling of sum_with_own_negation_in_loop_crashes.bas (an
' identity that drops an operand releases its references). Reduced from seed 7700452
' of the whole-program campaign (there through a method call of a local object).
Option Explicit
Public g As Long
Public h As Long

Private Function G1(ByVal k As Byte) As Integer
    G1 = 1
End Function

Private Sub P()
    Dim x As Integer
    x = G1(3)
    g = CLng(x)
    h = g - g
End Sub

Public Sub Main()
    Call P()
    Debug.Print CStr(g) ' expect-console: 1
End Sub
