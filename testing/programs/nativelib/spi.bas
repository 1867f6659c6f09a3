' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' The SPI port as master: the simulated device on it answers each byte with its
' complement. Single bytes, blocks, a command with its chip selected, and the chip-select
' pin's level around them.
Option Explicit

Public Sub Main()
    Dim tx(1 To 3) As Byte, rx(1 To 3) As Byte
    tx(1) = &H01
    tx(2) = &H80
    tx(3) = &HF0
    Call OpenSPI(1, &H01, D.7)
    Debug.Print CStr(GetPin(D.7)); " "; CStr(SPIPutByte(1, &H5A)); " "; CStr(SPIGetByte(1)) ' expect-console: 1 165 255
    Call SPIStart(1, 0)
    Debug.Print CStr(GetPin(D.7)); " "; CStr(SPIPutData(1, 3, tx)); " "; CStr(SPIGetData(1, 2, rx, &H0F)); " "; CStr(rx(1)); " "; CStr(rx(2)) ' expect-console: 0 3 2 240 240
    Call SPIStop(1, 0)
    Call SPICmd(1, 3, tx, 3, rx)
    Debug.Print CStr(GetPin(D.7)); " "; CStr(rx(1)); " "; CStr(rx(2)); " "; CStr(rx(3)) ' expect-console: 1 255 255 255
    Call CloseSPI(1)
End Sub
