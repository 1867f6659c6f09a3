' vandrel: --language=pbasic
' FOR loops end at the edges of their control's range: down to 0, up to 255, with steps
' that would pass the end, and with the direction known only when the loop runs.
i VAR Byte
s VAR Byte
e VAR Byte
n VAR Nib
w VAR Word
FOR i = 3 TO 0
  DEBUG DEC i
NEXT
DEBUG CR                                   ' expect-console: 3210
FOR i = 250 TO 255 STEP 2
  DEBUG DEC i, " "
NEXT
DEBUG CR                                   ' expect-console: 250 252 254 
s = 3
e = 0
FOR i = 7 TO e STEP s
  DEBUG DEC i
NEXT
DEBUG CR                                   ' expect-console: 741
FOR i = e TO 7 STEP s
  DEBUG DEC i
NEXT
DEBUG CR                                   ' expect-console: 036
FOR n = 0 TO 15 STEP 5
  DEBUG DEC n, " "
NEXT
DEBUG CR                                   ' expect-console: 0 5 10 15 
FOR w = 2 TO 0
  DEBUG DEC w
NEXT
DEBUG CR                                   ' expect-console: 210
FOR i = 5 TO 5
  DEBUG DEC i
NEXT
DEBUG CR                                   ' expect-console: 5
' An end known only at run time decides the direction without a STEP too.
FOR i = 5 TO e
  DEBUG DEC i
NEXT
DEBUG CR                                   ' expect-console: 543210
e = 7
FOR i = 5 TO e
  DEBUG DEC i
NEXT
DEBUG CR                                   ' expect-console: 567
' A Nibble control keeps its end and step apart.
e = 14
FOR n = 12 TO e STEP s
  DEBUG DEC n, " "
NEXT
DEBUG CR                                   ' expect-console: 12 
FOR n = 1 TO e STEP s
  DEBUG DEC n, " "
NEXT
DEBUG CR                                   ' expect-console: 1 4 7 10 13 
END
