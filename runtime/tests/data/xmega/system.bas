' The watchdog opened, restarted and closed, a sleep in power-down mode and the reset.
Option Explicit

Public Sub Main()
    Call OpenWatchdog(7)
    Call Watchdog()
    Call CloseWatchdog()
    Call CPUsleep(&H82)
    Call ResetProcessor()
End Sub
