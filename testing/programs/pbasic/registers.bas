' vandrel: --language=pbasic
' The stamp's register file by name, a Byte or Word indexed past itself (B0(1) is B1), and
' an array named without an index (its element 0).
i VAR Byte
arr VAR Byte(3)
Table DATA 42, 43
B0 = 1
B1 = 2
DEBUG DEC B0(1), " ", DEC W0, CR           ' expect-console: 2 513
B0(2) = 9
DEBUG DEC B2, CR                           ' expect-console: 9
i = 3
B0(i) = 5
DEBUG DEC B3, " ", DEC B0(i), CR           ' expect-console: 5 5
W1 = 1000
DEBUG DEC W0(1), CR                        ' expect-console: 1000
W0(2) = 77
DEBUG DEC W2, CR                           ' expect-console: 77
READ Table + 1, B0(4)
DEBUG DEC B4, CR                           ' expect-console: 43
W3.HIGHBYTE = 1
W3.LOWBYTE = 2
DEBUG DEC W3, " ", DEC B6, " ", DEC B7, CR   ' expect-console: 258 2 1
W11 = 0
W11.HIGHNIB = 5
W11.HIGHBIT = 0
B20 = 0
B20.HIGHNIB = 3
B20.BIT0 = 1
DEBUG HEX W11, " ", HEX B20, " ", DEC B20.BIT0, DEC B20.BIT1, CR ' expect-console: 5000 31 10
' The port registers' bits and nibbles, in any case.
DIRS = $20
DEBUG DEC dir5, DEC DIR4, CR               ' expect-console: 10
DIRS = 0
DIR5 = 1
DEBUG BIN DIRS, CR                         ' expect-console: 100000
OUTC = 3
OUT9 = 0
DEBUG BIN OUTS, " ", DEC OUTC, CR          ' expect-console: 100000000 1
arr = 4
arr(1) = arr + 1
DEBUG DEC arr(0), " ", DEC arr(1), CR      ' expect-console: 4 5
END
