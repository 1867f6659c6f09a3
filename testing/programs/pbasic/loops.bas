' vandrel: --language=pbasic
' FOR loops count toward their end in the direction the bounds give, also when the
' bounds are known only at run time, and end where a step would carry the counter past
' the end of its type.
' {$STAMP BS2}
' {$PBASIC 2.5}
i VAR Byte
a VAR Byte
b VAR Byte
w VAR Word

Main:
  FOR i = 3 TO 0
    DEBUG DEC i, " "
  NEXT
  DEBUG CR                                 ' expect-console: 3 2 1 0 
  a = 3
  b = 0
  FOR i = a TO b
    DEBUG DEC i, " "
  NEXT
  DEBUG CR                                 ' expect-console: 3 2 1 0 
  a = 250
  b = 255
  FOR i = a TO b STEP 2
    DEBUG DEC i, " "
  NEXT
  DEBUG CR                                 ' expect-console: 250 252 254 
  FOR i = 5 TO 0 STEP 2
    DEBUG DEC i, " "
  NEXT
  DEBUG CR                                 ' expect-console: 5 3 1 
  FOR w = 65533 TO 65535
    DEBUG DEC w, " "
  NEXT
  DEBUG CR                                 ' expect-console: 65533 65534 65535 
  FOR i = 1 TO 3
  NEXT
  DEBUG DEC i, CR                          ' expect-console: 4
  END
