' vandrel: --target-device=ATmega2560 --device-parameter=clockFreq,16000000 --device-parameter=rtcFreq,1000
' The zero-cross input's routine alone is refused too; on this chip the clock runs on
' timer 2.
Option Explicit

Private rxq(1 To 20) As Byte
Private txq(1 To 20) As Byte

ISR INT0() ' expect-error: when OpenX10() is used, the application must provide both or neither ISRs TIMER2_COMPB and INT0
End ISR

Public Sub Main()
    Call OpenQueue(rxq, 20)
    Call OpenQueue(txq, 20)
    Call DefineX10(1, B.3, B.5, 0)
    Call OpenX10(1, rxq, txq)
End Sub
