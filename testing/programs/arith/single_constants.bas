' Single constants are Singles: operations on them fold in single precision, as the code
' computes them on variables set at run time.
Option Explicit

Private Const kA As Single = -30233.0
Private Const kB As Single = 3.141593
Private Const kL As Long = 16777217
Private vA As Single, vB As Single, vL As Long

Private Sub SetUp()
    vA = -30233.0
    vB = 3.141593
    vL = 16777217
End Sub

Public Sub Main()
    Call SetUp()
    Debug.Print CStr(kA Mod kB); " "; CStr(vA Mod vB) ' expect-console: -1.450759 -1.450759
    Debug.Print CStr(CSng(kL)); " "; CStr(CSng(vL)) ' expect-console: 1.677722E+7 1.677722E+7
    Debug.Print CStr(CLng(CSng(kL))); " "; CStr(CLng(CSng(vL))) ' expect-console: 16777216 16777216
    Debug.Print CStr(kA * kB); " "; CStr(vA * vB) ' expect-console: -94979.78 -94979.78
End Sub
