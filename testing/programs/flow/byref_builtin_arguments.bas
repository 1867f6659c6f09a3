' A built-in that takes a variable by reference reads it there (and may write it): the
' store before the call stays, and a value known for the variable does not stand in for
' it, whether the call is a function in an expression or a statement.
Option Explicit

Public Sub Main()
    Dim x As Byte, n As Byte, w As Integer, b As Byte, s As Byte, t As Byte, sem As Boolean
    Dim q(1 To 20) As Byte, c As Byte, e As Byte, buf(1 To 2) As Byte, crc As UnsignedInteger
    x = 200
    b = GetBit(x, 7)
    Debug.Print "GetBit "; CStr(b); " "; CStr(x) ' expect-console: GetBit 1 200
    x = 128
    If GetBit(x, 7) = 1 Then
        Debug.Print "If GetBit set" ' expect-console: If GetBit set
    End If
    w = &H1234
    n = CByte(GetNibble(w, 2))
    Debug.Print "GetNibble "; CStr(n) ' expect-console: GetNibble 2
    b = 200
    Call PutBit(b, 0, 1)
    Debug.Print "PutBit "; CStr(b) ' expect-console: PutBit 201
    w = &H1234
    Call PutNibble(w, 0, 9)
    Debug.Print "PutNibble "; CStr(w) ' expect-console: PutNibble 4665
    s = 3
    Call SetBits(s, &HF0, &H50)
    Debug.Print "SetBits "; CStr(s) ' expect-console: SetBits 83
    t = 5
    Call ToggleBits(t, 1)
    Debug.Print "ToggleBits "; CStr(t) ' expect-console: ToggleBits 4
    sem = False
    Debug.Print "Semaphore "; CStr(Semaphore(sem)); " "; CStr(sem) ' expect-console: Semaphore True True
    Call OpenQueue(q, 20)
    c = 77
    Call PutQueue(q, c, 1)
    Call GetQueue(q, e, 1)
    Debug.Print "Queue "; CStr(e) ' expect-console: Queue 77
    buf(1) = 1
    buf(2) = 2
    crc = CRC16(buf, 2, &H1021, 0, 0)
    Debug.Print "CRC "; CStr(crc) ' expect-console: CRC 4979
End Sub
