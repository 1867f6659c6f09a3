' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' The analog inputs, named by their pins (23 to 28 are ADC0 to ADC5): the simulated device
' holds input n at 0.3 V * (n + 1) of a 5 V supply. The result counts 1024ths of the supply;
' the Single form scales it, and takes a factor and an offset.
Option Explicit

Public Sub Main()
    Dim v As Single
    Debug.Print CStr(GetADC(23)); " "; CStr(GetADC(24)); " "; CStr(GetADC(28)) ' expect-console: 61 122 368
    Call GetADC(25, v)
    Debug.Print CStr(v) ' expect-console: 0.1796875
    Call GetADC(25, v, 5.0, 0)
    Debug.Print CStr(v) ' expect-console: 0.8984375
    Call GetADC(25, v, 1.0, 16)
    Debug.Print CStr(v) ' expect-console: 0.1953125
End Sub
