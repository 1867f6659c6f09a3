' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000 --device-parameter=swUartDivisor,64 --device-parameter=swUartMinSpeed,19200 --device-parameter=swUartMaxSpeed,9600
' The software UART's highest speed may not lie below its lowest, and it shares its timer
' with no 8-bit PWM.
' expect-error@0: the specified maximum baud rate for the SW UART is less than the specified minimum baud rate
' expect-error@0: an application cannot use both the software UART and 8-bit PWM on the atmega328P
Option Explicit
Dim iq(1 To 40) As Byte
Dim oq(1 To 40) As Byte

Public Sub Main()
    Dim ok As Boolean
    Call OpenCom(3, 9600, iq, oq)
    Call OpenPWM8(1, 1000.0, 0, ok)
End Sub
