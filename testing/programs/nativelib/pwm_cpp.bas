' vandrel: --target-device=ATmega328P --code-type=cpp --device-parameter=clockFreq,16000000 --device-parameter=rtcFreq,1000
' 16-bit PWM built as C++: the build's table of prescalers links as it does from C.
Option Explicit

Public Sub Main()
    Dim ok As Boolean
    Call OpenPWM(1, 50.0, tqCorrectPWM, ok)
    Debug.Print CStr(ok); " "; CStr(Register.ICR1); " "; CStr(Register.TCCR1B And 7) ' expect-console: True 20000 2
End Sub
