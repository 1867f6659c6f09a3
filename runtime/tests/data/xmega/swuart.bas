' A software serial channel over queues: channel 3 defined with its receive pin's pull-up,
' opened, its flow lines set, asked for its status and closed; ComChannels keeps two
' channels in service at another speed, then none.
' The build gives the software channels' divisor and speeds.
Option Explicit

Private iq(1 To 20) As Byte
Private oq(1 To 20) As Byte

Public Sub Main()
    Call OpenQueue(iq, 20)
    Call OpenQueue(oq, 20)
    Call DefineCom(3, D.5, D.6, &H08, 1)
    Call OpenCom(3, 9600, iq, oq)
    Call ControlCom(3, D.2, D.3, 0)
    Call PutQueueStr(oq, "ping")
    Debug.Print CStr(StatusCom(3))
    Call ComChannels(2, 2400)
    Call CloseCom(3, 0, 0)
    Call ComChannels(0, 0)
End Sub
