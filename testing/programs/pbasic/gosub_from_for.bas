' vandrel: --language=pbasic
' A GOSUB from inside a FOR (and from inside a SELECT and an ON GOSUB) to a subroutine
' with FORs of its own: the loops' ends, steps and directions are kept apart, so that the
' outer loop ends where it should.
' {$STAMP BS2}
' {$PBASIC 2.5}
i VAR Word
j VAR Byte
k VAR Byte
e VAR Word
s VAR Byte
n VAR Word
Main:
  e = 3
  s = 1
  FOR i = 1 TO e STEP s
    GOSUB Down
    SELECT i
      CASE 2
        ON i - 2 GOSUB Down
    ENDSELECT
  NEXT
  DEBUG DEC i, " ", DEC n, CR           ' expect-console: 4 12
  END
Down:
  FOR j = 1 TO 0
    FOR k = j TO 3 STEP 2
      n = n + 1
    NEXT
  NEXT
  n = n - 1
  RETURN
