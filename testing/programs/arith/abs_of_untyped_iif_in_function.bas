' Abs of an untyped IIf computes as a Long wherever its operands are held: with p1 True,
' Abs(IIf(p1, -65536, -15)) is 65536 and p0 Mod 65536 is 46117, folded (K), of module
' variables (V) and in a Function of ByRef parameters (F), whose result it is assigned to.
' Reduced from seed 8821686 of the item campaign.
Option Explicit

Private Const kC As Boolean = True
Private Const kW As UnsignedLong = 3880891429
Private vC As Boolean
Private vW As UnsignedLong

Private Sub SetUp()
    vC = True
    vW = 3880891429
End Sub

Private Function F(ByRef p0 As UnsignedLong, ByRef p1 As Boolean) As UnsignedLong
    F = p0 Mod Abs(IIf(p1, (-65536), (-15)))
End Function

Public Sub Main()
    Call SetUp()
    Debug.Print "K "; CStr(kW Mod Abs(IIf(kC, (-65536), (-15)))) ' expect-console: K 46117
    Debug.Print "V "; CStr(vW Mod Abs(IIf(vC, (-65536), (-15)))) ' expect-console: V 46117
    Debug.Print "F "; CStr(F(vW, vC)) ' expect-console: F 46117
End Sub
