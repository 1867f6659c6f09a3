' vandrel: --no-code --target-device=ATtiny2313 --code-type=c --error-limit=1000
' A chip without an ADC; its USART is the console, which reads too.
Option Explicit

Public Sub Main()
    Dim i As Integer, b As Byte
    i = GetADC(5) ' expect-error: the "attiny2313" does not have an ADC
    b = Console.Read()
End Sub
