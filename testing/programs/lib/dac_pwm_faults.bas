' vandrel: --no-code --target-device=ATtiny48 --code-type=c --error-limit=1000
' Native builds on a chip without a DAC and without 8-bit PWM outputs (the timer outputs
' of an ATtiny48 are those of its 16-bit timer).
Option Explicit

Public Sub Main()
    Dim ok As Boolean
    Call OpenDAC(0, 1, ok) ' expect-error: "OpenDAC" is not available for the attiny48
    Call DAC(0, 512, ok) ' expect-error: "DAC" is not available for the attiny48
    Call CloseDAC(0, ok) ' expect-error: "CloseDAC" is not available for the attiny48
    Call OpenPWM8(1, 1000.0, 0, ok) ' expect-error: "OpenPWM8" is not available for the attiny48
    Call PWM8(1, 50.0, ok) ' expect-error: "PWM8" is not available for the attiny48
    Call ClosePWM8(1, ok) ' expect-error: "ClosePWM8" is not available for the attiny48
    Call OpenPWM(1, 1000.0, 0, ok)
    Call PWM(1, 50.0, ok)
    Call ClosePWM(1, ok)
End Sub
