' vandrel: --language=pbasic
' Numbers as conditions, truth values as numbers, and logic between comparisons.
x VAR Byte
w VAR Word
x = 3
IF x THEN DEBUG "x", CR                    ' expect-console: x
IF w THEN DEBUG "w", CR
IF x AND 4 THEN DEBUG "and4", CR
IF x AND 2 THEN DEBUG "and2", CR           ' expect-console: and2
IF x > 2 AND w = 0 THEN DEBUG "both", CR   ' expect-console: both
IF x > 2 AND w > 0 THEN DEBUG "one", CR
IF NOT (x > 2) THEN DEBUG "not", CR
IF x > 2 AND 1 THEN DEBUG "mixed", CR      ' expect-console: mixed
w = x > 2
DEBUG DEC w, CR                            ' expect-console: 1
w = (x < 2) + 5
DEBUG DEC w, CR                            ' expect-console: 5
w = NOT x
DEBUG HEX w, CR                            ' expect-console: FFFC
w = -x
DEBUG HEX w, CR                            ' expect-console: FFFD
x = NOT x
DEBUG HEX x, CR                            ' expect-console: FC
x = 3
DO WHILE x
  x = x - 1
LOOP
DEBUG DEC x, CR                            ' expect-console: 0
w = 2
DO
  w = w - 1
LOOP UNTIL NOT w                           ' NOT of a number is its complement: $FFFE
DEBUG DEC w, CR                            ' expect-console: 1
END
