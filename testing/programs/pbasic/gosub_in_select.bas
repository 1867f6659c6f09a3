' vandrel: --language=pbasic
' A GOSUB, an ON GOSUB, a BRANCH, a GOTO and a RETURN inside the CASEs of a SELECT: the
' SELECT's value is dropped once, by the way out that leaves the SELECT.
' {$STAMP BS2}
' {$PBASIC 2.5}
i VAR Byte
j VAR Byte
n VAR Byte
Main:
  n = 0
  FOR i = 1 TO 3
    SELECT i
      CASE 1
        GOSUB Bump
        DEBUG "one "
      CASE 2
        n = n + 10
        ON n / 10 - 1 GOSUB Bump, Bump
        DEBUG "two "
      CASE ELSE
        GOSUB Twice
        DEBUG "else "
    ENDSELECT
  NEXT
  DEBUG DEC n, CR                       ' expect-console: one two else 112
  FOR i = 1 TO 2
    SELECT i
      CASE 1
        SELECT n
          CASE 112
            GOSUB Bump
          CASE ELSE
            DEBUG "?"
        ENDSELECT
      CASE 2
        FOR j = 1 TO 2
          GOSUB Bump
        NEXT
    ENDSELECT
  NEXT
  DEBUG DEC n, CR                       ' expect-console: 115
  FOR i = 1 TO 3
    SELECT i
      CASE 2
        BRANCH i - 2, [Out]
      CASE 1
        DEBUG "a "
    ENDSELECT
  NEXT
Out:
  DEBUG DEC i, CR                       ' expect-console: a 2
  FOR i = 1 TO 3
    SELECT i
      CASE 1
        DEBUG "b "
      CASE 3
        GOTO Done
    ENDSELECT
  NEXT
Done:
  DEBUG DEC i, " "
  GOSUB Early
  DEBUG DEC n, CR                       ' expect-console: b 3 2
  END
Bump:
  n = n + 1
  RETURN
Twice:
  SELECT n
    CASE 12
      n = n + 100
      RETURN
    CASE 13
      n = 0
  ENDSELECT
  n = n + 2
  RETURN
Early:
  FOR j = 1 TO 5
    SELECT j
      CASE 2
        n = j
        RETURN
    ENDSELECT
  NEXT
  RETURN
