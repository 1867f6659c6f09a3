' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000 --device-parameter=rtcFreq,1000
' A program that opens an X-10 channel and gives both of the interface's interrupt routines,
' the zero-cross input's (INT0) and the one on the clock timer's second compare unit, serves
' the interface itself: the crossings of the simulated mains (60 Hz, an edge each 8.3 ms)
' come to its own routine.
Option Explicit

Private rxq(1 To 20) As Byte
Private txq(1 To 20) As Byte
Private crossings As Byte
Private steps As Byte

ISR INT0()
    crossings = crossings + 1
End ISR

ISR TIMER0_COMPB()
    steps = steps + 1
End ISR

Public Sub Main()
    Call OpenQueue(rxq, 20)
    Call OpenQueue(txq, 20)
    Call DefineX10(1, B.3, B.5, 0)
    Call OpenX10(1, rxq, txq)
    Call Delay(0.1)
    Debug.Print CStr(crossings > 5); " "; CStr(steps) ' expect-console: True 0
End Sub
