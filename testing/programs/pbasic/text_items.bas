' vandrel: --language=pbasic
' A text of two or more characters where an output item wants a number is refused at its
' line; one character is its code. Names of the system library's routines are free for
' variables: no PBasic name reaches those routines.
len VAR Byte
left VAR Byte
right VAR Byte
mid VAR Byte
chr VAR Byte
fix VAR Byte
timer VAR Word
cstr VAR Byte
len = 3
left = 4
timer = 500
DEBUG DEC len, " ", DEC left, " ", DEC timer, CR
DEBUG DEC "x: ", len, CR  ' expect-error: a text of two or more characters is not a number
DEBUG HEX2 "ab", CR       ' expect-error: a text of two or more characters is not a number
DEBUG SDEC ? "ab", CR     ' expect-error: a text of two or more characters is not a number
DEBUG REP "ab"\2, CR      ' expect-error: a text of two or more characters is not a number
DEBUG DEC "A", " ", REP "z"\3, CR
END
