' vandrel: --language=pbasic
' GOSUBs from inside IF, DO, FOR and SELECT bodies nested in one another: RETURN comes
' back into the middle of each body, whose loop ends, steps and selections (known only
' as the program runs) must still hold what they held before the GOSUB, although the
' subroutine runs loops and a SELECT of its own with other values.
' {$STAMP BS2}
' {$PBASIC 2.5}
i VAR Byte
j VAR Byte
k VAR Byte
m VAR Byte
e VAR Byte
s VAR Byte
n VAR Word
Main:
  e = 4
  s = 2
  n = 0
  FOR i = 0 TO e STEP s
    SELECT i
      CASE 2
        FOR j = i TO e + 1
          IF j // 2 = 1 THEN
            GOSUB Busy
            DEBUG "a", DEC j, " "
          ENDIF
        NEXT
      CASE ELSE
        k = 0
        DO WHILE k < i
          ON k GOSUB Busy, Busy
          k = k + 1
        LOOP
        DEBUG "b", DEC i, " "
    ENDSELECT
  NEXT
  DEBUG DEC i, " ", DEC n, CR      ' expect-console: b0 a3 a5 b4 6 4
  END
Busy:
  FOR m = 9 TO e * 3 STEP 3
    SELECT m
      CASE 9
        n = n + 1
    ENDSELECT
  NEXT
  RETURN
