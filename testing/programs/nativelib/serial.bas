' vandrel: --target-device=ATmega2560 --device-parameter=clockFreq,16000000
' The second hardware serial channel over queues: the simulated device wires it back to
' itself, so what it sends it receives; closing it sends what is left first. Searches in
' a queue count from 1, across the end of its room too.
Option Explicit

Private iq(1 To 30) As Byte
Private oq(1 To 30) As Byte
Private q(1 To 14) As Byte

Public Sub Main()
    Dim got(1 To 4) As Byte, pattern(1 To 2) As Byte
    Call OpenQueue(iq, 30)
    Call OpenQueue(oq, 30)
    Call OpenCom(2, 9600, iq, oq)
    Call PutQueueStr(oq, "ping")
    Call GetQueue(iq, got, 4)
    Debug.Print Chr(got(1)); Chr(got(4)); " "; CStr(GetQueueCount(iq)); " "; CStr(GetQueueCount(oq)) ' expect-console: pg 0 0
    Call PutQueueStr(oq, "pong")
    ' The simulator's wired-back port takes a byte up to a frame after it leaves, where a
    ' chip's receiver has it half a bit before: the echo comes back before the port closes.
    Call Delay(0.01)
    Call CloseCom(2, 0, 0)
    Debug.Print CStr(GetQueueCount(oq)); " "; GetQueueStr(iq) ' expect-console: 0 pong

    Call OpenQueue(q, 14)
    Call PutQueueStr(q, "abc")
    Call GetQueue(q, got, 3)
    Call PutQueueStr(q, "xyzzy")
    pattern(1) = Asc("z")
    pattern(2) = Asc("y")
    Debug.Print CStr(SearchQueue(q, Asc("z"))); " "; CStr(SearchQueue(q, 2, pattern)); " "; CStr(SearchQueue(q, Asc("q"))) ' expect-console: 3 4 0
End Sub
