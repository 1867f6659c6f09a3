' vandrel: --language=pbasic
' An alias of a Bit or Nibble variable, or of one of its bits, reaches the bits of its
' host where the packing put them, also through a chain of such aliases: each write is
' read back through the host and through the other variables that share its byte.
x VAR Bit
f VAR Bit
g VAR f
h VAR g
n VAR Nib
m VAR Nib
k VAR m.BIT2
j VAR k
w VAR Byte
lo VAR w.LOWNIB
hb VAR lo.BIT3
x = 0
f = 0
h = 1
DEBUG DEC x, DEC f, DEC g, CR                  ' expect-console: 011
n = 0
m = 0
j = 1
DEBUG DEC n, " ", DEC m, " ", DEC k, CR        ' expect-console: 0 4 1
m = 11
DEBUG DEC k, DEC j, CR                         ' expect-console: 00
w = 0
hb = 1
DEBUG DEC w, CR                                ' expect-console: 8
