' vandrel: --target-device=ATmega328P --code-type=cpp --device-parameter=clockFreq,16000000 --device-parameter=rtcFreq,1000
' Pins named by a number known only at run time, built as C++: the build's pin table links
' as it does from C.
Option Explicit

Public Sub Main()
    Dim pin As Byte
    pin = 14 ' PB0
    Call PutPin(pin, tqOutputHigh)
    Debug.Print CStr(Register.PORTB And 1); " "; CStr(Register.DDRB And 1) ' expect-console: 1 1
End Sub
