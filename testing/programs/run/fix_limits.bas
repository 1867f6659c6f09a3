' FixI limits the integer part of a real to -32767 to 32767, folded on constants and
' computed on variables set at run time.
Option Explicit

Private Const kP As Single = 40000.7
Private Const kN As Single = -70000.5
Private Const kM As Single = -123.9
Private vP As Single, vN As Single, vM As Single

Private Sub SetUp()
    vP = 40000.7
    vN = -70000.5
    vM = -123.9
End Sub

Public Sub Main()
    Call SetUp()
    Debug.Print CStr(FixI(kP)); " "; CStr(FixI(vP)) ' expect-console: 32767 32767
    Debug.Print CStr(FixI(kN)); " "; CStr(FixI(vN)) ' expect-console: -32767 -32767
    Debug.Print CStr(FixI(kM)); " "; CStr(FixI(vM)) ' expect-console: -123 -123
End Sub
