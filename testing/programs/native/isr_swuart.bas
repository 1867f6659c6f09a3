' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000 --device-parameter=swUartMinSpeed,0
' The software UART needs its timer's divisor and its range of speeds.
' expect-error@0: no divisor has been specified for the SW UART
' expect-error@0: no minimum baud rate has been specified for the SW UART
' expect-error@0: no maximum baud rate has been specified for the SW UART
Option Explicit
Dim iq(1 To 40) As Byte
Dim oq(1 To 40) As Byte

Public Sub Main()
    Call OpenCom(3, 9600, iq, oq)
End Sub
