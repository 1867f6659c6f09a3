' vandrel: --language=pbasic
' A SELECT on a Byte with two or more CASEs meets each CASE value at the Byte's size: a
' Word value of 259 matches 3 there, and so do the bounds of a range and a relation. A
' SELECT with one CASE compares the whole Word.
b VAR Byte
n VAR Nib
w VAR Word
v VAR Word
x VAR Word
w = 259
x = 258
v = 261
b = 3
SELECT b
  CASE w
    DEBUG "w "
  CASE 4
    DEBUG "four "
ENDSELECT
SELECT b
  CASE 1
    DEBUG "one "
  CASE w TO v
    DEBUG "range "
ENDSELECT
SELECT b
  CASE 1
    DEBUG "one "
  CASE < x
    DEBUG "below "
  CASE ELSE
    DEBUG "above "
ENDSELECT
n = 3
SELECT n
  CASE 9
    DEBUG "nine "
  CASE w
    DEBUG "nib "
ENDSELECT
SELECT b
  CASE 259
    DEBUG "const "
  CASE 2
    DEBUG "two "
ENDSELECT
SELECT b
  CASE w
    DEBUG "no"
  CASE ELSE
    DEBUG "one case"
ENDSELECT
DEBUG CR                  ' expect-console: w range above nib const one case
END
