' blink.bas - toggles a pin once a second and counts the toggles.
Option Explicit

Private Const LedPin As Byte = 25
Private Toggles As Long

Public Sub Main()
    Toggles = 0
    Do
        Call PutPin(LedPin, 1)
        Call Delay(0.5)
        Call PutPin(LedPin, 0)
        Call Delay(0.5)
        Toggles = Toggles + 1
    Loop
End Sub
