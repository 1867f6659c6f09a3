' vandrel: --target-device=TQ24
' Constant pin and interrupt arguments that the device refuses, found as the calls' code
' is generated.
Option Explicit
Dim words(1 To 4) As Integer

Public Sub Main()
    Call InputCaptureEx(C.7, words, 2, 0) ' expect-warning(3): parameter 1 of InputCaptureEx, pin 5 (&H05) is not valid for input capture on the "TQ24"
    Call WaitForInterrupt(0, 3) ' expect-warning(3): the specified interrupt number (3, &H03) for WaitForInterrupt is not supported for target device "TQ24"
    Call WaitForInterrupt(0, 2)
End Sub
