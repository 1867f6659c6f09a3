' Every routine of PWM, the pin DAC, sounds and the converter's transfers on an ATxmega.
' The compiler takes ADCtoCom1 and Com1toDAC on the TQ devices of the classic chips
' alone, so this program reaches the runtime's transfers by their C names.
Option Explicit

Declare Sub AdcToCom1 Alias "vdADCtoCom1"(ByVal pin As Byte, ByVal rate As Integer)
Declare Sub Com1ToDac Alias "vdCom1ToDAC"(ByVal pin As Byte)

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
    Call AdcToCom1(A.1, 1000)
    Call Com1ToDac(D.2)
    Call Delay(0.1)
    Call AdcToCom1(0, 0)
    Call Com1ToDac(0)
End Sub
