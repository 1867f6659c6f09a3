' A program that opens an X-10 channel and gives both of the interface's interrupt routines
' (the clock timer's compare B and the first comparator of ACA) serves the interface
' itself.
Option Explicit

Private rxq(1 To 20) As Byte
Private txq(1 To 20) As Byte
Private crossings As Byte
Private steps As Byte

ISR ACA_AC0()
    crossings = crossings + 1
End ISR

ISR TCC1_CCB()
    steps = steps + 1
End ISR

Public Sub Main()
    Call OpenQueue(rxq, 20)
    Call OpenQueue(txq, 20)
    Call DefineX10(1, D.3, D.5, 0)
    Call OpenX10(1, rxq, txq)
    Debug.Print CStr(crossings); " "; CStr(steps)
End Sub
