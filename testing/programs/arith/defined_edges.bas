' Operations whose C forms are undefined compute what the TQVM code computes, folded on
' constants and computed on variables: the lowest Integer or Long divided by -1 is
' itself (remainder 0), a shift by the width or more shifts every bit out (a negative
' value to the right leaves -1), the count taken as a Byte. x / x, x - x and 0 * x are
' not 1 or 0 for an infinite real, and 1 \ (a \ b) is not b \ a.
Option Explicit

Private Const kI As Integer = -32768
Private Const kL As Long = -2147483648
Private Const kW As UnsignedLong = &HFFFFFFFF
Private Const kM As Integer = -1
Private Const kLM As Long = -1
Private vI As Integer, vL As Long, vW As UnsignedLong, vM As Integer, vLM As Long
Private vN As Byte, vC As Integer, vF As Single, vA As Integer, vB As Integer, vR As Integer

Private Sub SetUp()
    vI = -32768
    vL = -2147483648
    vW = &HFFFFFFFF
    vM = -1
    vLM = -1
    vN = 40
    vC = 272
    vF = 1.0E+38
    vA = 3
    vB = 2
End Sub

Public Sub Main()
    Call SetUp()
    Debug.Print CStr(kI \ kM); " "; CStr(kI Mod kM); " "; CStr(kL \ kLM); " "; CStr(kL Mod kLM) ' expect-console: -32768 0 -2147483648 0
    Debug.Print CStr(vI \ vM); " "; CStr(vI Mod vM); " "; CStr(vL \ vLM); " "; CStr(vL Mod vLM) ' expect-console: -32768 0 -2147483648 0
    Debug.Print CStr(Shl(kI, 40)); " "; CStr(Shr(kI, 40)); " "; CStr(Shl(kL, 40)); " "; CStr(Shr(kL, 40)); " "; CStr(Shr(kW, 40)) ' expect-console: 0 -1 0 -1 0
    Debug.Print CStr(Shl(vI, vN)); " "; CStr(Shr(vI, vN)); " "; CStr(Shl(vL, vN)); " "; CStr(Shr(vL, vN)); " "; CStr(Shr(vW, vN)) ' expect-console: 0 -1 0 -1 0
    Debug.Print CStr(Shl(kW, 16)); " "; CStr(Shr(kI, 16)); " "; CStr(Shr(kL, 16)); " "; CStr(Shl(kW, 272)) ' expect-console: 4294901760 -1 -32768 4294901760
    vN = 16
    Debug.Print CStr(Shl(vW, vN)); " "; CStr(Shr(vI, vN)); " "; CStr(Shr(vL, vN)); " "; CStr(Shl(vW, vC)) ' expect-console: 4294901760 -1 -32768 4294901760
    vF = vF * 10.0
    Debug.Print CStr(vF / vF); " "; CStr(vF - vF); " "; CStr(0.0 * vF) ' expect-console: *.* *.* *.*
    vR = 1 \ (vA \ vB)
    Debug.Print CStr(vR) ' expect-console: 1
End Sub
