' vandrel: --target-device=TQ24p
' The calls of bits.bas that a TQ24 leaves to the compiler's system routines, on a device
' whose VM has them all, and the queue searches that only such a VM has.
Option Explicit

Private pin As Byte
Private data(1 To 9) As Byte
Private q(1 To 20) As Byte

Private Sub SetUp()
    Dim i As Integer
    pin = 5
    i = 1
    Do While i <= 9
        data(i) = CByte(48 + i)
        i = i + 1
    Loop
End Sub

Public Sub Main()
    Dim pattern(1 To 2) As Byte
    Call SetUp()
    Debug.Print CStr(CRC16(data, 9, &H1021, &HFFFF, 0)); " "; CStr(CRC32(data, 9, &H04C11DB7, &HFFFFFFFF, 1)) ' expect-console: 10673 873187033
    Debug.Print CStr(PortBit(pin)); " "; CStr(PortMask(pin)) ' expect-console: 151 128
    Call OpenQueue(q, 20)
    Call PutQueueStr(q, "abcabd")
    pattern(1) = 98
    pattern(2) = 100
    Debug.Print CStr(SearchQueue(q, 99)); " "; CStr(SearchQueue(q, 2, pattern)); " "; CStr(SearchQueue(q, 122)) ' expect-console: 3 5 0
End Sub
