' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' Open (new, native): x = Not CLng(-v), v an UnsignedLong holding 2147483648, is
' 2147483647 and prints so, but natively "x < 2147483647" is True (and a Select Case Is <
' 2147483647 on it is taken): the C text "~(VD_TYPECAST(int32_t, -vv_v))" lets the C
' compiler reason about the comparison as if no value wrapped. On TQVM and folded: False.
' Reduced from seed 7900698 of the item campaign. Cause: the C compiler takes signed
' arithmetic to never wrap and folds the comparison on that ground (built with the C
' option -fwrapv the program prints right, at the same code size); the build script's
' flags are fixed, so the mend is either that option or C text that keeps every signed
' step out of such reasoning.
Option Explicit
Public v As UnsignedLong

Private Sub SetUp()
    v = 2147483648
End Sub

Public Sub Main()
    Dim x As Long
    Call SetUp()
    x = Not CLng(-v)
    Debug.Print CStr(x); " "; CStr(x < 2147483647) ' expect-console: 2147483647 False
End Sub
