' vandrel: --no-code --target-device=ATmega328P
' An interrupt routine may not be Private.
Option Explicit
Private ISR ADC() ' expect-error: ISR procedure "~ADC" must be Public
End ISR
Public Sub Main()
End Sub
