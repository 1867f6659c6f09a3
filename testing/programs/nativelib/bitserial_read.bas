' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000 --device-parameter=swUartDivisor,8 --device-parameter=swUartMinSpeed,300 --device-parameter=swUartMaxSpeed,19200
' SerialGetByte: a byte on a pin given by its input register (port D's, at data address
' &H29 on both chips) and bit mask, sent by the software channel at the other end of the
' simulated device's wire from port D bit 6 to port D bit 5; the mode's data bits and
' inverted levels; a time limit in milliseconds that runs out gives 0. The channel is
' also reached by a number known only as the program runs. The channel starts its byte
' as soon as the program puts it, so the speeds leave the reading time to begin. The speed,
' mode and time limit may be left out (speed 0, 8 data bits, no limit): without a register
' or a bit the call reads 0 at once.
Option Explicit

Private iq(1 To 20) As Byte
Private oq(1 To 20) As Byte

Public Sub Main()
    Dim a As Byte, b As Byte, c As Byte, ch As Byte
    a = SerialGetByte(&H29, &H20, 9600, 8, 5)
    Call OpenQueue(iq, 20)
    Call OpenQueue(oq, 20)
    Call DefineCom3(0, D.6, &H08)
    Call OpenCom(3, 4800, iq, oq)
    Call PutQueueStr(oq, "Q")
    b = SerialGetByte(&H29, &H20, 4800)
    Call CloseCom(3, 0, 0)
    ch = 3
    Call DefineCom(ch, 0, D.6, &H87)
    Call OpenCom(ch, 2400, iq, oq)
    Call PutQueueByte(oq, &HC1)
    c = SerialGetByte(&H29, &H20, 2400, &H87, 100)
    Call CloseCom(ch, 0, 0)
    Debug.Print CStr(a); " "; Chr(b); " "; Chr(c); " "; CStr(StatusCom(ch)) ' expect-console: 0 Q A 2
    b = SerialGetByte(0, &H20)
    c = SerialGetByte(&H29, 0, 9600)
    Debug.Print CStr(b); " "; CStr(c) ' expect-console: 0 0
End Sub
