' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' The I2C port as bus master: the simulated device holds a memory at address &HA0 whose
' first written byte sets its pointer. Commands write and read it back, byte by byte too;
' an address nothing answers fails, and so does a software channel.
Option Explicit

Public Sub Main()
    Dim tx(1 To 3) As Byte, rx(1 To 2) As Byte, ok As Boolean, b As Byte
    Call OpenI2C(0, 0, 0)
    tx(1) = 16
    tx(2) = 11
    tx(3) = 22
    Debug.Print CStr(I2CCmd(0, &HA0, 3, tx, 0, 0)) ' expect-console: 0
    Debug.Print CStr(I2CCmd(0, &HA0, 1, tx, 2, rx)); " "; CStr(rx(1)); " "; CStr(rx(2)) ' expect-console: 0 11 22
    Debug.Print CStr(I2CCmd(0, &H42, 1, tx, 0, 0)) ' expect-console: -1
    ' Software channels are not built: nothing answers on them.
    Call OpenI2C(1, 5, 6)
    Debug.Print CStr(I2CCmd(1, &HA0, 1, tx, 0, 0)); " "; CStr(I2CPutByte(1, &HA0)) ' expect-console: -1 False

    Call I2CStart(0)
    ok = I2CPutByte(0, &HA0)
    ok = ok And I2CPutByte(0, 17)
    Call I2CStart(0)
    ok = ok And I2CPutByte(0, &HA1)
    b = I2CGetByte(0, False)
    Call I2CStop(0)
    Debug.Print CStr(ok); " "; CStr(b) ' expect-console: True 22
    Call I2CStart(0)
    Debug.Print CStr(I2CPutByte(0, &H42)) ' expect-console: False
    Call I2CStop(0)
    Call CloseI2C(0)
End Sub
