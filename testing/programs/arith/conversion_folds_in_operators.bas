' A conversion of a constant folds to its own type wherever it stands: inside an operator,
' a comparison or an assignment it gives what the same conversion of a variable gives at
' run time (an untyped argument keeps its bits; FixB and FixUI answer a Byte and an
' UnsignedInteger).
Option Explicit

Private Const kF As Single = 15.0
Private Const kQ As UnsignedLong = 100000
Private vF As Single, vL As Long, vR As UnsignedLong

Public Sub Main()
    Dim u As UnsignedLong
    vF = 15.0
    vL = 100000
    Debug.Print CStr(CuInt(3) * Shr(-FixUI(kF), 12)); " "; CStr(CuInt(3) * Shr(-FixUI(vF), 12)) ' expect-console: 45 45
    Debug.Print CStr(CuLng(100000) - CuLng(1)); " "; CStr(CuLng(vL) - CuLng(1)) ' expect-console: 99999 99999
    Debug.Print CStr(CuLng(100000) = kQ); " "; CStr(CuLng(vL) = kQ) ' expect-console: True True
    Debug.Print CStr(CLng(100000) + 0); " "; CStr(CuLng(-1) + 0) ' expect-console: 100000 4294967295
    Debug.Print CStr(CByte(FixB(kF) + 250)); " "; CStr(CByte(FixB(vF) + 250)) ' expect-console: 9 9
    u = CuLng(100000) - CuLng(1)
    vR = CuLng(100000) + 0
    Debug.Print CStr(u); " "; CStr(vR) ' expect-console: 99999 100000
End Sub
