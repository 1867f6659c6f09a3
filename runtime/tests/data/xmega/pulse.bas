' Every pin timing routine: pulses measured and sent, a pin's time to change, transitions
' counted, bits shifted through a data and a clock pin, two tones, trains of pulses captured
' and sent (on the default pins and on pins of the program's choice), serial bytes on pins
' (the inline forms name the port by letter) and the 1-Wire bus.
Option Explicit

Private widths(1 To 4) As UnsignedInteger
Private rom(1 To 8) As Byte

Public Sub Main()
    Dim s As Single, n As Long, b As Byte, u As UnsignedInteger
    Debug.Print CStr(PulseIn(D.0, 1)); " "; CStr(RCTime(D.1, 0))
    Call PulseIn(D.0, 0, s)
    Call PulseOut(D.2, 100, 1)
    n = CountTransitions(D.0, 0.02)

    Call ShiftOut(E.0, E.1, 8, &H81)
    Call ShiftOutEx(E.0, E.1, 12, &H0ABC, 1, 5)
    b = ShiftIn(E.2, E.1, 8)
    u = ShiftInEx(E.2, E.1, 12, 1, 5)
    Call FreqOut(D.3, 440, 880, 0.1)

    Call InputCapture(widths, 4, 1)
    Call InputCaptureEx(D.4, widths, 4, 0, 1000)
    Call OutputCapture(widths, 4, 1)
    Call OutputCaptureEx(D.5, widths, 4, 0, 2)

    Call SerialOut(&H55, D.6, 9600)
    b = SerialIn(D.7, 9600)
    b = SerialGetByte(&H668, &H80, 9600, 8, 5)
    Call OnPin(D.5, b)

    Debug.Print CStr(Reset1Wire(C.3))
    Call Put1WireByte(C.3, &H33)
    Call Put1Wire(C.3, 1)
    b = Get1Wire(C.3)
    b = Get1WireByte(C.3)
    Call Get1WireData(C.3, rom, 8)
    Call Put1WireData(C.3, rom, 8)
    Debug.Print CStr(n); " "; CStr(b); " "; CStr(u); " "; CStr(s)
End Sub

' The forms for a pin known only as the program runs.
Private Sub OnPin(ByVal pin As Byte, ByVal b As Byte)
    Call SerialOut(b, pin, 9600)
    Call SerialOut("text", pin, 9600)
    b = SerialIn(pin, 4800)
    Call InputCaptureEx(pin, widths, 4, 1)
    Call OutputCaptureEx(pin, widths, 4, 1)
End Sub
