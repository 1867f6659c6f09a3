' vandrel: --language=pbasic
' Declarations, operators, modifiers, loops, subroutines, DATA, lookups and pins.
' {$STAMP BS2}
' {$PBASIC 2.5}
Led PIN 3
Limit CON 4
i VAR Byte
w VAR Word
b VAR Byte
arr VAR Byte(3)
lowPart VAR w.LOWBYTE
Table DATA 10, 20, Word 1000, "AB"
DATA @20, 7(3), (2), 9

Main:
  FOR i = 1 TO Limit
    DEBUG DEC i
  NEXT
  DEBUG CR                                 ' expect-console: 1234
  FOR i = 10 TO 4 STEP 3
    DEBUG DEC i, " "
  NEXT
  DEBUG CR                                 ' expect-console: 10 7 4 
  w = 2 + 3 * 4
  DEBUG DEC w, CR                          ' expect-console: 20
  w = 14 - 4 / 2 // 3
  DEBUG DEC w, CR                          ' expect-console: 2
  w = $1F
  DEBUG HEX w, " ", BIN w, " ", IHEX w, CR ' expect-console: 1F 11111 $1F
  DEBUG HEX4 w, " ", DEC5 w, " ", IBIN8 w, CR ' expect-console: 001F 00031 %00011111
  w = $1234
  b = w.LOWBYTE
  DEBUG HEX b, " ", HEX w.HIGHBYTE, " ", HEX lowPart, " ", HEX w.HIGHNIB, CR ' expect-console: 34 12 34 1
  w.BIT0 = 1
  w.HIGHBYTE = $AB
  DEBUG HEX w, CR                          ' expect-console: AB35
  arr(0) = 7
  arr(2) = 9
  DEBUG DEC arr(0) + arr(2), CR            ' expect-console: 16
  IF w > 100 THEN Big
  DEBUG "small", CR
Big:
  IF w.BIT0 = 1 THEN DEBUG "odd", CR: DEBUG "done", CR ELSE DEBUG "even", CR
  ' expect-console@-1: odd
  ' expect-console@-2: done
  GOSUB Show                               ' expect-console: in sub
  DEBUG "back", CR                         ' expect-console: back
  READ Table, b
  DEBUG DEC b, CR                          ' expect-console: 10
  READ Table + 2, Word w, b
  DEBUG DEC w, " ", b, CR                  ' expect-console: 1000 A
  WRITE Table + 1, 99
  READ 1, b
  DEBUG DEC b, CR                          ' expect-console: 99
  READ 21, b
  DEBUG DEC b, CR                          ' expect-console: 7
  READ 25, b
  DEBUG DEC b, CR                          ' expect-console: 9
  LOOKUP 2, [5, 6, 7, 8], b
  DEBUG DEC b, CR                          ' expect-console: 7
  LOOKUP 1, ["xyz"], b
  DEBUG b, CR                              ' expect-console: y
  LOOKDOWN 7, [5, 6, 7, 8], b
  DEBUG DEC b, CR                          ' expect-console: 2
  LOOKDOWN 7, > [9, 8, 3], b
  DEBUG DEC b, CR                          ' expect-console: 2
  DEBUG ? b                                ' expect-console: b = 2
  DEBUG REP "*"\3, CR                      ' expect-console: ***
  i = 0
  DO
    i = i + 1
  LOOP UNTIL i = 5
  DEBUG DEC i, CR                          ' expect-console: 5
  SELECT i
    CASE 1 TO 4
      DEBUG "small", CR
    CASE > 4
      DEBUG "big", CR                      ' expect-console: big
  ENDSELECT
  FOR i = 0 TO 3
    BRANCH i, [Zero, One]
    DEBUG "none", CR
    GOTO Branched
Zero:
    DEBUG "zero", CR
    GOTO Branched
One:
    DEBUG "one", CR
Branched:
  NEXT
  ' expect-console: zero
  ' expect-console: one
  ' expect-console: none
  ' expect-console: none
  w = 7
  RANDOM w
  DEBUG DEC w, CR                          ' expect-console: 52331
  b = 7
  RANDOM b
  DEBUG DEC b, CR                          ' expect-console: 107
  ON 1 GOSUB Show, Twice                   ' expect-console: twice
  DEBUG "after", CR                        ' expect-console: after
  HIGH Led
  PAUSE 1000
  LOW Led
  END

Show:
  DEBUG "in sub", CR
  RETURN

Twice:
  DEBUG "twice", CR
  RETURN
