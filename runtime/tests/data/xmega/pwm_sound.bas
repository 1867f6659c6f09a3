' Every routine of PWM, the pin DAC and sounds on an ATxmega.
Option Explicit

Dim tone As ByteVectorData({ 128, 255, 128, 0 })

Public Sub Main()
    Dim ok As Boolean, acc As Byte
    Call OpenPWM(1, 8000.0, tqFastPWM, ok)
    Call PWM(1, 25, ok)
    Call ClosePWM(1, ok)
    Call OpenPWM8(2, 1000.0, tqCorrectPWM, ok)
    Call PWM8(2, 50, ok)
    Call ClosePWM8(2, ok)
    Debug.Print CStr(ok)

    acc = 0
    Call PutDAC(D.1, 100, acc, 10)
    Call DACpin(D.1, 128, acc)
    Call PlaySound(D.1, CuInt(tone.DataAddress), 4, 8000, 10)
End Sub
