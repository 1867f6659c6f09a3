' vandrel: --target-device=ATmega328P --device-parameter=clockFreq,16000000 --device-parameter=rtcFreq,1000
' The watchdog, the runs counted in Persistent memory across the resets it makes: kept alive it
' lets the program run; left alone it restarts the program, which then sees the
' watchdog's reset flag (bit 3); ResetProcessor restarts it the same way. Each start
' opens the console, and the chip signs on.
Option Explicit

Public Runs As Persistent Byte

Public Sub Main()
    Dim i As Integer
    If FirstTime() Then
        Runs = 0
    End If
    Runs = Runs + 1
    Select Case Runs
    Case 1
        Call OpenWatchdog(0)
        For i = 1 To 10
            Call Sleep(0.005)
            Call Watchdog()
        Next
        Debug.Print "kept alive" ' expect-console: kept alive
        Do
        Loop
    Case 2
        ' expect-console: Vandrel
        Debug.Print "restarted, flags "; CStr(Register.ResetFlags And &H08) ' expect-console: restarted, flags 8
        Call ResetProcessor()
    Case Else
        Call CloseWatchdog()
        ' expect-console: Vandrel
        Debug.Print "reset again, flags "; CStr(Register.ResetFlags And &H08) ' expect-console: reset again, flags 8
    End Select
End Sub
