' vandrel: --target-device=TQ24
' What the 16-bit PWM routines answer, the same on a TQ device and built for the
' ATmega328P: a frequency out of reach and a duty over 100 % are refused; a duty given to
' a closed channel is kept for it.
Option Explicit

Public Sub Main()
    Dim ok As Boolean
    Call OpenPWM(2, 1000.0, tqFastPWM, ok)
    Debug.Print CStr(ok); ' expect-console: True False True False True
    Call PWM(2, 100.5, ok)
    Debug.Print " "; CStr(ok);
    Call PWM(2, 100.0, ok)
    Debug.Print " "; CStr(ok);
    Call OpenPWM(2, 0.01, tqFastPWM, ok)
    Debug.Print " "; CStr(ok);
    Call OpenPWM(2, 1.0E6, tqFastPWM, ok)
    Debug.Print " "; CStr(ok)
    Call ClosePWM(2, ok)
    Debug.Print CStr(ok); ' expect-console: True True
    Call PWM(2, 10.0, ok)
    Debug.Print " "; CStr(ok)
End Sub
