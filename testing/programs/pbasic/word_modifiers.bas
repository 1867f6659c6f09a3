' vandrel: --language=pbasic
' A program that tests every bit, nibble and byte of a Word by its modifiers, and names
' over them: each modifier name is one more alias of the Word, and the Word stays kept
' while only its aliases are used.
w VAR Word
x VAR Word
hi VAR x.HIGHBYTE
top VAR hi.HIGHNIB
flag VAR top.BIT3
w = $A5C3
DEBUG BIN1 w.BIT15
DEBUG BIN1 w.BIT14
DEBUG BIN1 w.BIT13
DEBUG BIN1 w.BIT12
DEBUG BIN1 w.BIT11
DEBUG BIN1 w.BIT10
DEBUG BIN1 w.BIT9
DEBUG BIN1 w.BIT8
DEBUG BIN1 w.BIT7
DEBUG BIN1 w.BIT6
DEBUG BIN1 w.BIT5
DEBUG BIN1 w.BIT4
DEBUG BIN1 w.BIT3
DEBUG BIN1 w.BIT2
DEBUG BIN1 w.BIT1
DEBUG BIN1 w.BIT0
DEBUG CR                                   ' expect-console: 1010010111000011
DEBUG HEX w.NIB3, HEX w.NIB2, HEX w.NIB1, HEX w.NIB0, " ", HEX w.HIGHBYTE, " ", HEX w.LOWBYTE, CR  ' expect-console: A5C3 A5 C3
DEBUG BIN1 w.HIGHBIT, BIN1 w.LOWBIT, " ", HEX w.HIGHNIB, HEX w.LOWNIB, " ", HEX w.BYTE1.NIB0, CR  ' expect-console: 11 A3 5
flag = 1
DEBUG HEX x, CR                            ' expect-console: 8000
top = 3
DEBUG HEX x, " ", BIN1 flag, CR            ' expect-console: 3000 0
END
