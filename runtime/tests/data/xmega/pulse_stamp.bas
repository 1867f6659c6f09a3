' vandrel: --language=pbasic
' The stamp language's pin timing commands: pulses, a pin's time to change, transitions
' counted, a tone and a telephone tone, PWM, shifts in their modes and serial bytes.
x VAR Word
b VAR Byte
PULSOUT 4, 100
PULSIN 3, 1, x
RCTIME 3, 0, x
COUNT 3, 20, x
FREQOUT 4, 100, 440, 880
DTMFOUT 4, 20, 10, [1, 5]
PWM 4, 128, 5
SHIFTOUT 4, 10, MSBFIRST, [%110\3]
SHIFTIN 3, 10, LSBPOST, [x\4]
b = x
SEROUT 4, 84, ["A", b]
DEBUG DEC x, CR
END
