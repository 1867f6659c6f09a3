' Open (new, both back ends): Abs of an untyped IIf whose condition is a variable computes
' in the UnsignedLong beside it, where an untyped subtree computes as a Long: with vC True,
' Abs(IIf(vC, -65536, -15)) is 65536, and vW Mod 65536 is 46117. The fold prints 46117; the
' code of both back ends takes -65536 as 4294901760 and prints vW itself. Reduced from seed
' 8821686 of the item campaign.
Option Explicit

Private Const kC As Boolean = True
Private Const kW As UnsignedLong = 3880891429
Private vC As Boolean
Private vW As UnsignedLong

Private Sub SetUp()
    vC = True
    vW = 3880891429
End Sub

Public Sub Main()
    Call SetUp()
    Debug.Print "K "; CStr(kW Mod Abs(IIf(kC, (-65536), (-15)))) ' expect-console: K 46117
    Debug.Print "V "; CStr(vW Mod Abs(IIf(vC, (-65536), (-15)))) ' expect-console: V 46117
End Sub
