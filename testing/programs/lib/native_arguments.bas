' vandrel: --target-device=ATmega8515 --device-parameter=clockFreq,16000000 --device-parameter=rtcFrequency,0 --code-type=lib
' Arguments of native calls checked as their C text is written: a count of cycles must be
' known when the program is built, transmit flow control needs the real-time clock, and an
' ATmega8515 has no I2C hardware for channel 0.
Option Explicit

Public Sub Main()
    Call Work(3)
End Sub

Private Sub Work(ByVal n As Integer)
    Call DelayCycles(n) ' expect-error: parameter 1 of DelayCycles, expression must have a known value at compile time
    Call DelayCycles(100)
    Call ControlCom(1, 0, 5) ' expect-warning(3): "ControlCom": transmit flow control requires the RTC being enabled
    Call ControlCom(1, 0, 0)
    Call OpenI2C(0, B.5, B.7) ' expect-warning(3): "OpenI2C": the atmega8515 does not support I2C channel 0
    Call OpenI2C(1, B.5, B.7)
End Sub
