' A division or a remainder is computed in its operands' type, never in a narrower type
' that the context wants: the quotient is then converted. An untyped divisor takes the
' type of the typed operand.
Option Explicit

Private Const kI As Integer = 300
Private Const kL As Long = 70000
Private Const kU As UnsignedInteger = 65535
Private vI As Integer, vL As Long, vU As UnsignedInteger, vT As Boolean

Private Sub SetUp()
    vI = 300
    vL = 70000
    vU = 65535
    vT = True
End Sub

Public Sub Main()
    Call SetUp()
    ' 300 \ -256 is -1, whose low byte is 255; 300 Mod -256 is 44.
    Debug.Print CStr(LoByte(kI \ (Not 255))); " "; CStr(LoByte(vI \ (Not 255))); " "; CStr(LoByte(vI Mod (Not 255))) ' expect-console: 255 255 44
    Debug.Print CStr(CByte(vI \ (Not 255) + 2)); " "; CStr(LoByte(IIf(vT, vI \ (Not 255), 0))) ' expect-console: 1 255
    Debug.Print CStr(LoByte(kL \ 256)); " "; CStr(LoByte(vL \ 256)); " "; CStr(LoByte(vL Mod 300)) ' expect-console: 17 17 100
    Debug.Print CStr(kU \ -2); " "; CStr(vU \ -2); " "; CStr(vU Mod -2); " "; CStr(vI \ -7) ' expect-console: 1 1 1 -42
    ' Between untyped numbers, the division is a Long's: 1000 \ -256 is -3.
    Debug.Print CStr(LoByte(1000 \ (Not 255))); " "; CStr(LoByte(1000 Mod (Not 255))) ' expect-console: 253 232
End Sub
