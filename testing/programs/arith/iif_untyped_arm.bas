' IIf takes its second value's type: a typed second value gives the result its type and
' the third value is converted to it; an untyped second value leaves the result untyped (a
' Long), whatever type the third has, so a Byte beside it is negated and complemented as a
' Long and 1000 is not cut to a Byte. The fold and the code agree.
Option Explicit

Private Const kB As Byte = 3
Private Const kL As Long = 100000
Private Const kC As Boolean = False
Private Const kI As Integer = -300
Private Const kU As UnsignedLong = 4000000000
Private vB As Byte, vL As Long, vC As Boolean, vF As Single, vI As Integer, vU As UnsignedLong
Private r As Integer

Private Sub SetUp()
    vB = 3
    vL = 100000
    vC = False
    vF = 2.5
    vI = -300
    vU = 4000000000
End Sub

Public Sub Main()
    Call SetUp()
    Debug.Print CStr(IIf(kC, 255, kL)); " "; CStr(IIf(vC, 255, vL)); " "; IIf(vC, 255, vL) ' expect-console: 100000 100000 100000
    Debug.Print CStr(-IIf(False, 255, kB)); " "; CStr(-IIf(vC, 255, vB)); " "; CStr(Not IIf(False, 255, kB)); " "; CStr(Not IIf(vC, 255, vB)) ' expect-console: -3 -3 -4 -4
    Debug.Print CStr(-IIf(True, 255, kB)); " "; CStr(-IIf(Not vC, 255, vB)); " "; CStr(-IIf(kC, kB, 255)) ' expect-console: -255 -255 1
    Debug.Print CStr(-IIf(vC, 5, vI)); " "; CStr(IIf(vC, 1.5, vF)); " "; CStr(IIf(vC, -7, 1) \ 2); " "; CStr(IIf(Not vC, -7, 1) \ 2) ' expect-console: 300 2.5 0 -3
    ' A typed second value, and an untyped one beside an UnsignedLong, which it takes as a
    ' Long; Max and Min merge their types.
    Debug.Print CStr(IIf(kC, kL, 255)); " "; CStr(IIf(kC, 255, kU)); " "; CStr(Max(255, kL)); " "; CStr(Min(kL, 255)) ' expect-console: 255 -294967296 100000 255
    Debug.Print CStr(IIf(vC, vL, 255)); " "; CStr(IIf(vC, 255, vU)); " "; CStr(Max(255, vL)); " "; CStr(Min(vL, 255)) ' expect-console: 255 -294967296 100000 255
    r = IIf(Not vC, 1000, vB)
    Debug.Print CStr(IIf(True, 1000, kB)); " "; CStr(IIf(Not vC, 1000, vB)); " "; CStr(r) ' expect-console: 1000 1000 1000
    Debug.Print CStr(-IIf(False, 255, kI)); " "; CStr(-IIf(vC, 255, vI)); " "; CStr(-Max(255, kB)); " "; CStr(-Max(255, vB)) ' expect-console: 300 300 1 1
End Sub
