' Serial channel 2 opened at a speed known at run time only: the build's divisor routine
' turns it into a baud control word.
Option Explicit
Private iq(1 To 30) As Byte
Private oq(1 To 30) As Byte
Public Sub Main()
    Dim speed As Long
    speed = 19200 * CLng(GetPin(C.0) + 1)
    Call OpenQueue(iq, 30)
    Call OpenQueue(oq, 30)
    Call OpenCom(2, speed, iq, oq)
    Call PutQueueStr(oq, "ping")
End Sub
