' vandrel: --no-code --target-device=ATtiny84 --code-type=c --error-limit=1000
' A chip without a USART: its console needs a pin, and has no input.
Option Explicit

Public Sub Main()
    Dim b As Byte
    Debug.Print "x" ' expect-error: no console pin or serial channel is specified, see "Option Console"
    b = Console.Read() ' expect-error: the "attiny84" does not support "Console.Read"
End Sub
