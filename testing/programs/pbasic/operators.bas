' vandrel: --language=pbasic
' The operators and functions that compute on words, folded and computed on the device,
' the signed number formats and the bytes of STR.
w VAR Word
n VAR Byte
v VAR Word
text VAR Byte(5)
t VAR Bit
nb VAR Nib
Shifted CON 1 << 4 + 1
w = 1000
v = 3
n = 2
DEBUG DEC w ** 5000, " ", DEC w */ $0180, " ", DEC Shifted, " ", DEC 1000 ** 5000, CR
' expect-console@-1: 76 1500 17 76
DEBUG DEC w << n, " ", DEC w >> n, " ", DEC w << 16, " ", DEC $8001 >> 15, CR
' expect-console@-1: 4000 250 0 1
DEBUG DEC 12345 DIG 0, DEC 12345 DIG 4, DEC 12345 DIG 5, " ", DEC w DIG n, DEC w DIG v, DEC w DIG 7, CR
' expect-console@-1: 510 010
DEBUG DEC w MAX 500, " ", DEC w MIN 2000, " ", DEC w MAX v, " ", DEC 7 MIN 9, CR
' expect-console@-1: 500 2000 3 9
w = %1101
DEBUG BIN %1101 REV 4, " ", BIN w REV 4, " ", BIN w REV n, " ", BIN w REV 0, CR
' expect-console@-1: 1011 1011 10 0
w = -5
DEBUG DEC ABS w, " ", DEC ABS 7, " ", DEC ABS $8000, CR
' expect-console@-1: 5 7 32768
DEBUG DEC DCD 3, " ", DEC DCD n, " ", DEC NCD 0, " ", DEC NCD %1001, " ", DEC NCD w, CR
' expect-console@-1: 8 4 0 4 16
w = 64
DEBUG SDEC SIN w, " ", SDEC COS w, " ", SDEC SIN 0, " ", SDEC COS 128, " ", SDEC SIN 32, CR
' expect-console@-1: 127 0 0 -127 90
DEBUG DEC SQR 100, " ", DEC SQR 99, " ", DEC SQR w, " ", DEC SQR 65535, CR
' expect-console@-1: 10 9 8 255
w = -26
DEBUG SDEC w, " ", SHEX w, " ", ISHEX w, " ", SBIN w, " ", ISBIN w, CR
' expect-console@-1: -26 -1A -$1A -11010 -%11010
DEBUG SDEC4 w, " ", ISHEX4 w, " ", SDEC 26, " ", ISHEX 26, " ", SDEC $8000, CR
' expect-console@-1: -0026 -$001A 26 $1A -32768
DEBUG SDEC ? w                             ' expect-console: w = -26
' A Bit or Nibble keeps the low bits of a word, folded or computed.
t = 3 MIN 1000
nb = w MAX 1000
DEBUG DEC t, " ", DEC nb, CR               ' expect-console: 0 8
t = w
nb = w << 1
DEBUG DEC t, " ", DEC nb, CR               ' expect-console: 0 12
text(0) = "H"
text(1) = "i"
text(2) = "!"
DEBUG STR text, CR                         ' expect-console: Hi!
DEBUG STR text\2, "|", STR text\n, CR      ' expect-console: Hi|Hi
text(3) = "a"
text(4) = "b"
DEBUG STR text, CR                         ' expect-console: Hi!ab
END
