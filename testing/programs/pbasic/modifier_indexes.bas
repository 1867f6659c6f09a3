' vandrel: --language=pbasic
' An index on a modifier counts parts of its size from the named one (w.BIT0(2) is
' w.BIT2), for reading and storing, constant or from a variable; so does an index on a
' name declared over bits of a variable. An index past the variable is warned.
w VAR Word
i VAR Byte
b VAR Byte
flag VAR w.BIT1
n VAR w.NIB1
w = $A5C3
DEBUG BIN1 w.BIT0(2), BIN1 w.BIT2, " ", HEX w.NIB0(3), " ", HEX w.LOWBYTE(1), CR ' expect-console: 00 A A5
FOR i = 0 TO 15
  DEBUG BIN1 w.LOWBIT(15 - i)
NEXT
DEBUG CR                                   ' expect-console: 1010010111000011
w.NIB0(1) = 7
DEBUG HEX w, CR                            ' expect-console: A573
FOR i = 0 TO 3
  w.BIT4(i) = 1
NEXT
DEBUG HEX w, CR                            ' expect-console: A5F3
b = $0F
FOR i = 0 TO 1
  DEBUG HEX b.NIB0(i)
NEXT
DEBUG CR                                   ' expect-console: F0
w = $00F2
DEBUG BIN1 flag, BIN1 flag(1), " ", HEX n, HEX n(1), CR ' expect-console: 10 F0
n(2) = 9
DEBUG HEX w, CR                            ' expect-console: 90F2
b = w.BIT15(1)            ' expect-warning(9): index of "w.BIT15" is greater than the upper bound
END
