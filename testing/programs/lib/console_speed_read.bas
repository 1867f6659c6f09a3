' vandrel: --no-code --target-device=ATmega328P --code-type=c
' A console whose speed is zero receives nothing.
Option Explicit
Option ConsoleSpeed 0

Public Sub Main()
    Dim s As String
    s = Console.ReadLine() ' expect-error: console input is not supported when ConsoleSpeed is set to zero
End Sub
