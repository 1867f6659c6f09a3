' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000 --device-parameter=rtcFreq,1000 --device-parameter=swUartDivisor,64 --device-parameter=swUartMaxSpeed,9600
' An application's interrupt routine at a vector whose system routine the program uses:
' the console's serial port and the real-time clock's tick stay the system's; another
' system routine gives way only to an ISR that says it replaces it (Override), and a
' capture only to both of its ISRs.
Option Explicit
Dim iq(1 To 40) As Byte
Dim oq(1 To 40) As Byte
Dim words(1 To 4) As Integer

ISR USART_RX() ' expect-error: the application cannot replace ISRs for Com1 ' expect-error: the application-provided ISR "~USART_RX" replaces the one provided by the system
End ISR

ISR TIMER0_COMPA() ' expect-error: the RTC ISR ("~TIMER0_COMPA") cannot be replaced by the application
End ISR

ISR INT0() ' expect-error: the application-provided ISR "~INT0" replaces the one provided by the system
End ISR

ISR INT1() Attribute(Override)
End ISR

ISR TIMER1_CAPT() ' expect-error: the application must provide all or none of the two ISRs for Capture 1 ' expect-error: the application-provided ISR "~TIMER1_CAPT" replaces the one provided by the system
End ISR

' A pin-change group: the vector of its mask register (port C's is PCINT1).
ISR PCINT1() ' expect-error: the application-provided ISR "~PCINT1" replaces the one provided by the system
End ISR

' Vectors whose system routines the program does not use are the application's.
ISR PCINT0()
End ISR

Public Sub Main()
    Call OpenCom(1, 9600, iq, oq)
    Call WaitForInterrupt(0, 0)
    Call WaitForInterrupt(0, 1)
    Call WaitForInterrupt(0, 34)
    Call InputCapture(words, 2, 0)
End Sub
