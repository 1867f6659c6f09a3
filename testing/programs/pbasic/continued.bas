' vandrel: --language=pbasic
' A statement continued after a comma goes on past a note after the comma, comment lines
' and empty lines, as users write long DEBUG and LOOKUP lists; the lines after it keep their numbers.
x VAR Byte
' A comma that ends a comment continues nothing,
x = 7
DEBUG DEC x, CR                                ' expect-console: 7
DEBUG "a",
' the second part
  "b",

  "c", CR                                      ' expect-console: abc
DEBUG "d",   ' a note after the comma
  "e", CR                                      ' expect-console: de
LOOKUP 2, [10,
           ' twenty
           20,
           30], x
DEBUG DEC x, CR                                ' expect-console: 30
SERIN 16, 84, [WAIT ("AB",
  ' and a third
  "C"), DEC x]                                 ' expect-warning(7): SERIN has no effect on this target
DEBUGIN DEC x                                  ' expect-warning(7): DEBUGIN has no effect on this target
