' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' Pin timing against the simulated device's square wave on pin 14 (port B bit 0, timer 1's
' capture pin): 100 us high, 300 us low. Widths count pulse units of half a microsecond;
' they are printed to the nearest ten units, as polling the pin may be a few units late.
Option Explicit

Private widths(1 To 4) As UnsignedInteger

Private Function Tens(ByVal w As UnsignedInteger) As UnsignedInteger
    Tens = (w + 5) \ 10
End Function

Public Sub Main()
    Dim high As Integer, low As Integer, n As Long, s As Single
    high = PulseIn(14, 1)
    low = PulseIn(14, 0)
    Debug.Print CStr(Tens(CuInt(high))); " "; CStr(Tens(CuInt(low))) ' expect-console: 20 60
    Call PulseIn(14, 1, s)
    Debug.Print CStr(CInt(s * 1.0E5)) ' expect-console: 10

    ' Two changes every 400 us: 100 in 20 ms, give or take the one under way.
    n = CountTransitions(14, 0.02)
    Debug.Print CStr(n >= 99 And n <= 101) ' expect-console: True

    ' From a rising edge: high, low, high, low.
    Call InputCapture(widths, 4, 1)
    Debug.Print CStr(Tens(widths(1))); " "; CStr(Tens(widths(2))); " "; CStr(Tens(widths(3))); " "; CStr(Tens(widths(4))) ' expect-console: 20 60 20 60

    ' A pin nothing drives: no pulse comes, and it is not at the level asked.
    Debug.Print CStr(PulseIn(15, 1)); " "; CStr(RCTime(15, 1)) ' expect-console: 0 0

    ' A train sent on timer 1's compare pin (15) ends at the level its last edge leaves:
    ' three widths from high end low, the train sent twice ends high, and a train sent no
    ' times leaves the pin at its first level.
    Call OutputCapture(widths, 3, 1)
    Debug.Print CStr(GetPin(15)); " ";
    Call OutputCaptureEx(15, widths, 3, 1, 2)
    Debug.Print CStr(GetPin(15)); " ";
    Call OutputCaptureEx(15, widths, 3, 0, 0)
    Debug.Print CStr(GetPin(15)) ' expect-console: 0 1 0

    ' A pulse sent leaves the pin at the other level; bits shifted out leave the data pin
    ' at the last one, which pin 11 reads through the simulated device's wire from pin 12.
    Call PulseOut(16, 100, 1)
    Debug.Print CStr(GetPin(16)) ' expect-console: 0
    Call ShiftOut(17, 18, 8, &H81)
    Debug.Print CStr(GetPin(17)); CStr(GetPin(18)) ' expect-console: 10
    Call ShiftOutEx(12, 18, 1, &H0001, 1, 5)
    Debug.Print CStr(ShiftInEx(11, 18, 3, 1)); " "; CStr(ShiftInEx(11, 18, 2, 0, 5)) ' expect-console: 7 49152
    Call ShiftOut(12, 18, 8, &H80)
    Debug.Print CStr(ShiftIn(11, 18, 8)) ' expect-console: 0
End Sub
