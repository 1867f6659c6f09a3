' vandrel: --language=pbasic --no-code
' A pin name is a constant: it is not assigned, counted or given modifiers.
Led PIN 3
Led = 1                                    ' expect-error: cannot assign to constant "Led"
FOR Led = 1 TO 2                           ' expect-error: loop control "Led" must be a variable
NEXT
DEBUG DEC Led.BIT1                         ' expect-error: invalid use of identifier "Led"
