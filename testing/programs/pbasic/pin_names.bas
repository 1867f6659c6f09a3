' vandrel: --language=pbasic
' A pin name stands for its pin number, in commands and in expressions; it is no
' variable, so it takes no value, no modifier and no loop.
Led PIN 3
Relay PIN Led + 6
x VAR Byte
HIGH Led                                   ' expect-pins: 0 148 1
LOW Led                                    ' expect-pins: 0 148 0
TOGGLE Relay                               ' expect-pins: 0 134 0 ' expect-pins: 0 134 1
x = Led * 10 + Relay
DEBUG DEC x, CR                            ' expect-console: 39
