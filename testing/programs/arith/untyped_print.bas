' An untyped integer expression that is computed at run time (a shift, a choice between
' untyped values) is a Long: it prints whole, with its sign, on both back ends, as its
' folded twin on constants does.
Option Explicit

Private Const kB As Byte = 21
Private Const kN As Integer = 10
Private Const kT As Boolean = True
Private vB As Byte, vN As Integer, vT As Boolean

Private Sub SetUp()
    vB = 21
    vN = 10
    vT = True
    ' Any operation on such a value computes and prints as a Long.
    Debug.Print -Shl(3, kB); " "; Shl(3, kB) + 1; " "; Shl(3, kB) \ 2; " "; Max(Shl(3, kB), 1) ' expect-console: -6291456 6291457 3145728 6291456
    Debug.Print -Shl(3, vB); " "; Shl(3, vB) + 1; " "; Shl(3, vB) \ 2; " "; Max(Shl(3, vB), 1) ' expect-console: -6291456 6291457 3145728 6291456
    Debug.Print CStr(Shl(3, kB) > 65536); " "; CStr(Shr(Not 100, kB - 19)); " "; CStr(Shl(-(100), kN)); " "; CStr(Shl((Not 100) And 255, kN)) ' expect-console: True -26 -102400 158720
    Debug.Print CStr(Shl(3, vB) > 65536); " "; CStr(Shr(Not 100, vB - 19)); " "; CStr(Shl(-(100), vN)); " "; CStr(Shl((Not 100) And 255, vN)) ' expect-console: True -26 -102400 158720
End Sub

Public Sub Main()
    Call SetUp()
    Debug.Print CStr(Shl(3, kB)); " "; CStr(Shl(3, vB)); " "; Shl(3, vB) ' expect-console: 6291456 6291456 6291456
    Debug.Print CStr(Shl(Not 100, kN)); " "; CStr(Shl(Not 100, vN)) ' expect-console: -103424 -103424
    Debug.Print CStr(Shl(1, kB + 10)); " "; CStr(Shl(1, vB + 10)) ' expect-console: -2147483648 -2147483648
    Debug.Print CStr(IIf(kT, 100000, 5)); " "; CStr(IIf(vT, 100000, 5)); " "; CStr(IIf(vT, -100000, 5)) ' expect-console: 100000 100000 -100000
    ' Signum and Abs of such a value take it as the Long it is.
    Debug.Print CStr(Signum(Not 100)); " "; CStr(Signum(Shl(-1, vB))); " "; CStr(Abs(Shl(-1, kB))); " "; CStr(Abs(Shl(-1, vB))) ' expect-console: -1 -1 2097152 2097152
    Debug.Print CStr(Abs(IIf(kT, -9, 5))); " "; CStr(Abs(IIf(vT, -9, 5))) ' expect-console: 9 9
End Sub
