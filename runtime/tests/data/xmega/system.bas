' The watchdog opened, restarted and closed, waits for a port's interrupt and a
' comparator's, a sleep in power-down mode and the reset.
Option Explicit

Public Sub Main()
    Call OpenWatchdog(7)
    Call Watchdog()
    Call CloseWatchdog()
    Call WaitForInterrupt(&H01, waitPinChangeC0)
    Call WaitForInterrupt(2, waitAnalogCompA1)
    Call CPUsleep(&H82)
    Call ResetProcessor()
End Sub
