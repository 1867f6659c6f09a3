' vandrel: --language=pbasic
' A comparison stored into a Byte, a Nib, a Bit or a Word, or taking part in arithmetic,
' is the number 1 when it holds and 0 when it does not (operators go left to right).
b VAR Byte
n VAR Nib
t VAR Bit
w VAR Word
v VAR Word
w = 5
b = w > 1
n = w > 1
t = w > 1
v = w > 1
DEBUG DEC b, " ", DEC n, " ", DEC t, " ", DEC v, CR ' expect-console: 1 1 1 1
b = w < 1
n = w = 1
t = w <> 5
v = w >= 6
DEBUG DEC b, " ", DEC n, " ", DEC t, " ", DEC v, CR ' expect-console: 0 0 0 0
b = 7
b = b + (w = 5) * 10
t = NOT (w = 5)
DEBUG DEC b, " ", DEC t, CR                          ' expect-console: 80 0
w.BIT3 = w = 5
b.NIB1 = w > 0
DEBUG DEC w, " ", DEC b, CR                          ' expect-console: 13 16
END
