' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' Serial bytes on any pin, with the software channel at the other end of the simulated
' device's wire from pin 12 to pin 11: what SerialOut sends on pin 12 the channel receives
' on pin 11, and what the channel sends on pin 12 SerialIn reads on pin 11; the pin and
' speed as constants and as values.
Option Explicit

Private iq(1 To 20) As Byte
Private oq(1 To 20) As Byte

Public Sub Main()
    Dim got(1 To 4) As Byte, txPin As Byte, rxPin As Byte, b As Byte, c As Byte
    txPin = 12
    rxPin = 11
    Call OpenQueue(iq, 20)
    Call OpenQueue(oq, 20)
    Call DefineCom3(11, 0, &H08)
    Call OpenCom(3, 9600, iq, oq)
    Call SerialOut(&H41, 12, 9600)
    Call SerialOut("bc", txPin, 9600)
    Call SerialOut(CByte(&H7E), txPin, 9600)
    Call GetQueue(iq, got, 4)
    Debug.Print Chr(got(1)); Chr(got(2)); Chr(got(3)); Chr(got(4)) ' expect-console: Abc~
    Call CloseCom(3, 0, 0)

    Call DefineCom3(0, 12, &H08)
    Call OpenCom(3, 4800, iq, oq)
    Call PutQueueStr(oq, "Z")
    b = SerialIn(11, 4800)
    Call PutQueueStr(oq, "y")
    c = SerialIn(rxPin, 4800)
    Debug.Print Chr(b); Chr(c) ' expect-console: Zy
End Sub
