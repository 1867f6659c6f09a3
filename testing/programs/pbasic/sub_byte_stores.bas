' vandrel: --language=pbasic
' Commands that store into Nibs and Bits that do not start a byte, and into a Nib that
' only its bit aliases use (a maze solver's turns kept in EEPROM, an infrared decoder's
' flags): the neighbours keep their values.
first VAR Nib
turn VAR Nib
flag VAR Bit
mark VAR Bit
w VAR Word
code VAR Nib
seen VAR code.BIT1
last VAR code.BIT3
after VAR Byte
Turns DATA 5, 3, 1, 2, $34, $12
first = 9
after = 77
READ 0, turn
DEBUG DEC first, " ", DEC turn, CR             ' expect-console: 9 5
READ 1, turn, mark
DEBUG DEC first, " ", DEC turn, " ", DEC mark, CR ' expect-console: 9 3 1
READ 3, flag
DEBUG DEC flag, " ", DEC mark, CR              ' expect-console: 0 1
READ 0, w.NIB1
DEBUG HEX w, CR                                ' expect-console: 50
w = $FFFF
READ 1, w
DEBUG HEX w, CR                                ' expect-console: 3
READ 4, WORD w
DEBUG HEX w, CR                                ' expect-console: 1234
READ 4, WORD turn
DEBUG DEC first, " ", HEX turn, CR             ' expect-console: 9 4
LOOKUP 2, [4, 6, 8], turn
LOOKDOWN 6, [4, 6, 8], flag
DEBUG DEC first, " ", DEC turn, " ", DEC flag, " ", DEC mark, CR ' expect-console: 9 8 1 1
seen = 1
last = 1
DEBUG BIN1 seen, BIN1 last, " ", DEC after, CR ' expect-console: 11 77
seen = 0
DEBUG BIN1 seen, BIN1 last, " ", DEC after, CR ' expect-console: 01 77
