' The absolute value of a signed type's lowest value is that value itself, as the
' negation wraps around: folded alone or inside a larger expression, and computed, on
' both back ends. An untyped one is a Long.
Option Explicit

Private Const kI As Integer = -32768
Private Const kL As Long = -2147483648
Private vI As Integer, vL As Long

Private Sub SetUp()
    vI = -32768
    vL = -2147483648
End Sub

Public Sub Main()
    Call SetUp()
    Debug.Print CStr(Abs(kI)); " "; CStr(Abs(vI)); " "; CStr(Abs(kI) \ 2); " "; CStr(Abs(vI) \ 2); " "; CStr(Abs(kI) + 1); " "; CStr(Abs(vI) + 1) ' expect-console: -32768 -32768 -16384 -16384 -32767 -32767
    Debug.Print CStr(Abs(kL)); " "; CStr(Abs(vL)); " "; CStr(Abs(kL) \ 2); " "; CStr(Abs(vL) \ 2) ' expect-console: -2147483648 -2147483648 -1073741824 -1073741824
    Debug.Print CStr(Abs(kI) < 0); " "; CStr(Abs(vI) < 0); " "; CStr(Abs(vL) < 0); " "; CStr(Abs(vI + 1)) ' expect-console: True True True 32767
    Debug.Print CStr(Abs(-32768)); " "; CStr(Abs(-2147483648)) ' expect-console: 32768 -2147483648
End Sub
