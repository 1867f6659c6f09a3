' vandrel: --target-device=ATmega644P --device-parameter=clockFreq,16000000
' The second serial port's three ISRs go to the application all together or not at
' all; with all three, each must say that it replaces the system's.
Option Explicit
Dim iq(1 To 40) As Byte
Dim oq(1 To 40) As Byte

ISR USART1_RX() ' expect-error: the application must provide all or none of the three ISRs for Com2 ' expect-error: the application-provided ISR "~USART1_RX" replaces the one provided by the system
End ISR

ISR USART1_TX() Attribute(Override)
End ISR

Public Sub Main()
    Call OpenCom(2, 9600, iq, oq)
End Sub
