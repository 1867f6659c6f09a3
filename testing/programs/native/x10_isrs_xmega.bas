' vandrel: --target-device=atxmega128a1 --device-parameter=clockFreq,32000000 --device-parameter=rtcFreq,1000
' On an ATxmega the interface's interrupts are the clock timer's compare B (TCC1) and the
' first comparator of ACA: the timer's routine alone is refused. The clock's own tick, on
' compare A of the same timer, stays the system's.
Option Explicit

Private rxq(1 To 20) As Byte
Private txq(1 To 20) As Byte

ISR TCC1_CCB() ' expect-error: when OpenX10() is used, the application must provide both or neither ISRs TCC1_CCB and ACA_AC0
End ISR

ISR TCC1_CCA() ' expect-error: the RTC ISR ("~TCC1_CCA") cannot be replaced by the application
End ISR

Public Sub Main()
    Call OpenQueue(rxq, 20)
    Call OpenQueue(txq, 20)
    Call DefineX10(1, D.3, D.5, 0)
    Call OpenX10(1, rxq, txq)
End Sub
