' vandrel: --language=pbasic
' The messages of the checks: modifiers of names, labels, command arguments, formats.
x VAR Word
k CON 5
x = k.BIT0                ' expect-error: illegal use of a modifier on a constant "k".
x = w.BIT0                ' expect-error: modifier applied to undefined identifier "w".
x = x.NIB4                ' expect-error: unrecognized modifier "NIB4".
BRANCH x, [nowhere]       ' expect-error: reference to undefined label "nowhere" ' expect-error: a BRANCH statement must have at lease one destination
GOTO nowhere              ' expect-error: reference to undefined label "nowhere"
RANDOM k                  ' expect-error: parameter 1, expected variable reference
READ 0, k                 ' expect-error: parameter 2, expected variable reference
SERIN 16, 84, 100, Late, [DEC x] ' expect-error: parameter 5, reference to undefined label "Late" ' expect-warning(7): SERIN has no effect on this target
SERIN 16, 84, [WAIT ("A", Later, "C"), DEC x] ' expect-error: reference to undefined identifier "Later" ' expect-warning(7): SERIN has no effect on this target
SEROUT 16, 84, 1, 2, ["x"]  ' expect-error: unexpected extra parameters for PBasic statement
SEROUT 3, x, ["x"]        ' expect-error: the baud mode of SEROUT to pin other than 16 must be constant
SEROUT 3, 84, 10, ["x"]   ' expect-error: SEROUT paces its bytes only on pin 16
ws VAR Byte
BUTTON 9, 0, 255, 10, ws, 1, x ' expect-error: parameter 7, expected label
Led PIN 3
x = Led.BIT0              ' expect-error: invalid use of identifier "Led"
END
