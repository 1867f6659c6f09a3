' vandrel: --language=pbasic
' Bit and Nibble variables as loop controls, selections and counters: a Bit counts 0 to 1
' (and is 0 again after its loop),
' a Nibble selects its case, one more than 15 is 0 in a Nibble and one more than 1 is 0
' in a Bit, and an alias on a bit of a Nibble reads and writes that bit.
b VAR Bit
q VAR Nib
n VAR Nib
w VAR Nib
a VAR w.BIT1
FOR b = 0 TO 1
  DEBUG DEC b
NEXT
DEBUG CR                                   ' expect-console: 01
FOR q = 0 TO 2
  SELECT q
    CASE 1
      DEBUG "one "
    CASE ELSE
      DEBUG "other "
  ENDSELECT
NEXT
DEBUG CR                                   ' expect-console: other one other 
SELECT b
  CASE 1
    DEBUG "set"
  CASE 0
    DEBUG "clear"
ENDSELECT
DEBUG CR                                   ' expect-console: clear
n = 14
n = n + 1
DEBUG DEC n, " "
n = n + 1
DEBUG DEC n, " "
b = 1
b = b + 1
DEBUG DEC b, CR                            ' expect-console: 15 0 0
w = 0
a = 1
DEBUG DEC w, " "
w = 13
DEBUG DEC a, CR                            ' expect-console: 2 0
