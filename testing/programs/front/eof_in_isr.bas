' vandrel: --no-code --target-device=ATmega328P
' The end of the file inside an interrupt routine.
ISR INT0()
    Dim i As Byte
' expect-error@6: End of file reached without seeing 'End ISR'
