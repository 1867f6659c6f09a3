' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000
' The SPI port as a slave: the simulated master exchanges four bytes with it, first &H10,
' then each time the complement of the byte it got last. The program's interrupt routine
' keeps each byte received and answers the next exchange with that byte plus one; the
' first answer is the byte written before.
Option Explicit

Private got(1 To 4) As Byte
Private Volatile count As Byte

ISR SPI_STC()
    count = count + 1
    got(count) = Register.SPDR
    Register.SPDR = got(count) + 1
End ISR

Public Sub Main()
    Call OpenSPISlave(&H80)
    Register.SPDR = &H55
    Do While count < 4
    Loop
    Debug.Print CStr(got(1)); " "; CStr(got(2)); " "; CStr(got(3)); " "; CStr(got(4)) ' expect-console: 16 170 238 84
End Sub
