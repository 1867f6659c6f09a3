' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' I2C bus masters: the simulated memory at address &HA0, whose first written byte sets its
' pointer, sits on the I2C port (channel 0) and on the pins C.2 (clock) and C.4 (data),
' which channel 1 works in software. Commands write and read it back, byte by byte too;
' an address nothing answers fails, and so does a bus with no device or a channel not open.
Option Explicit

Public Sub Main()
    Dim tx(1 To 3) As Byte, rx(1 To 2) As Byte
    Call OpenI2C(0, 0, 0)
    tx(1) = 16
    tx(2) = 11
    tx(3) = 22
    Debug.Print CStr(I2CCmd(0, &HA0, 3, tx, 0, 0)) ' expect-console: 0
    Debug.Print CStr(I2CCmd(0, &HA0, 1, tx, 2, rx)); " "; CStr(rx(1)); " "; CStr(rx(2)) ' expect-console: 0 11 22
    Debug.Print CStr(I2CCmd(0, &H42, 1, tx, 0, 0)) ' expect-console: -1

    ' The software channel reads what the port wrote, and writes what the port reads.
    Call OpenI2C(1, C.2, C.4, 400)
    rx(1) = 0
    rx(2) = 0
    Debug.Print CStr(I2CCmd(1, &HA0, 1, tx, 2, rx)); " "; CStr(rx(1)); " "; CStr(rx(2)) ' expect-console: 0 11 22
    tx(2) = 33
    tx(3) = 44
    Debug.Print CStr(I2CCmd(1, &HA0, 3, tx, 0, 0)); " "; CStr(I2CCmd(0, &HA0, 1, tx, 2, rx)); " "; CStr(rx(1)); " "; CStr(rx(2)) ' expect-console: 0 0 33 44
    Debug.Print CStr(I2CCmd(1, &H42, 1, tx, 0, 0)) ' expect-console: -1
    Call OpenI2C(2, D.2, D.3)
    Debug.Print CStr(I2CCmd(2, &HA0, 1, tx, 0, 0)); " "; CStr(I2CCmd(3, &HA0, 1, tx, 0, 0)); " "; CStr(I2CPutByte(3, &HA0)); " "; CStr(I2CGetByte(3, False)) ' expect-console: -1 -1 False 255

    Debug.Print ByteSteps(0) ' expect-console: True 44 False
    Debug.Print ByteSteps(1) ' expect-console: True 44 False
    Call CloseI2C(0)
    Call CloseI2C(1)
    Debug.Print CStr(I2CCmd(1, &HA0, 1, tx, 0, 0)) ' expect-console: -1
End Sub

' The byte routines: a read from the pointer 17 set in the same transaction, and an
' address nothing answers.
Private Function ByteSteps(ByVal channel As Byte) As String
    Dim ok As Boolean, b As Byte, nobody As Boolean
    Call I2CStart(channel)
    ok = I2CPutByte(channel, &HA0)
    ok = ok And I2CPutByte(channel, 17)
    Call I2CStart(channel)
    ok = ok And I2CPutByte(channel, &HA1)
    b = I2CGetByte(channel, False)
    Call I2CStop(channel)
    Call I2CStart(channel)
    nobody = I2CPutByte(channel, &H42)
    Call I2CStop(channel)
    ByteSteps = CStr(ok) & " " & CStr(b) & " " & CStr(nobody)
End Function
