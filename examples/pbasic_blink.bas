' vandrel: --language=pbasic
' Compile with: vandrel --language=pbasic pbasic_blink.bas
' PBasic: blink the LED on pin 3 a number of times read from the DATA area, counting on
' the debug console.
' {$STAMP BS2}
' {$PBASIC 2.5}
Led PIN 3
Blinks DATA 3
times VAR Byte
i VAR Byte

Main:
  READ Blinks, times
  FOR i = 1 TO times
    HIGH Led
    PAUSE 250
    LOW Led
    PAUSE 250
    DEBUG "blink ", DEC i, CR
  NEXT
  END
