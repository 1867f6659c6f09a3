' vandrel: --target-device=TQ24
' Real constants keep their single-precision value in the code, folded factors too: the
' same lines on both back ends.
Option Explicit

Public Sub Main()
    Dim x As Single, z As Single
    x = 1.0
    z = 0.0
    Debug.Print CStr(DegToRad(180.0 * x)); " "; CStr(RadToDeg(3.141593 * x)) ' expect-console: 3.141593 180.0
    Debug.Print CStr(0.1 * x); " "; CStr(2.718282 * x) ' expect-console: 0.1 2.718282
End Sub
