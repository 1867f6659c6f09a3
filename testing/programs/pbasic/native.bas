' vandrel: --language=pbasic --target-device=ATmega328P --device-parameter=clockFreq,16000000
' expect-error@1: PBasic modules can be compiled only for TQVM devices
' A PBasic module is refused for a native device at once, before any code is made.
x VAR Byte
x = 3
DEBUG DEC x, CR
END
