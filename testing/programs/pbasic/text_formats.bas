' vandrel: --language=pbasic
' A one-character text is its character code wherever an output item wants a number, and
' a variable may take the name of a routine of the system library.
len VAR Byte
timer VAR Word
len = 3
timer = 500
DEBUG DEC len, " ", DEC timer, CR          ' expect-console: 3 500
DEBUG DEC "A", " ", HEX "a", " ", REP "z"\3, CR ' expect-console: 65 61 zzz
DEBUG "x: ", DEC len, CR                   ' expect-console: x: 3
END
