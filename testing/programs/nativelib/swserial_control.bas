' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000 --device-parameter=rtcFreq,1000 --device-parameter=swUartDivisor,8 --device-parameter=swUartMinSpeed,300 --device-parameter=swUartMaxSpeed,19200
' Frames, status and flow control of the software serial channels, over the simulated
' device's wire from port D bit 6 to port D bit 5 (data) and from port C bit 0 to port C
' bit 1 (flow). The mode gives the data bits (low four bits), 16 a parity bit, 32 odd
' parity, 64 two stop bits; the status bits are those of the hardware channels (128 open,
' 64 sending held, 32 receive line says stop, 16 parity error, 8 framing error, 4 a byte
' lost, 2 nothing left to send, 1 a byte to read).
Option Explicit

Private iq(1 To 19) As Byte
Private oq(1 To 40) As Byte
Private iq4(1 To 19) As Byte
Private oq4(1 To 19) As Byte

' Prints the bytes the queue holds, as numbers.
Private Sub ShowBytes(ByRef q() As Byte)
    Dim b As Byte
    Do While GetQueueCount(q) > 0
        Call GetQueue(q, b, 1)
        Debug.Print " "; CStr(b);
    Loop
    Debug.Print
End Sub

Public Sub Main()
    Call OpenQueue(iq, 19)
    Call OpenQueue(oq, 40)

    ' Seven data bits and odd parity both ways: the eighth bit does not go out.
    Call DefineCom3(D.5, D.6, &H37)
    Call OpenCom(3, 9600, iq, oq)
    Call PutQueueStr(oq, "Hi" & Chr(&HC1))
    Call Sleep(0.01)
    Debug.Print CStr(StatusCom(3)); ' expect-console: 131 72 105 65
    Call ShowBytes(iq)
    Call CloseCom(3, 0, 0)

    ' Channel 4 sends eight data bits where channel 3 reads seven and a parity bit: a
    ' wrong parity bit drops the byte. Channel 3 sends a parity bit where channel 4 wants
    ' its stop bit: a byte whose parity bit is 0 has no stop bit there.
    Call OpenQueue(iq4, 19)
    Call OpenQueue(oq4, 19)
    Call DefineCom(3, D.5, 0, &H37)
    Call DefineCom(4, 0, D.6, &H08)
    Call OpenCom(3, 9600, iq, oq)
    Call OpenCom(4, 9600, iq4, oq4)
    Call PutQueueByte(oq4, &H41)
    Call PutQueueByte(oq4, &HC1)
    Call Sleep(0.005)
    Debug.Print CStr(StatusCom(3)); " "; CStr(StatusCom(3)); ' expect-console: 147 131 65
    Call ShowBytes(iq)
    Call DefineCom(3, 0, D.6, &H18)
    Call DefineCom(4, D.5, 0, &H08)
    Call OpenCom(3, 9600, iq, oq)
    Call OpenCom(4, 9600, iq4, oq4)
    Call PutQueueByte(oq, 0)
    Call PutQueueByte(oq, 1)
    Call Sleep(0.005)
    Debug.Print CStr(StatusCom(4)); " "; CStr(StatusCom(3)); ' expect-console: 139 130 1
    Call ShowBytes(iq4)

    ' Flow control between the two: channel 4's receive line holds channel 3 back while
    ' its queue is nearly full, and nothing is lost.
    Call DefineCom(3, 0, D.6, &H08)
    Call DefineCom(4, D.5, 0, &H08)
    Call OpenCom(3, 9600, iq, oq)
    Call OpenCom(4, 9600, iq4, oq4)
    Call ControlCom(4, C.0, 0)
    Call ControlCom(3, 0, C.1)
    Call PutQueueStr(oq, "abcdefghijklmnopqrstuvwxy")
    Call Sleep(0.04)
    Debug.Print CStr(GetQueueCount(iq4)); " "; CStr(StatusCom(4)); " "; CStr(StatusCom(3)) ' expect-console: 8 163 192
    Dim i As Byte, b As Byte
    For i = 1 To 25
        Call GetQueue(iq4, b, 1)
        Debug.Print Chr(b);
    Next
    Debug.Print ' expect-console: abcdefghijklmnopqrstuvwxy
    Call CloseCom(3, 0, 0)
    Call CloseCom(4, 0, 0)

    ' The receive line says "go" with an empty queue: low, or high with flag 1.
    Call ControlCom(3, 0, 0)
    Debug.Print CStr(Register.PinC And 2);
    Call ControlCom(4, C.0, 0, 1)
    Debug.Print " "; CStr(Register.PinC And 2) ' expect-console: 0 2
    Call ControlCom(4, 0, 0)

    ' Out of service the channels send nothing; ComChannels puts the first back.
    Call DefineCom3(D.5, D.6, &H08)
    Call OpenCom(3, 9600, iq, oq)
    Call ComChannels(0, 0)
    Call PutQueueStr(oq, "ok")
    Call Sleep(0.01)
    Debug.Print CStr(GetQueueCount(iq)); " "; CStr(GetQueueCount(oq)); " "; CStr(StatusCom(3)) ' expect-console: 0 2 128
    Call ComChannels(1, 4800)
    Call Sleep(0.01)
    Debug.Print CStr(GetQueueCount(oq)); ' expect-console: 0 111 107
    Call ShowBytes(iq)
End Sub
