' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000 --device-parameter=swUartDivisor,64 --device-parameter=swUartMinSpeed,19200 --device-parameter=swUartMaxSpeed,9600
' The software UART's highest speed may not lie below its lowest.
' expect-error@0: the specified maximum baud rate for the SW UART is less than the specified minimum baud rate
Option Explicit
Dim iq(1 To 40) As Byte
Dim oq(1 To 40) As Byte

Public Sub Main()
    Call OpenCom(3, 9600, iq, oq)
End Sub
