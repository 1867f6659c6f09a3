' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000 --device-parameter=rtcFreq,1000
' The pin DAC and sounds played through it, seen through the simulated device's low-pass
' filter on analog input 4 (printed as a percentage of the supply): its pin is OC1B, which
' no PWM drives here. Between the calls the pin is an input, so the filter keeps its level.
Option Explicit

#if Option.CPUType = "mega2560"
Private Const Node As Byte = 93
Private Const DacBit As Byte = 6
#else
Private Const Node As Byte = 27
Private Const DacBit As Byte = 2
#endif

Dim quarters As ByteVectorData({ 192, 192, 192, 192 })
Dim wave As ByteVectorData({ 255, 192, 128, 64, 0, 64, 128, 192 })

' The level to the nearest 5 %: the steps' times differ by a few cycles.
Private Function Level() As Integer
    Level = CInt(CSng(GetADC(Node)) / 51.15) * 5
End Function

Public Sub Main()
    Dim acc As Byte, i As Integer, pin As Byte, n As UnsignedInteger
    acc = 0
    pin = PortBit(port.b, DacBit)

    ' 64 of 256: every fourth step carries; 255 000 steps leave the accumulator at 0.
    For i = 1 To 1000
        Call PutDAC(pin, 64, acc, 255)
    Next
    Debug.Print CStr(Level()); " "; CStr(acc) ' expect-console: 25 0
    Call Delay(0.1)
    Debug.Print CStr(Level()) ' expect-console: 25

    ' A real value is a part of 255, one above 255 stops at 255: all steps high.
    acc = 0
    For i = 1 To 1000
        Call PutDAC(pin, 0.5, acc, 100)
    Next
    Debug.Print CStr(Level()); ' expect-console: 50 100
    For i = 1 To 1000
        Call PutDAC(pin, 300, acc, 100)
    Next
    Debug.Print " "; CStr(Level())

    ' DACpin takes one step a call.
    acc = 0
    For n = 1 To 60000
        Call DACpin(pin, 128, acc)
    Next
    Debug.Print CStr(Level()); " "; CStr(acc) ' expect-console: 50 0

    ' A sound held at 192 for 0.2 s; a wave whose mean is half the supply, played fast.
    Call PlaySound(pin, CuInt(quarters.DataAddress), 4, 100, 5)
    Debug.Print CStr(Level()); ' expect-console: 75 50
    Call PlaySound(pin, CuInt(wave.DataAddress), 8, 8000, 400)
    Debug.Print " "; CStr(Level())
End Sub
