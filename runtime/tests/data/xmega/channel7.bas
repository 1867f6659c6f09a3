' Serial channel 7 over queues: the third hardware channel of the compiler's lists.
Option Explicit

Private iq(1 To 20) As Byte
Private oq(1 To 20) As Byte

Public Sub Main()
    Call OpenQueue(iq, 20)
    Call OpenQueue(oq, 20)
    Call OpenCom(7, 9600, iq, oq)
    Call PutQueueStr(oq, "ping")
    Call CloseCom(7, 0, 0)
End Sub
