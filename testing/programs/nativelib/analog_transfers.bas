' vandrel: --target-device=TQ328n --code-type=c
' The converter's transfers to and from Com1 build and link natively on a TQ device (the
' runtime's tests run them); a PlaySound and a PutDAC beside them.
Option Explicit

Dim tone As ByteVectorData({ 128, 255, 128, 0 })

Public Sub Main()
    Dim acc As Byte
    acc = 0
    Call ADCtoCom1(25, 1000)
    Call Delay(0.1)
    Call ADCtoCom1(0, 0)
    Call Com1toDAC(16)
    Call Delay(0.1)
    Call Com1toDAC(0)
    Call PlaySound(16, CuInt(tone.DataAddress), 4, 8000, 10)
    Call PutDAC(16, 100, acc, 10)
End Sub
