' vandrel: --language=pbasic
' The messages of the grammar, of declarations, modifiers and DATA.
' {$STAMP BS2P}
' expect-error@-1: only the BS2 target is currently supported
x VAR Word
y VAR x.BYTE1
k CON 5
x VAR                     ' expect-error: expected identifier or data type following 'Var'
z VAR Byte junk           ' expect-error: expected end-of-line following data type
a VAR Byte(               ' expect-error: expected expression following '('
q VAR nothere.BIT0        ' expect-error: alias refers to undefined variable "nothere".
r VAR x.BIT16             ' expect-error: unrecognized modifier "BIT16".
s VAR x..BIT0             ' expect-error: missing modifier in "x..BIT0".
t VAR x.BIT1.BYTE0        ' expect-error: modifiers must applied in decreasing size order "BYTE0".
c CON                     ' expect-error: expected constant expression following 'Con'
DATA @10, 1, 2
DATA @11, 5               ' expect-error: data item overlaps previously defined data
DATA x                    ' expect-error: data items must be constant expressions
DATA                      ' expect-error: expected data value list following 'Data'
x =                       ' expect-error: expected expression following '='
GOTO                      ' expect-error: expected label following 'Goto'
GOSUB                     ' expect-error: expected label following 'Gosub'
RETURN x                  ' expect-error: expected end-of-line following 'Return'
EXIT                      ' expect-error: 'Exit' is only valid in a Do or For loop.
HIGH                      ' expect-error: expected expression following 'High'
PAUSE 10 20               ' expect-error: expected end-of-line following expression
COUNT 1, 100, 5           ' expect-error: expected variable following ','
RANDOM                    ' expect-error: expected variable name following 'Random'
IF x                      ' expect-error: expected 'Then' following expression
DO junk                   ' expect-error: expected 'Do', 'Do While' or 'Do Until'
FOR i = 1 TO 5 junk       ' expect-error: expected 'Step' or end-of-line
NEXT
what                      ' expect-error: expected a statement, declaration or directive
DEBUG ? x 2               ' expect-error: expected output item following 'Debug'
DEBUG ASC x               ' expect-error: expected '?' following 'ASC'
x = ""                    ' expect-error: strings must contain one or more characters
x = "abc                  ' expect-error: missing closing quote
END
