' vandrel: --target-device=TQ24
' A software serial channel's status, the same on both back ends: 128 open, 2 nothing
' left to send, 1 a byte to read. Com3 of the test device, and the simulated chip's pins
' 12 and 11, are wired back to themselves. Flow control without lines and the channels'
' settings change nothing here.
Option Explicit

Private iq(1 To 20) As Byte
Private oq(1 To 20) As Byte

Public Sub Main()
    Dim got(1 To 2) As Byte
    Debug.Print CStr(StatusCom(3)) ' expect-console: 2
    Call OpenQueue(iq, 20)
    Call OpenQueue(oq, 20)
    Call DefineCom3(11, 12, &H08)
    Call ComChannels(1, 9600)
    Call OpenCom(3, 9600, iq, oq)
    Call ControlCom(3, 0, 0)
    Call PutQueueStr(oq, "ok")
    Call GetQueue(iq, got, 1)
    Call Sleep(0.01)
    Debug.Print Chr(got(1)); " "; CStr(StatusCom(3)) ' expect-console: o 131
    Call GetQueue(iq, got, 1)
    Debug.Print Chr(got(1)); " "; CStr(StatusCom(3)) ' expect-console: k 130
    Call CloseCom(3, 0, 0)
    Debug.Print CStr(StatusCom(3)) ' expect-console: 2
End Sub
