' vandrel: --language=pbasic
' SEROUT to pin 16, the programming port, prints as DEBUG does; input reads nothing, and
' the compiler says so.
x VAR Byte
n VAR Byte                                 ' only a command reads it: laid out all the same
x = 42
SEROUT 16, 84, ["hi ", DEC x, CR]          ' expect-console: hi 42
SEROUT 16, 84, 10, [SDEC -x, " ", HEX2 x, CR] ' expect-console: -42 2A
SEROUT 16, 84, [DEC n, CR]                 ' expect-console: 0
SERIN 16, 84, [DEC x]                      ' expect-warning(7): SERIN has no effect on this target
SERIN 16, 84, 100, Late, [DEC x]           ' expect-warning(7): SERIN has no effect on this target
DEBUG DEC x, CR                            ' expect-console: 42
Late:
END
