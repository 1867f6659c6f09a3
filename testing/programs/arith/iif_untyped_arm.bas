' IIf takes the type of its typed value when the other is untyped, whichever side the
' untyped one stands on: a Long keeps its 32 bits, a Byte is negated and complemented as
' a Byte, and the fold and the code agree.
Option Explicit

Private Const kB As Byte = 3
Private Const kL As Long = 100000
Private Const kC As Boolean = False
Private vB As Byte, vL As Long, vC As Boolean, vF As Single, vI As Integer

Private Sub SetUp()
    vB = 3
    vL = 100000
    vC = False
    vF = 2.5
    vI = -300
End Sub

Public Sub Main()
    Call SetUp()
    Debug.Print CStr(IIf(kC, 255, kL)); " "; CStr(IIf(vC, 255, vL)); " "; IIf(vC, 255, vL) ' expect-console: 100000 100000 100000
    Debug.Print CStr(-IIf(False, 255, kB)); " "; CStr(-IIf(vC, 255, vB)); " "; CStr(Not IIf(False, 255, kB)); " "; CStr(Not IIf(vC, 255, vB)) ' expect-console: 253 253 252 252
    Debug.Print CStr(-IIf(True, 255, kB)); " "; CStr(-IIf(Not vC, 255, vB)); " "; CStr(-IIf(kC, kB, 255)) ' expect-console: 1 1 1
    Debug.Print CStr(-IIf(vC, 5, vI)); " "; CStr(IIf(vC, 1.5, vF)); " "; CStr(IIf(vC, -7, 1) \ 2); " "; CStr(IIf(Not vC, -7, 1) \ 2) ' expect-console: 300 2.5 0 -3
End Sub
