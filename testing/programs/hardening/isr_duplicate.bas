' vandrel: --target-device=ATmega2560 --no-code
' A second routine for one vector is refused, and the first one stays.
ISR INT0()
End ISR

ISR INT0() ' expect-error: an ISR for "INT0" is already defined in module "isr_duplicate" at line 3
End ISR

Sub Main()
End Sub
