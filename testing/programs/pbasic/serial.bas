' vandrel: --language=pbasic
' SEROUT to pin 16, the programming port, prints as DEBUG does; input reads nothing on
' a VM device.
x VAR Byte
n VAR Byte                                 ' only a command reads it: laid out all the same
x = 42
SEROUT 16, 84, ["hi ", DEC x, CR]          ' expect-console: hi 42
SEROUT 16, 84, 10, [SDEC -x, " ", HEX2 x, CR] ' expect-console: -42 2A
SEROUT 16, 84, [DEC n, CR]                 ' expect-console: 0
SERIN 16, 84, [DEC x]
SERIN 16, 84, 100, Late, [DEC x]
DEBUG DEC x, CR                            ' expect-console: 42
Late:
END
