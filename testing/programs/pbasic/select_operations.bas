' vandrel: --language=pbasic
' A SELECT whose selection is an operation on a Byte, a Nib or a Bit, with one CASE (each
' case tests the operation again) and with more.
b VAR Byte
n VAR Nib
t VAR Bit
b = 4
n = 9
t = 1
SELECT b + 3
  CASE 7
    DEBUG "b7 "
ENDSELECT
SELECT n * 2
  CASE 18
    DEBUG "n18 "
ENDSELECT
SELECT t + 1
  CASE 2
    DEBUG "t2 "
ENDSELECT
SELECT n - 10
  CASE 65535
    DEBUG "wrap "
ENDSELECT
SELECT b // 3
  CASE 0 TO 2
    DEBUG "range "
ENDSELECT
SELECT n & 3
  CASE > 0
    DEBUG "above "
ENDSELECT
SELECT b + n
  CASE 12
    DEBUG "no "
  CASE 13
    DEBUG "b13 "
  CASE ELSE
    DEBUG "else "
ENDSELECT
SELECT t - 1
  CASE 1, 2
    DEBUG "no "
  CASE ELSE
    DEBUG "t0"
ENDSELECT
DEBUG CR                   ' expect-console: b7 n18 t2 wrap range above b13 t0
END
