' vandrel: --target-device=TQ24
' PWM channels that the chip of the device does not have: the 16-bit timer of a TQ24 has
' channels 1 and 2, its 8-bit timers one each.
Option Explicit

Public Sub Main()
    Dim ok As Boolean
    Call OpenPWM(1, 1000.0, 0, ok)
    Call OpenPWM(3, 1000.0, 0, ok) ' expect-warning(3): parameter 1 of OpenPWM, channel 3 is not valid for target device "TQ24"
    Call PWM(2, 50.0, ok)
    Call ClosePWM(0, ok) ' expect-warning(3): parameter 1 of ClosePWM, channel 0 is not valid for target device "TQ24"
    Call OpenPWM8(2, 1000.0, 0, ok)
    Call PWM8(3, 50.0, ok) ' expect-warning(3): parameter 1 of PWM8, channel 3 is not valid for target device "TQ24"
    Call Stop(7)
End Sub

' A channel known only at run time is the program's to get right.
Private Sub Stop(ByVal c As Byte)
    Dim ok As Boolean
    Call ClosePWM8(c, ok)
End Sub
