' vandrel: --optimize=no-constant-folding --optimize=no-constant-propagation
' Calls with constant arguments computed by the device instead of the compiler: the
' values are those the compiler folds them to.
Option Explicit

Public Sub Main()
    Debug.Print CStr(Abs(-5)); " "; CStr(Max(2, 9)); " "; CStr(Min(-2, 1)); " "; CStr(Sqr(16.0)) ' expect-console: 5 9 -2 4.0
    Debug.Print CStr(CByte(2.5)); " "; CStr(CByte(300)); " "; CStr(CInt(-1.5)); " "; CStr(CuInt(-300)) ' expect-console: 2 255 -2 65236
    Debug.Print CStr(HiByte(&H1234)); " "; CStr(MakeWord(&H34, &H12)); " "; CStr(Shr(-300, 2)); " "; CStr(Shr(&HFFFFFFF0, 4)) ' expect-console: 0 4660 -75 268435455
    Debug.Print CStr(Len("abc")); " "; Left("abcdef", 2); " "; Mid("abcdef", 2, 3); " "; UCase("q") ' expect-console: 3 ab bcd Q
    Debug.Print CStr(StrFind("abcabc", "c", 4)); " "; CStr(Asc("abc", 2)) ' expect-console: 6 98
End Sub
