' The console opened at 19200 baud and nothing sent: what a program that talks carries.
Option Explicit
Option ConsoleSpeed 19200

Public Sub Main()
End Sub
