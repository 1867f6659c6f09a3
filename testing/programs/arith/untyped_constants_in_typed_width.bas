' An untyped constant beside a typed value takes the value's type, and so the value that
' type gives it: a comparison, an equality, a division and a remainder see the constant
' cut to 8 or 16 bits as the code sees it, also where the constant is an untyped subtree
' (a Long computed, then converted). Constants (K) fold; values (V) are computed at run
' time; both print the same on both back ends.
Option Explicit

Private Const kU As UnsignedInteger = 47215
Private Const kE As UnsignedInteger = 2865
Private Const kI As Integer = -22625
Private Const kD As Integer = 10000
Private Const kM As Integer = -28123
Private Const kB As Byte = 50
Private vU As UnsignedInteger, vE As UnsignedInteger, vI As Integer, vD As Integer
Private vM As Integer, vB As Byte

Private Sub SetUp()
    vU = 47215
    vE = 2865
    vI = -22625
    vD = 10000
    vM = -28123
    vB = 50
End Sub

Public Sub Main()
    Call SetUp()
    ' -720172239 as an UnsignedInteger is 2865; 65536 is 0; 3966685153 as an Integer is -12319
    Debug.Print "K "; CStr((-720172239) <= kU); " "; CStr(65536 <= kU); " "; CStr(kI > 3966685153) ' expect-console: K True True False
    Debug.Print "V "; CStr((-720172239) <= vU); " "; CStr(65536 <= vU); " "; CStr(vI > 3966685153) ' expect-console: V True True False
    ' -1189955590 as an Integer is -18438; -670776154 is -15194
    Debug.Print "K "; CStr((-1189955590) > kI); " "; CStr((-670776154) <= kI) ' expect-console: K True False
    Debug.Print "V "; CStr((-1189955590) > vI); " "; CStr((-670776154) <= vI) ' expect-console: V True False
    ' equal in 16 bits; 300 as a Byte is 44
    Debug.Print "K "; CStr((-720172239) = kE); " "; CStr(300 > kB) ' expect-console: K True False
    Debug.Print "V "; CStr((-720172239) = vE); " "; CStr(300 > vB) ' expect-console: V True False
    ' 70000 as an Integer is 4464; the subtree is 86532664 as a Long, 25144 as an Integer
    Debug.Print "K "; CStr(kD \ 70000); " "; CStr(kM Mod (-((-2030134236) Mod 3323166510))) ' expect-console: K 2 -2979
    Debug.Print "V "; CStr(vD \ 70000); " "; CStr(vM Mod (-((-2030134236) Mod 3323166510))) ' expect-console: V 2 -2979
End Sub
