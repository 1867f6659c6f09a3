' Waits for the window of comparator ACA's pair, the input inside it, and for ACB's, the
' input outside it.
Option Explicit

Public Sub Main()
    Call WaitForInterrupt(1, waitAnalogCompAW)
    Call WaitForInterrupt(3, waitAnalogCompBW)
End Sub
