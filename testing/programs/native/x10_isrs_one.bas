' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000 --device-parameter=rtcFreq,1000
' With an X-10 channel open, the interface's two interrupt routines are the program's only
' together: the clock timer's second compare unit (which times the half cycles) alone is
' refused. Without OpenX10 the vectors would be the program's own (native/isr.bas).
Option Explicit

Private rxq(1 To 20) As Byte
Private txq(1 To 20) As Byte

ISR TIMER0_COMPB() ' expect-error: when OpenX10() is used, the application must provide both or neither ISRs TIMER0_COMPB and INT0
End ISR

Public Sub Main()
    Call OpenQueue(rxq, 20)
    Call OpenQueue(txq, 20)
    Call DefineX10(1, B.3, B.5, 0)
    Call OpenX10(1, rxq, txq)
End Sub
