' Bit and Nibble sums, differences, products, quotients, remainders, negations and
' complements keep only their type's bits (a Bit counts modulo 2, a Nibble modulo 16),
' whether the value is known where it is computed (locals set just before) or only when
' the program runs (module variables set in another procedure, parameters, elements at a
' varying index); comparisons, conversions and stores see the kept bits.
Option Explicit

Private gb As Bit, gz As Bit
Private gn As Nibble, gm As Nibble
Private ab(0 To 3) As Bit
Private an(0 To 3) As Nibble
Private k As Integer

Private Sub SetUp()
    gb = 1
    gz = 0
    gn = 15
    gm = 6
    k = 2
    ab(k) = 1
    an(k) = 15
End Sub

Private Sub Unknown(ByVal pb As Bit, ByVal pn As Nibble)
    Dim sb As Bit, sn As Nibble
    Debug.Print CStr(gb - 1); " "; CStr(gz - 1); " "; CStr(gb + 1); " "; CStr(gb + gb); " "; CStr(gb * 1); " "; CStr(gb \ 1); " "; CStr(gb Mod 1) ' expect-console: 0 1 0 0 1 1 0
    Debug.Print CStr(-gb); " "; CStr(Not gb); " "; CStr(0 - gb); " "; CStr(gb + 1 = 0); " "; CStr(gz - 1 > 0) ' expect-console: 1 0 1 True True
    Debug.Print CStr(gn + 1); " "; CStr(gm - 7); " "; CStr(gn * 3); " "; CStr(gm * gm); " "; CStr(gn \ 4); " "; CStr(gn Mod 4) ' expect-console: 0 15 13 4 3 3
    Debug.Print CStr(-gm); " "; CStr(Not gm); " "; CStr(gn + 1 < 1); " "; CStr((gn + 1) \ 2); " "; gn + 2 ' expect-console: 10 9 True 0 1
    Debug.Print CStr(pb - 1); " "; CStr(pb + 1); " "; CStr(pn + 1); " "; CStr(pn * 2) ' expect-console: 0 0 0 14
    Debug.Print CStr(ab(k) + 1); " "; CStr(ab(k) - 1); " "; CStr(an(k) + 1); " "; CStr(an(k) * an(k)) ' expect-console: 0 0 0 1
    sb = gz - 1
    sn = gm - 7
    Debug.Print CStr(CInt(gb + 1)); " "; CStr(sb); " "; CStr(sn); " "; CStr(CByte(gn + 1) + 1) ' expect-console: 0 1 15 1
End Sub

Private Sub Known()
    Dim lb As Bit, lz As Bit, ln As Nibble, lm As Nibble
    Dim la(0 To 3) As Nibble
    lb = 1
    lz = 0
    ln = 15
    lm = 6
    la(1) = 15
    Debug.Print CStr(lb - 1); " "; CStr(lz - 1); " "; CStr(lb + 1); " "; CStr(lb + lb); " "; CStr(lb * 1); " "; CStr(lb \ 1); " "; CStr(lb Mod 1) ' expect-console: 0 1 0 0 1 1 0
    Debug.Print CStr(-lb); " "; CStr(Not lb); " "; CStr(0 - lb); " "; CStr(lb + 1 = 0); " "; CStr(lz - 1 > 0) ' expect-console: 1 0 1 True True
    Debug.Print CStr(ln + 1); " "; CStr(lm - 7); " "; CStr(ln * 3); " "; CStr(lm * lm); " "; CStr(ln \ 4); " "; CStr(ln Mod 4) ' expect-console: 0 15 13 4 3 3
    Debug.Print CStr(-lm); " "; CStr(Not lm); " "; CStr(ln + 1 < 1); " "; CStr((ln + 1) \ 2); " "; ln + 2 ' expect-console: 10 9 True 0 1
    Debug.Print CStr(la(1) + 1); " "; CStr(la(1) * la(1)) ' expect-console: 0 1
    Debug.Print CStr(CInt(lb + 1)); " "; CStr(CByte(ln + 1) + 1) ' expect-console: 0 1
End Sub

Public Sub Main()
    Call SetUp()
    Call Unknown(1, 15)
    Call Known()
End Sub
