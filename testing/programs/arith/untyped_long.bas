' An integer written without a type computes as a Long when it takes part in an
' operation with no typed operand: its sign counts in a division, a remainder, a
' comparison and a shift to the right, and the value of the operation is a Long. Only a
' literal keeps the value written, so that one above the largest Long divides unsigned.
' Constants (K) and values the program computes (V) print the same on both back ends.
Option Explicit

#define kN -7
#define kQ (-7 \ 2)

Private Const kB As Byte = 2
Private Const kL As Long = 47
Private vB As Byte, vL As Long, vU As UnsignedLong

Private Sub SetUp()
    vB = 2
    vL = 47
    vU = 7
End Sub

Public Sub Main()
    Call SetUp()
    ' A negative untyped integer divides with its sign.
    Debug.Print CStr(-7 \ 2); " "; CStr(-7 Mod 2); " "; CStr((Not 100) \ 2); " "; CStr(-101 Mod 7) ' expect-console: -3 -1 -50 -3
    Debug.Print CStr(Not 100 \ 2); " "; CStr(-(-7 \ 2)); " "; CStr(Abs(-7 \ 2)); " "; CStr(Abs(Not 100)) ' expect-console: -51 3 3 101
    Debug.Print CStr(-1 < 2); " "; CStr((Not 0) < 2); " "; CStr(-7 \ 2 < 0); " "; CStr(Max(-7 \ 2, -5)); " "; CStr(Min(Not 100, 2)) ' expect-console: True True True -3 -101
    ' The quotient keeps its sign where a typed operand takes it.
    Debug.Print CStr(kB + (-7 \ 2)); " "; CStr(vB + (-7 \ 2)); " "; CStr(vU + (-7 \ 2)); " "; CStr(vU + (-7 Mod 2)) ' expect-console: 255 255 4 6
    ' A shift to the right of a negative untyped value keeps its sign.
    Debug.Print CStr(Shr(Not 100, kB)); " "; CStr(Shr(Not 100, vB)); " "; CStr(Shr(-64, kB)); " "; CStr(Shr(-64, vB)) ' expect-console: -26 -26 -16 -16
    ' An untyped operand of a Long computes as the Long, in C too: -272, not 752.
    Debug.Print CStr(Shr(Shr(9, 24) Xor Shl(kL, 26), 22)); " "; CStr(Shr(Shr(9, 24) Xor Shl(vL, 26), 22)) ' expect-console: -272 -272
    Debug.Print CStr(Shr(Shr(3000000000, 24) Xor Shl(kL, 26), 22)); " "; CStr(Shr(Shr(3000000000, 24) Xor Shl(vL, 26), 22)) ' expect-console: -272 -272
    ' A literal above the largest Long stays unsigned; an operation on it gives a Long.
    Debug.Print CStr(3000000000); " "; CStr(3000000000 \ 2); " "; CStr(3000000000 > 5); " "; CStr(3000000000 + 1); " "; CStr(-3000000000) ' expect-console: 3000000000 1500000000 True -1294967295 1294967296
    ' A named untyped constant computes as the number it names.
    Debug.Print CStr(kN \ 2); " "; CStr(kN Mod 2); " "; CStr(kQ); " "; CStr(Shr(kN, 1)); " "; CStr(kN < 2) ' expect-console: -3 -1 -3 -4 True
End Sub
