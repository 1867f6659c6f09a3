' The SPI master on SPIC and the I2C master on TWIC: a command on each, with single bytes,
' blocks and the byte routines besides, and the ports closed again.
Option Explicit

Public Sub Main()
    Dim tx(1 To 3) As Byte, rx(1 To 3) As Byte
    tx(1) = &H9F
    Call OpenSPI(1, &HAD, D.4, &HFF)
    Call SPICmd(1, 1, tx, 3, rx)
    Call SPIStart(1, 0)
    Debug.Print CStr(SPIPutByte(1, &H5A)); " "; CStr(SPIGetData(1, 2, rx, 0))
    Call SPIStop(1, 0)
    Call CloseSPI(1)

    Call OpenI2C(0, 0, 0, 400)
    Debug.Print CStr(I2CCmd(0, &HA0, 1, tx, 2, rx)); " "; CStr(rx(1))
    Call I2CStart(0)
    Debug.Print CStr(I2CPutByte(0, &HA1)); " "; CStr(I2CGetByte(0, False))
    Call I2CStop(0)
    Call CloseI2C(0)
End Sub
