' vandrel: --language=pbasic
' One program for both back ends: the register file with its modifiers and element
' indexes, output formats, GOSUB and RETURN, ON GOTO and BRANCH, LOOKUP and LOOKDOWN,
' and the operators of words.
x VAR Byte
w VAR Word
part VAR w.HIGHBYTE
i VAR Nib
W1 = $1234
DEBUG HEX W1.HIGHBYTE, " ", HEX B2, " ", HEX B3, CR     ' expect-console: 12 34 12
B0 = 7
B0(1) = 9
W2(1) = 500
DEBUG DEC B1, " ", DEC W3, CR              ' expect-console: 9 500
w = $ABCD
part = part + 1
w.BIT0 = 0
DEBUG IHEX w, " ", HEX w.LOWNIB, " ", BIN4 w.HIGHNIB, CR ' expect-console: $ACCC C 1010
DEBUG DEC5 42, " ", DEC2 1234, " ", SDEC -42, " ", ISBIN -5, CR ' expect-console: 00042 34 -42 -%101
DEBUG REP "*"\3, " ", 65, CR               ' expect-console: *** A
x = 3
DEBUG ? x                                  ' expect-console: x = 3
text VAR Byte(4)
text(0) = "o"
text(1) = "k"
DEBUG STR text\1, " ", STR text, CR        ' expect-console: o ok
w = x > 2
DEBUG DEC w, CR                            ' expect-console: 1
GOSUB Twice
GOSUB Twice
DEBUG DEC x, CR                            ' expect-console: 12
FOR i = 0 TO 2
  ON i GOSUB Twice, Once
NEXT
DEBUG DEC x, CR                            ' expect-console: 25
LOOKUP 2, [10, 20, "ab"], w
DEBUG DEC w, CR                            ' expect-console: 97
LOOKUP 9, [10, 20], w
DEBUG DEC w, CR                            ' expect-console: 97
LOOKDOWN 20, [10, 20, 30], w
DEBUG DEC w, CR                            ' expect-console: 1
LOOKDOWN 25, < [10, 20, 30], w
DEBUG DEC w, CR                            ' expect-console: 2
i = 1
BRANCH i, [Zero, One]
Zero:
DEBUG "zero", CR
One:
DEBUG "one", CR                            ' expect-console: one
w = 1000
DEBUG DEC w ** 1000, " ", DEC w */ 512, " ", DEC w DIG 2, " ", DEC w MAX 600, CR ' expect-console: 15 2000 0 600
DEBUG DEC 1 << 4, " ", DEC %1011 REV 4, " ", DEC NCD 256, " ", DEC DCD 3, CR ' expect-console: 16 13 9 8
DEBUG DEC SQR 1000, " ", SDEC SIN 64, " ", SDEC COS 128, " ", DEC ABS -9, CR ' expect-console: 31 127 -127 9
END

Twice:
  x = x * 2
RETURN

Once:
  x = x + 1
RETURN
