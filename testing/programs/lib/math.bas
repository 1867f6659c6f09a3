' vandrel: --target-device=TQ24
' Numeric library functions on values known only at run time, and the same functions
' folded by the compiler.
Option Explicit

Public Sub Main()
    Dim k As Integer, l As Long, s As Single, f As Single, x As Single, z As Single
    k = -7
    l = -100000
    s = 2.25
    f = -2.7
    x = 1.0
    z = 0.0
    Debug.Print CStr(Abs(k)); " "; CStr(Abs(l)) ' expect-console: 7 100000
    Debug.Print CStr(Max(k, 3)); " "; CStr(Min(k, 3)); " "; CStr(Signum(k)) ' expect-console: 3 -7 -1
    Debug.Print CStr(Sqr(s)); " "; CStr(Pow(s, 2.0)) ' expect-console: 1.5 5.0625
    Debug.Print CStr(Fix(f)); " "; CStr(Floor(f)); " "; CStr(Ceiling(f)) ' expect-console: -2.0 -3.0 -2.0
    Debug.Print CStr(FixI(f)); " "; CStr(FixL(f * 1000.0)); " "; CStr(Fraction(f)) ' expect-console: -2 -2700 -0.7
    Debug.Print CStr(Exp(x)); " "; CStr(Log(x)); " "; CStr(Log10(100.0 * x)) ' expect-console: 2.718282 0.0 2.0
    Debug.Print CStr(Sin(z)); " "; CStr(Cos(z)); " "; CStr(Atn(x)); " "; CStr(Tan(z)) ' expect-console: 0.0 1.0 0.7853982 0.0
    Debug.Print CStr(DegToRad(180.0 * x)); " "; CStr(RadToDeg(z)) ' expect-console: 3.141593 0.0
    Debug.Print CStr(Abs(-5)); " "; CStr(Max(2, 9)); " "; CStr(Sqr(16.0)); " "; CStr(Floor(-2.5)) ' expect-console: 5 9 4.0 -3.0
    Debug.Print CStr(Min(-2, 1)); " "; CStr(Max(-2, -3)) ' expect-console: -2 -2
    Debug.Print CStr(Shr(-300, 2)); " "; CStr(Shr(&HFFFFFFF0, 4)); " "; CStr(HiByte(&H1234)) ' expect-console: -75 268435455 0
End Sub
