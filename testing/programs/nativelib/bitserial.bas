' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000 --device-parameter=swUartDivisor,8 --device-parameter=swUartMinSpeed,300 --device-parameter=swUartMaxSpeed,19200
' Serial bytes on any pin, with the software channel at the other end of the simulated
' device's wire from port D bit 6 to port D bit 5: what SerialOut sends on D.6 the channel
' receives on D.5, and what the channel sends on D.6 SerialIn reads on D.5; the pin and
' speed as constants and as values.
Option Explicit

Private iq(1 To 20) As Byte
Private oq(1 To 20) As Byte

Public Sub Main()
    Dim got(1 To 4) As Byte, txPin As Byte, rxPin As Byte, b As Byte, c As Byte
    txPin = D.6
    rxPin = D.5
    Call OpenQueue(iq, 20)
    Call OpenQueue(oq, 20)
    Call DefineCom3(D.5, 0, &H08)
    Call OpenCom(3, 9600, iq, oq)
    Call SerialOut(&H41, D.6, 9600)
    Call SerialOut("bc", txPin, 9600)
    Call SerialOut(CByte(&H7E), txPin, 9600)
    Call GetQueue(iq, got, 4)
    Debug.Print Chr(got(1)); Chr(got(2)); Chr(got(3)); Chr(got(4)) ' expect-console: Abc~
    Call CloseCom(3, 0, 0)

    Call DefineCom3(0, D.6, &H08)
    Call OpenCom(3, 4800, iq, oq)
    Call PutQueueStr(oq, "Z")
    b = SerialIn(D.5, 4800)
    Call PutQueueStr(oq, "y")
    c = SerialIn(rxPin, 4800)
    Debug.Print Chr(b); Chr(c) ' expect-console: Zy
End Sub
