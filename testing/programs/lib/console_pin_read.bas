' vandrel: --no-code --target-device=ATmega328P --code-type=c
' A console sent through a pin has no input.
Option Explicit
Option Console Pin 5

Public Sub Main()
    Dim b As Byte
    b = Console.Read() ' expect-error: "Console.Read" is not supported when using a console pin
End Sub
