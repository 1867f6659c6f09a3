' An untyped subtree computes as a Long, and then takes the type of the typed value beside
' it, whatever routine or operator encloses it: Abs, Signum, Max and Min of an untyped
' IIf, its negation and its complement, with a remainder, a quotient, a product and a
' comparison around them, each assigned to a variable of the typed value's type. With c
' True, Abs(IIf(c, -65536, -15)) is 65536, not 4294901760; Max(IIf(c, -5, 3), 2) is 2.
' The values are held in parameters of every integral type, and then in a module
' variable, an array element, a structure member and a ByVal parameter.
Option Explicit

Structure Held
    Dim x As UnsignedLong
    Dim c As Boolean
End Structure

Private vUL As UnsignedLong, vL As Long, vUI As UnsignedInteger, vI As Integer, vB As Byte
Private vC As Boolean, vN As Byte
Private aUL(0 To 1) As UnsignedLong, aC(0 To 1) As Boolean
Private sH As Held

Private Sub SetUp()
    vUL = 3880891429
    vL = -1234567891
    vUI = 47215
    vI = -22625
    vB = 200
    vC = True
    vN = 1
    aUL(1) = vUL
    aC(1) = True
    sH.x = vUL
    sH.c = True
End Sub

Private Sub OfUnsignedLong(ByRef x As UnsignedLong, ByVal c As Boolean)
    Dim r0 As UnsignedLong, r1 As UnsignedLong, r2 As UnsignedLong, r3 As UnsignedLong, b0 As Boolean, b1 As Boolean, b2 As Boolean
    r0 = x Mod Abs(IIf(c, (-65536), (-15)))
    r1 = x \ Abs(IIf(c, (-65536), (-15)))
    r2 = Abs(IIf(c, (-65536), (-15)))
    r3 = x * Signum(IIf(c, (-5), 5))
    Debug.Print "UL "; CStr(r0); " "; CStr(r1); " "; CStr(r2); " "; CStr(r3) ' expect-console: UL 46117 59217 65536 414075867
    r0 = x Mod Max(IIf(c, (-5), 3), 2)
    r1 = x \ Min(IIf(c, 5, (-3)), 9)
    r2 = x Mod -IIf(c, (-65536), (-15))
    r3 = x Mod (Not IIf(c, (-65536), (-15)))
    Debug.Print "UL "; CStr(r0); " "; CStr(r1); " "; CStr(r2); " "; CStr(r3) ' expect-console: UL 1 776178285 46117 39799
    b0 = Abs(IIf(c, (-2), (-15))) < x
    b1 = x > Abs(IIf(c, (-2), (-15)))
    b2 = Max(IIf(c, (-5), 3), 2) = x Mod 3
    Debug.Print "UL "; CStr(b0); " "; CStr(b1); " "; CStr(b2) ' expect-console: UL True True False
End Sub

Private Sub OfLong(ByRef x As Long, ByVal c As Boolean)
    Dim r0 As Long, r1 As Long, r2 As Long, r3 As Long, b0 As Boolean, b1 As Boolean, b2 As Boolean
    r0 = x Mod Abs(IIf(c, (-65536), (-15)))
    r1 = x \ Abs(IIf(c, (-65536), (-15)))
    r2 = Abs(IIf(c, (-65536), (-15)))
    r3 = x * Signum(IIf(c, (-5), 5))
    Debug.Print "L "; CStr(r0); " "; CStr(r1); " "; CStr(r2); " "; CStr(r3) ' expect-console: L -723 -18838 65536 1234567891
    r0 = x Mod Max(IIf(c, (-5), 3), 2)
    r1 = x \ Min(IIf(c, 5, (-3)), 9)
    r2 = x Mod -IIf(c, (-65536), (-15))
    r3 = x Mod (Not IIf(c, (-65536), (-15)))
    Debug.Print "L "; CStr(r0); " "; CStr(r1); " "; CStr(r2); " "; CStr(r3) ' expect-console: L -1 -246913578 -723 -19561
    b0 = Abs(IIf(c, (-2), (-15))) < x
    b1 = x > Abs(IIf(c, (-2), (-15)))
    b2 = Max(IIf(c, (-5), 3), 2) = x Mod 3
    Debug.Print "L "; CStr(b0); " "; CStr(b1); " "; CStr(b2) ' expect-console: L False False False
End Sub

Private Sub OfUnsignedInteger(ByRef x As UnsignedInteger, ByVal c As Boolean)
    Dim r0 As UnsignedInteger, r1 As UnsignedInteger, r2 As UnsignedInteger, r3 As UnsignedInteger, b0 As Boolean, b1 As Boolean, b2 As Boolean
    r0 = x Mod Abs(IIf(c, (-300), (-7)))
    r1 = x \ Abs(IIf(c, (-300), (-7)))
    r2 = Abs(IIf(c, (-300), (-7)))
    r3 = x * Signum(IIf(c, (-5), 5))
    Debug.Print "UI "; CStr(r0); " "; CStr(r1); " "; CStr(r2); " "; CStr(r3) ' expect-console: UI 115 157 300 18321
    r0 = x Mod Max(IIf(c, (-5), 3), 2)
    r1 = x \ Min(IIf(c, 5, (-3)), 9)
    r2 = x Mod -IIf(c, (-300), (-7))
    r3 = x Mod (Not IIf(c, (-300), (-7)))
    Debug.Print "UI "; CStr(r0); " "; CStr(r1); " "; CStr(r2); " "; CStr(r3) ' expect-console: UI 1 9443 115 272
    b0 = Abs(IIf(c, (-2), (-15))) < x
    b1 = x > Abs(IIf(c, (-2), (-15)))
    b2 = Max(IIf(c, (-5), 3), 2) = x Mod 3
    Debug.Print "UI "; CStr(b0); " "; CStr(b1); " "; CStr(b2) ' expect-console: UI True True False
End Sub

Private Sub OfInteger(ByRef x As Integer, ByVal c As Boolean)
    Dim r0 As Integer, r1 As Integer, r2 As Integer, r3 As Integer, b0 As Boolean, b1 As Boolean, b2 As Boolean
    r0 = x Mod Abs(IIf(c, (-300), (-7)))
    r1 = x \ Abs(IIf(c, (-300), (-7)))
    r2 = Abs(IIf(c, (-300), (-7)))
    r3 = x * Signum(IIf(c, (-5), 5))
    Debug.Print "I "; CStr(r0); " "; CStr(r1); " "; CStr(r2); " "; CStr(r3) ' expect-console: I -125 -75 300 22625
    r0 = x Mod Max(IIf(c, (-5), 3), 2)
    r1 = x \ Min(IIf(c, 5, (-3)), 9)
    r2 = x Mod -IIf(c, (-300), (-7))
    r3 = x Mod (Not IIf(c, (-300), (-7)))
    Debug.Print "I "; CStr(r0); " "; CStr(r1); " "; CStr(r2); " "; CStr(r3) ' expect-console: I -1 -4525 -125 -200
    b0 = Abs(IIf(c, (-2), (-15))) < x
    b1 = x > Abs(IIf(c, (-2), (-15)))
    b2 = Max(IIf(c, (-5), 3), 2) = x Mod 3
    Debug.Print "I "; CStr(b0); " "; CStr(b1); " "; CStr(b2) ' expect-console: I False False False
End Sub

Private Sub OfByte(ByRef x As Byte, ByVal c As Boolean)
    Dim r0 As Byte, r1 As Byte, r2 As Byte, r3 As Byte, b0 As Boolean, b1 As Boolean, b2 As Boolean
    r0 = x Mod Abs(IIf(c, (-7), (-3)))
    r1 = x \ Abs(IIf(c, (-7), (-3)))
    r2 = Abs(IIf(c, (-7), (-3)))
    r3 = x * Signum(IIf(c, (-5), 5))
    Debug.Print "B "; CStr(r0); " "; CStr(r1); " "; CStr(r2); " "; CStr(r3) ' expect-console: B 4 28 7 56
    r0 = x Mod Max(IIf(c, (-5), 3), 2)
    r1 = x \ Min(IIf(c, 5, (-3)), 9)
    r2 = x Mod -IIf(c, (-7), (-3))
    r3 = x Mod (Not IIf(c, (-7), (-3)))
    Debug.Print "B "; CStr(r0); " "; CStr(r1); " "; CStr(r2); " "; CStr(r3) ' expect-console: B 0 40 4 2
    b0 = Abs(IIf(c, (-2), (-15))) < x
    b1 = x > Abs(IIf(c, (-2), (-15)))
    b2 = Max(IIf(c, (-5), 3), 2) = x Mod 3
    Debug.Print "B "; CStr(b0); " "; CStr(b1); " "; CStr(b2) ' expect-console: B True True True
End Sub

Private Function ByValue(ByVal x As UnsignedLong, ByVal c As Boolean) As UnsignedLong
    ByValue = x Mod Abs(IIf(c, (-65536), (-15)))
End Function

Public Sub Main()
    Dim r0 As UnsignedLong, r1 As UnsignedLong, r2 As UnsignedLong
    Call SetUp()
    Call OfUnsignedLong(vUL, vC)
    Call OfLong(vL, vC)
    Call OfUnsignedInteger(vUI, vC)
    Call OfInteger(vI, vC)
    Call OfByte(vB, vC)
    r0 = vUL Mod Abs(IIf(vC, (-65536), (-15)))
    r1 = aUL(vN) Mod Abs(IIf(aC(vN), (-65536), (-15)))
    r2 = sH.x Mod Abs(IIf(sH.c, (-65536), (-15)))
    Debug.Print "held "; CStr(r0); " "; CStr(r1); " "; CStr(r2); " "; CStr(ByValue(vUL, vC)) ' expect-console: held 46117 46117 46117 46117
End Sub
