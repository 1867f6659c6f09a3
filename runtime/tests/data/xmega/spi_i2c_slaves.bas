' The SPI and I2C routines besides the hardware masters: a software SPI port on D.5
' (clock), D.6 (data out) and D.7 (data in) with a command, bytes and blocks; SPIC and TWIC
' as slaves, served by the program's own interrupt routines; software I2C channel 1 on E.0
' (clock) and E.1 (data) with a command and the byte routines.
Option Explicit

Private Volatile spiCount As Byte
Private Volatile i2cCount As Byte

ISR SPIC_INT()
    spiCount = spiCount + 1
End ISR

ISR TWIC_TWIS()
    i2cCount = i2cCount + 1
End ISR

Public Sub Main()
    Dim tx(1 To 3) As Byte, rx(1 To 3) As Byte
    tx(1) = &H9F
    Call DefineSPI(D.5, D.6, D.7)
    Call OpenSPI(1, &H2D, D.4, &HFF)
    Call SPICmd(1, 1, tx, 3, rx)
    Call SPIStart(1, 0)
    Debug.Print CStr(SPIPutByte(1, &H5A)); " "; CStr(SPIPutData(1, 2, tx)); " "; CStr(SPIGetData(1, 2, rx, 0))
    Call SPIStop(1, 0)
    Call CloseSPI(1)
    Call DefineSPI(0, 0, 0)

    Call OpenSPISlave(&HAC)
    Call OpenI2CSlave(&H86)
    Call OpenI2CSlave(&H84, &H02)

    Call OpenI2C(1, E.0, E.1, 400)
    Debug.Print CStr(I2CCmd(1, &HA0, 1, tx, 2, rx)); " "; CStr(rx(1))
    Call I2CStart(1)
    Debug.Print CStr(I2CPutByte(1, &HA1)); " "; CStr(I2CGetByte(1, False))
    Call I2CStop(1)
    Call CloseI2C(1)
    Debug.Print CStr(spiCount); " "; CStr(i2cCount)
End Sub
