' vandrel: --target-device=TQ24
' Constant pins, channels, interrupt numbers and pin modes are checked against the
' device while the calls are generated; the program still compiles.
Option Explicit
Option ComChannels 0
Dim buf(1 To 20) As Byte

Public Sub Main()
    Dim i As Integer
    Call PutPin(5, 11) ' expect-warning(3): parameter 2 of PutPin, pin mode value is invalid
    Call PutPin(5, 7) ' expect-warning(3): parameter 2 of PutPin, pin mode value is invalid for target device "TQ24"
    Call PutPin(5, 9) ' expect-warning(3): parameter 2 of PutPin, pin mode value is invalid for target device "TQ24"
    Call PutPin(5, 1)
    Call PutPin(200, 1) ' expect-warning(3): parameter 1 of PutPin, pin 200 (&Hc8) is not a valid I/O pin for target device "TQ24"
    Call PutPin(C.5, 1)
    Call WaitForInterrupt(0, 200) ' expect-warning(3): invalid interrupt number (200, &Hc8) for WaitForInterrupt
    Call WaitForInterrupt(0, 1)
    i = GetADC(5) ' expect-warning(3): parameter 1 of GetADC, pin 5 (&H05) is not a valid ADC pin for target device "TQ24"
    i = GetADC(13)
    Call OpenCom(2, 9600, buf, buf) ' expect-warning(3): parameter 1 of OpenCom, Comm port 2 is not valid for target device "TQ24"
    Call OpenCom(4, 9600, buf, buf) ' expect-warning(3): parameter 1 of OpenCom, Comm port 4 is not valid when Option ComChannels is zero
    Call OpenCom(1, 9600, buf, buf)
End Sub
