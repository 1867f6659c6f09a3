' vandrel: --target-device=TQ24
' Bits and CRCs: bits reversed and checked for parity, bits and nibbles read and written
' in memory, CRCs over a buffer. A TQ24 has no VM routine for the CRCs: the compiler places
' its own system routines for them. The same program runs built for the ATmega328P.
Option Explicit

Private b As Byte, w As UnsignedInteger, l As Long
Private data(1 To 9) As Byte

' The values are set here, so that Main computes what it prints.
Private Sub SetUp()
    Dim i As Integer
    b = &H13
    w = &HA5F0
    l = 0
    i = 1
    Do While i <= 9
        data(i) = CByte(48 + i)
        i = i + 1
    Loop
End Sub

Public Sub Main()
    Call SetUp()
    Debug.Print CStr(FlipBits(b)); " "; CStr(ParityCheck(b, False)); " "; CStr(ParityCheck(b, True)) ' expect-console: 200 False True
    Debug.Print CStr(GetBit(w, 4)); " "; CStr(GetBit(w, 3)); " "; CStr(GetNibble(w, 3)); " "; CStr(GetNibble(w, 0)) ' expect-console: 1 0 10 0
    Call PutBit(l, 17, 1)
    Call PutNibble(l, 1, 9)
    Debug.Print CStr(l) ' expect-console: 131216
    Debug.Print CStr(CBit(b)); " "; CStr(CNibble(w)); " "; CStr(MakeWord(b, 7)); " "; CStr(Shl(b, 3)) ' expect-console: 1 0 1811 152
    ' "123456789": CRC-16 from &HFFFF, and the reflected CRC-32 without its final inversion.
    Debug.Print CStr(CRC16(data, 9, &H1021, &HFFFF, 0)); " "; CStr(CRC32(data, 9, &H04C11DB7, &HFFFFFFFF, 1)) ' expect-console: 10673 873187033
End Sub
