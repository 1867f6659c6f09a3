' vandrel: --device-parameter=rtcFreq,1000
' The console opened and a clock ticking 1000 times a second: what a program that keeps
' time carries.
Option Explicit
Option ConsoleSpeed 19200

Public Sub Main()
End Sub
