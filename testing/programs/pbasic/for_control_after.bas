' vandrel: --language=pbasic
' After a FOR the control is one step past its last value, whichever way the loop went
' and whatever its type: a loop to the end of the control's range leaves it wrapped round.
' Constant bounds that count down with a step from a variable count down too.
i VAR Byte
n VAR Nib
t VAR Bit
w VAR Word
s VAR Byte
e VAR Byte
FOR i = 1 TO 5
NEXT
DEBUG DEC i, CR                            ' expect-console: 6
FOR i = 1 TO 6 STEP 2
NEXT
DEBUG DEC i, CR                            ' expect-console: 7
FOR i = 3 TO 1
NEXT
DEBUG DEC i, CR                            ' expect-console: 0
FOR i = 3 TO 0
NEXT
DEBUG DEC i, CR                            ' expect-console: 255
FOR i = 250 TO 255 STEP 2
NEXT
DEBUG DEC i, CR                            ' expect-console: 0
FOR i = 7 TO 7
NEXT
DEBUG DEC i, CR                            ' expect-console: 8
FOR n = 0 TO 15
NEXT
DEBUG DEC n, CR                            ' expect-console: 0
FOR n = 2 TO 9 STEP 3
NEXT
DEBUG DEC n, CR                            ' expect-console: 11
FOR t = 0 TO 1
NEXT
DEBUG DEC t, CR                            ' expect-console: 0
FOR w = 1000 TO 0 STEP 300
NEXT
DEBUG DEC w, CR                            ' expect-console: 65336
' The step or an end from a variable.
s = 2
e = 4
FOR i = 9 TO 1 STEP s
  DEBUG DEC i, " "
NEXT
DEBUG DEC i, CR                            ' expect-console: 9 7 5 3 1 255
FOR i = 9 TO e STEP s
  DEBUG DEC i, " "
NEXT
DEBUG DEC i, CR                            ' expect-console: 9 7 5 3
FOR i = e TO 9
NEXT
DEBUG DEC i, CR                            ' expect-console: 10
FOR n = 9 TO 2 STEP s
  DEBUG DEC n, " "
NEXT
DEBUG DEC n, CR                            ' expect-console: 9 7 5 3 1
FOR w = 0 TO 10 STEP s * 4
  DEBUG DEC w, " "
NEXT
DEBUG DEC w, CR                            ' expect-console: 0 8 16
' A value of the control read after the loop that the loop alone decides.
FOR i = 1 TO 3
NEXT
e = i * 10
DEBUG DEC e, CR                            ' expect-console: 40
END
