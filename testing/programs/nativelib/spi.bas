' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' SPI masters. On the SPI port the simulated device answers each byte with its complement.
' Single bytes, blocks, a command with its chip selected, and the chip-select pin's level
' around them; a command reads by sending zeros, or the channel's fill byte when OpenSPI
' gives one. Then a software port on the pins D.2 (clock), D.3 (data out) and D.4 (data
' in) for every channel, in the channel's bit order and clock polarity and phase, until
' the hardware port comes back. Its device, selected by D.7, answers each byte with the
' complement of the byte before it (255 for the first); not selected, its line is high.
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
    ' A channel not open moves nothing.
    Debug.Print CStr(SPIPutByte(4, &H5A)); " "; CStr(SPIPutData(4, 3, tx)) ' expect-console: 0 0
    ' A fill byte given: a command sends it while it reads, and the device answers 255 with 0.
    Call OpenSPI(4, &H01, D.7, &HFF)
    Call SPICmd(4, 1, tx, 3, rx)
    Debug.Print CStr(rx(1)); " "; CStr(rx(2)); " "; CStr(rx(3)) ' expect-console: 0 0 0
    Call CloseSPI(4)

    ' The software port: polarity 0, phase 0, most significant bit first.
    Call DefineSPI(D.2, D.3, D.4)
    Call OpenSPI(2, &H00, D.7)
    Call SPIStart(2, 0)
    Debug.Print CStr(SPIPutByte(2, &H5A)); " "; CStr(SPIPutByte(2, &H0F)); " "; CStr(GetPin(D.2)) ' expect-console: 255 165 0
    Call SPIStop(2, 0)
    ' Polarity 1, phase 1, least significant bit first, at the slowest rate: the clock idles
    ' high, and a byte sent in one order comes back in the other.
    Call OpenSPI(3, &H2F, D.7)
    Call SPIStart(3, 0)
    Debug.Print CStr(SPIPutByte(3, &H01)); " "; CStr(SPIPutByte(3, &H80)); " "; CStr(GetPin(D.2)) ' expect-console: 15 254 1
    Call SPIStop(3, 0)
    Call SPICmd(2, 2, tx, 2, rx)
    Debug.Print CStr(GetPin(D.7)); " "; CStr(rx(1)); " "; CStr(rx(2)) ' expect-console: 1 127 255
    Debug.Print CStr(SPIPutByte(1, &H33)) ' expect-console: 255

    Call DefineSPI(0, 0, 0)
    Debug.Print CStr(SPIPutByte(1, &H33)) ' expect-console: 204
    Call CloseSPI(1)
    Call CloseSPI(2)
    Call CloseSPI(3)
End Sub
