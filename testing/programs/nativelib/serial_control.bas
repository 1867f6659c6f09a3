' vandrel: --target-device=ATmega2560 --device-parameter=clockFreq,16000000 --device-parameter=rtcFreq,1000
' Control and status of the second hardware serial channel, which the simulated device
' wires back to itself. The status: 128 open, 64 sending held by the transmit flow line,
' 32 the receive flow line says stop, 16 parity error, 8 framing error, 4 a byte lost,
' 2 nothing left to send, 1 a byte to read; the errors clear when read. Flow control runs
' through the wire from port D bit 6 (the receive line) to port D bit 5 (the transmit
' line): the sending waits while the receive queue is nearly full, and nothing is lost.
Option Explicit

Private iq(1 To 19) As Byte
Private oq(1 To 40) As Byte

' Prints the next n bytes of the receive queue, taken one at a time.
Private Sub ShowReceived(ByVal n As Byte)
    Dim i As Byte, b As Byte
    For i = 1 To n
        Call GetQueue(iq, b, 1)
        Debug.Print Chr(b);
    Next
End Sub

Public Sub Main()
    Debug.Print CStr(StatusCom(2)) ' expect-console: 2
    Call OpenQueue(iq, 19)
    Call OpenQueue(oq, 40)
    Call OpenCom(2, 9600, iq, oq)
    Call PutQueueStr(oq, "ab")
    Call Sleep(0.01)
    Debug.Print CStr(StatusCom(2)); " ";
    Call ShowReceived(2)
    Debug.Print ' expect-console: 131 ab
    Debug.Print CStr(StatusCom(2)) ' expect-console: 130

    ' Fifteen bytes into room for ten: five are lost, and the status tells it once.
    Call PutQueueStr(oq, "0123456789ABCDE")
    Call Sleep(0.05)
    Debug.Print CStr(GetQueueCount(iq)); " "; CStr(StatusCom(2)); " "; CStr(StatusCom(2)) ' expect-console: 10 135 131
    Call ShowReceived(10)
    Debug.Print ' expect-console: 0123456789

    ' With flow control the same queue takes twenty-five bytes whole.
    Call ControlCom(2, D.6, D.5)
    Call PutQueueStr(oq, "abcdefghijklmnopqrstuvwxy")
    Call Sleep(0.05)
    Debug.Print CStr(GetQueueCount(iq)); " "; CStr(StatusCom(2)) ' expect-console: 9 225
    Call ShowReceived(25)
    Debug.Print ' expect-console: abcdefghijklmnopqrstuvwxy
    Call Sleep(0.01)
    Debug.Print CStr(StatusCom(2)) ' expect-console: 130

    ' Bytes dropped from the front of a queue, fewer than asked when it holds fewer.
    Call PutQueueStr(oq, "wxyz")
    Call Sleep(0.01)
    Call DrainQueue(iq, 2)
    Call ShowReceived(2)
    Debug.Print " "; CStr(GetQueueCount(iq)) ' expect-console: yz 0
    Call PutQueueStr(oq, "!")
    Call Sleep(0.01)
    Call DrainQueue(iq, 5)
    Debug.Print CStr(GetQueueCount(iq)); " "; CStr(StatusCom(2)) ' expect-console: 0 130

    ' DefineCom's frame in the port's frame register: 7 data bits with odd parity, then
    ' 8 data bits with two stop bits.
    Call DefineCom(2, 0, 0, &H37)
    Debug.Print CStr(Register.UCSR1C);
    Call DefineCom(2, 0, 0, &H48)
    Debug.Print " "; CStr(Register.UCSR1C) ' expect-console: 52 14

    Call CloseCom(2, 0, 0)
    Debug.Print CStr(StatusCom(2)) ' expect-console: 2
End Sub
