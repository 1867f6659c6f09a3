' vandrel: --language=pbasic --target-device=ATmega328P --device-parameter=clockFreq,16000000
' The stamp language's pin commands natively: stamp pin 4 (port D bit 6) is wired to stamp
' pin 3 (port D bit 5) in the simulated device. Shifts leave the data pin at the last bit
' they sent, which the shifts in then read in every mode; a tone and PWM run their time.
x VAR Word
SHIFTOUT 4, 10, MSBFIRST, [%110\3]
SHIFTIN 3, 10, MSBPRE, [x\4]
DEBUG DEC x, CR                            ' expect-console: 0
SHIFTOUT 4, 10, LSBFIRST, [%110\3]
SHIFTIN 3, 10, LSBPOST, [x\4]
DEBUG DEC x, CR                            ' expect-console: 15
SHIFTIN 3, 10, MSBPOST, [x\16]
DEBUG DEC x, CR                            ' expect-console: 65535
DTMFOUT 4, 20, 10, [1, 5]
PWM 4, 128, 5
OUTPUT 4
DEBUG "done", CR                           ' expect-console: done
END
