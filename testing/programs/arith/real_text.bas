' Reals as text: CStr writes the general form with seven significant digits, Fmt a fixed
' number of decimals, folded on constants and computed on variables set at run time.
Option Explicit

Private Const k5 As Single = 5.0
Private Const kBig As Single = 24999982.0
Private Const kMid As Single = 171961.0 / 8.0
Private Const kZero As Single = 0.0
Private Const kSmall As Single = 0.00123
Private Const kNeg As Single = -0.5
Private Const k375 As Single = 3.75
Private Const k46 As Single = 4.6875
Private Const k25 As Single = 2.5
Private Const kM As Single = 1234567.0
Private Const k0625 As Single = 0.0625
Private Const kR As Single = 1234.5678
Private v5 As Single, vBig As Single, vMid As Single, vZero As Single, vSmall As Single
Private vNeg As Single, v375 As Single, v46 As Single, v25 As Single, vM As Single
Private v0625 As Single, vR As Single

Private Sub SetUp()
    v5 = 5.0
    vBig = 24999982.0
    vMid = 171961.0
    vMid = vMid / 8.0
    vZero = 0.0
    vSmall = 0.00123
    vNeg = -0.5
    v375 = 3.75
    v46 = 4.6875
    v25 = 2.5
    vM = 1234567.0
    v0625 = 0.0625
    vR = 1234.5678
End Sub

Public Sub Main()
    Call SetUp()
    Debug.Print CStr(k5); " "; CStr(v5); " "; CStr(kZero); " "; CStr(vZero) ' expect-console: 5.0 5.0 0.0 0.0
    Debug.Print CStr(kBig); " "; CStr(vBig); " "; CStr(kMid); " "; CStr(vMid) ' expect-console: 2.499998E+7 2.499998E+7 21495.13 21495.13
    Debug.Print CStr(kSmall); " "; CStr(vSmall); " "; CStr(kNeg); " "; CStr(vNeg) ' expect-console: 1.23E-3 1.23E-3 -0.5 -0.5
    Debug.Print Fmt(k375, 0); " "; Fmt(v375, 0); " "; Fmt(k375, 3); " "; Fmt(v375, 3) ' expect-console: 4 4 3.750 3.750
    Debug.Print Fmt(k46, 2); " "; Fmt(v46, 2); " "; Fmt(k25, 1); " "; Fmt(v25, 1) ' expect-console: 4.69 4.69 2.5 2.5
    Debug.Print Fmt(kM, 1); " "; Fmt(vM, 1); " "; Fmt(k0625, 2); " "; Fmt(v0625, 2) ' expect-console: 1234567.0 1234567.0 0.06 0.06
    Debug.Print Fmt(kR, 2); " "; Fmt(vR, 2) ' expect-console: 1234.57 1234.57
    Debug.Print k5; " "; v5; " "; kBig; " "; vBig ' expect-console: 5.0 5.0 2.499998E+7 2.499998E+7
End Sub
