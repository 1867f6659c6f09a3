' vandrel: --target-device=TQ24
' Queues: bytes put, peeked and taken in order, their count and room, a string through a
' queue, a wait that runs out of time; serial channels over queues: what goes into Com1's
' transmit queue reaches the console, and Com3 of the test device is wired back to itself.
Option Explicit

Private q(1 To 20) As Byte
Private iq(1 To 30) As Byte
Private oq(1 To 30) As Byte

Public Sub Main()
    Dim b As Byte, w As Integer, got(1 To 4) As Byte, ok As Boolean, s As String, i As Integer
    Dim start As Single
    Call OpenQueue(q, 20)
    Debug.Print CStr(GetQueueBufferSize(q)); " "; CStr(GetQueueCount(q)); " "; CStr(StatusQueue(q)) ' expect-console: 11 0 False
    b = 65
    Call PutQueue(q, b, 1)
    w = &H4443
    Call PutQueue(q, w, 2)
    Debug.Print CStr(GetQueueCount(q)); " "; CStr(StatusQueue(q)); " "; CStr(GetQueueSpace(q)) ' expect-console: 3 True 8
    Call PeekQueue(q, got, 2)
    Debug.Print CStr(got(1)); " "; CStr(got(2)); " "; CStr(GetQueueCount(q)) ' expect-console: 65 67 3
    Call GetQueue(q, got, 3)
    Debug.Print CStr(got(3)); " "; CStr(GetQueueCount(q)) ' expect-console: 68 0

    ' Nothing comes: the wait ends after its half second (the clock's ticks on a native
    ' build) with the flag cleared.
    ok = True
    start = Timer()
    Call GetQueue(q, b, 1, 0.5, ok)
    Debug.Print CStr(ok); " "; CStr(Timer() - start >= 0.5 And Timer() - start < 0.51) ' expect-console: False True

    ' The data runs on past the end of the queue's room and is taken back in order.
    i = 0
    Do While i < 4
        Call PutQueueStr(q, "abcd")
        s = GetQueueStr(q, 3)
        i = i + 1
    Loop
    Debug.Print s; " "; CStr(GetQueueCount(q)); " "; GetQueueStr(q) ' expect-console: bcd 4 abcd
    Call PutQueueStr(q, "xyz")
    Call ClearQueue(q)
    Debug.Print CStr(GetQueueCount(q)) ' expect-console: 0

    ' The console's channel.
    Call OpenQueue(iq, 30)
    Call OpenQueue(oq, 30)
    Call OpenCom(1, 19200, iq, oq)
    Call PutQueueStr(oq, "through the queue")
    Debug.Print ' expect-console: through the queue
    Call CloseCom(1, 0, 0)

    ' A channel wired back: what it sends, it receives.
    Call DefineCom3(11, 12, &H08)
    Call OpenCom(3, 9600, iq, oq)
    Call PutQueueStr(oq, "ping")
    Call GetQueue(iq, got, 4)
    Debug.Print Chr(got(1)); Chr(got(4)); " "; CStr(GetQueueCount(iq)); " "; CStr(GetQueueCount(oq)) ' expect-console: pg 0 0
End Sub
