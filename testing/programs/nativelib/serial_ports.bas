' vandrel: --target-device=ATmega2560 --device-parameter=clockFreq,16000000
' The third and fourth hardware serial ports of the ATmega2560, serial channels 7 and 8,
' each wired back to itself by the simulated device, one of them named by a number known
' only as the program runs.
Option Explicit

Private iq7(1 To 20) As Byte
Private oq7(1 To 20) As Byte
Private iq8(1 To 20) As Byte
Private oq8(1 To 20) As Byte

Public Sub Main()
    Dim ch As Byte, got7(1 To 3) As Byte, got8(1 To 3) As Byte
    ch = 8
    Call OpenQueue(iq7, 20)
    Call OpenQueue(oq7, 20)
    Call OpenQueue(iq8, 20)
    Call OpenQueue(oq8, 20)
    Call OpenCom(7, 9600, iq7, oq7)
    Call OpenCom(ch, 19200, iq8, oq8)
    Call PutQueueStr(oq7, "7th")
    Call PutQueueStr(oq8, "8th")
    Call GetQueue(iq7, got7, 3)
    Call GetQueue(iq8, got8, 3)
    Call CloseCom(7, 0, 0)
    Call CloseCom(ch, 0, 0)
    Debug.Print Chr(got7(1)); Chr(got7(2)); Chr(got7(3)); " "; Chr(got8(1)); Chr(got8(2)); Chr(got8(3)); " "; CStr(StatusCom(7)); " "; CStr(StatusCom(ch)) ' expect-console: 7th 8th 2 2
End Sub
