' Serial channel 2 over queues with its flow-control lines on port D: the receive line
' D.6 ("go" high) and the transmit line D.5 ("go" low).
Option Explicit

Private iq(1 To 20) As Byte
Private oq(1 To 20) As Byte

Public Sub Main()
    Call OpenQueue(iq, 20)
    Call OpenQueue(oq, 20)
    Call OpenCom(2, 9600, iq, oq)
    Call ControlCom(2, D.6, D.5, 1)
    Call PutQueueStr(oq, "ping")
    Debug.Print CStr(StatusCom(2))
    Call CloseCom(2, 0, 0)
End Sub
