' IIf takes the type of its typed value when the other is untyped, whichever side the
' untyped one stands on: a Long keeps its 32 bits, a Byte is negated and complemented as
' a Byte, and the fold and the code agree.
Option Explicit

Private Const kB As Byte = 3
Private Const kL As Long = 100000
Private Const kC As Boolean = False
Private Const kI As Integer = -300
Private Const kU As UnsignedLong = 4000000000
Private vB As Byte, vL As Long, vC As Boolean, vF As Single, vI As Integer, vU As UnsignedLong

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
    Debug.Print CStr(-IIf(False, 255, kB)); " "; CStr(-IIf(vC, 255, vB)); " "; CStr(Not IIf(False, 255, kB)); " "; CStr(Not IIf(vC, 255, vB)) ' expect-console: 253 253 252 252
    Debug.Print CStr(-IIf(True, 255, kB)); " "; CStr(-IIf(Not vC, 255, vB)); " "; CStr(-IIf(kC, kB, 255)) ' expect-console: 1 1 1
    Debug.Print CStr(-IIf(vC, 5, vI)); " "; CStr(IIf(vC, 1.5, vF)); " "; CStr(IIf(vC, -7, 1) \ 2); " "; CStr(IIf(Not vC, -7, 1) \ 2) ' expect-console: 300 2.5 0 -3
    ' The same with the untyped value on the other side, beside an UnsignedLong, and in Max
    ' and Min, which merge their types so.
    Debug.Print CStr(IIf(kC, kL, 255)); " "; CStr(IIf(kC, 255, kU)); " "; CStr(Max(255, kL)); " "; CStr(Min(kL, 255)) ' expect-console: 255 4000000000 100000 255
    Debug.Print CStr(IIf(vC, vL, 255)); " "; CStr(IIf(vC, 255, vU)); " "; CStr(Max(255, vL)); " "; CStr(Min(vL, 255)) ' expect-console: 255 4000000000 100000 255
    Debug.Print CStr(-IIf(False, 255, kI)); " "; CStr(-IIf(vC, 255, vI)); " "; CStr(-Max(255, kB)); " "; CStr(-Max(255, vB)) ' expect-console: 300 300 1 1
End Sub
