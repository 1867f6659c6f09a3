' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' The 1-Wire bus: the simulated device on port C bit 3 answers a reset and gives its ROM bytes
' (&H28, &H11, &H22 ... &H77) for the command &H33; a pin with no device gives no
' presence. Bits, bytes and blocks, least significant bit first.
Option Explicit

Private rom(1 To 8) As Byte

Public Sub Main()
    Dim b0 As Byte, b1 As Byte, b As Byte, i As Integer, present As Byte
    Debug.Print CStr(Reset1Wire(C.3)); " "; CStr(Reset1Wire(C.4)) ' expect-console: 1 0
    present = Reset1Wire(C.3)
    Call Put1WireByte(C.3, &H33)
    b0 = Get1Wire(C.3)
    b1 = Get1Wire(C.3)
    For i = 3 To 8
        b = Get1Wire(C.3)
    Next
    b = Get1WireByte(C.3)
    Call Get1WireData(C.3, rom, 6)
    Debug.Print CStr(b0); CStr(b1); " "; CStr(b); " "; CStr(rom(1)); " "; CStr(rom(6)) ' expect-console: 00 17 34 119

    ' The command bit by bit: &H33 is 1, 1, 0, 0, 1, 1, 0, 0 from bit 0 on.
    present = Reset1Wire(C.3)
    For i = 0 To 7
        Call Put1Wire(C.3, CByte((&H33 \ (2 ^ i)) And 1))
    Next
    Call Get1WireData(C.3, rom, 8)
    For i = 1 To 8
        Debug.Print CStr(rom(i)); " ";
    Next
    Debug.Print ' expect-console: 40 17 34 51 68 85 102 119 
End Sub
