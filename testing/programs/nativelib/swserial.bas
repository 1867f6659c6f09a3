' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000 --device-parameter=swUartDivisor,8 --device-parameter=swUartMinSpeed,300 --device-parameter=swUartMaxSpeed,19200
' A software serial channel over queues: the simulated device wires port D bit 6 (its
' transmit pin) to port D bit 5 (its receive pin), so what it sends it receives, at two
' speeds and with inverted levels; closing it sends what is left first. It also runs on
' the ATmega2560, whose clock takes the timer the ATmega328P's channels use.
Option Explicit

Private iq(1 To 30) As Byte
Private oq(1 To 30) As Byte

Public Sub Main()
    Dim got(1 To 4) As Byte, s As String
    Call OpenQueue(iq, 30)
    Call OpenQueue(oq, 30)
    Call DefineCom3(D.5, D.6, &H08)
    Call OpenCom(3, 9600, iq, oq)
    Call PutQueueStr(oq, "ping")
    Call GetQueue(iq, got, 4)
    Debug.Print Chr(got(1)); Chr(got(2)); Chr(got(3)); Chr(got(4)); " "; CStr(GetQueueCount(oq)) ' expect-console: ping 0
    Call CloseCom(3, 0, 0)

    Call DefineCom3(D.5, D.6, &H88)
    Call OpenCom(3, 2400, iq, oq)
    Call PutQueueStr(oq, "Hi" & Chr(0) & Chr(255))
    Call GetQueue(iq, got, 4)
    Debug.Print Chr(got(1)); Chr(got(2)); " "; CStr(got(3)); " "; CStr(got(4)) ' expect-console: Hi 0 255
    Call PutQueueStr(oq, "end")
    Call CloseCom(3, 0, 0)
    s = GetQueueStr(iq)
    Debug.Print s ' expect-console: end
End Sub
