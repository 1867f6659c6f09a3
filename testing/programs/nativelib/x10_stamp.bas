' vandrel: --language=pbasic --target-device=ATmega328P --device-parameter=clockFreq,16000000
' XOUT through the simulated power-line interface (zero crossings on pin 8, mode pin 9),
' two cycles of each command when not given: it ends once its commands are on the line.
DEBUG "start", CR                                 ' expect-console: start
XOUT 9, 8, [0\0, 0\18\1]
DEBUG "sent", CR                                  ' expect-console: sent
