' vandrel: --language=pbasic
' The messages of the grammar, each at its line; the parse goes on with the next line.
x VAR Word
i VAR Byte
b VAR Byte(3)
k CON 2
p PIN                     ' expect-error: expected identifier or data type following 'Pin'
p2 PIN 3 4                ' expect-error: expected end-of-line following constant expression
c CON "ab"                ' expect-error: expected a single character in quotes
c1 CON ""                 ' expect-error: expected a single character in quotes
c2 CON 5 6                ' expect-error: expected end-of-line following expression
a VAR Byte(3              ' expect-error: missing ')'
y VAR x junk              ' expect-error: expected end-of-line following identifier
q VAR k                   ' expect-error: alias "q" must refer to a variable or an alias.
DATA 1 2                  ' expect-error: expected ',' or end-of-line
DATA 1, , 2               ' expect-error: expected data item following ','
DATA @                    ' expect-error: expected constant expression following '@'
DATA (                    ' expect-error: expected constant expression following '('
DATA (3                   ' expect-error: missing ')'
DATA Word                 ' expect-error: expected constant expression following 'Word'
x = 1 2                   ' expect-error: expected end-of-line following expression
x = b(                    ' expect-error: expected array index expression, variable "b"
x = b(1                   ' expect-error: badly formed array index, variable "b"
DEBUG STR b\ ]            ' expect-error: expected expression following '\'
BRANCH                    ' expect-error: expected expression following 'Branch'
BRANCH x                  ' expect-error: expected ',' following expression
BRANCH x, ]               ' expect-error: expected '[' following ','
BRANCH x, [ ]             ' expect-error: expected label list following '['
BRANCH x, [Done           ' expect-error: expected ']' following label list
BRANCH x, [Done] y        ' expect-error: expected end-of-line following ']'
ON                        ' expect-error: expected expression following 'On'
ON x                      ' expect-error: expected 'Goto' or 'Gosub' following expression
ON x GOSUB                ' expect-error: expected label list following 'Gosub'
ON x GOTO                 ' expect-error: expected label list following 'Goto'
GOTO Done x               ' expect-error: expected end-of-line following label
GOSUB Done x              ' expect-error: expected end-of-line following label
END x                     ' expect-error: expected end-of-line following 'End'
STOP x                    ' expect-error: expected end-of-line following 'Stop'
MAINIO x                  ' expect-error: expected end-of-line following 'MainIO'
AUXIO x                   ' expect-error: expected end-of-line following 'AuxIO'
LOW                       ' expect-error: expected expression following 'Low'
NAP                       ' expect-error: expected expression following 'Nap'
OUTPUT                    ' expect-error: expected expression following 'Output'
PAUSE                     ' expect-error: expected expression following 'Pause'
POLLMODE                  ' expect-error: expected expression following 'PollMode'
POLLOUT                   ' expect-error: expected expression following 'PollOut'
POLLRUN                   ' expect-error: expected expression following 'PollRun'
POLLWAIT                  ' expect-error: expected expression following 'PollWait'
PULSIN                    ' expect-error: expected expression following 'Pulsein'
PULSOUT                   ' expect-error: expected expression following 'PulsOut'
RCTIME                    ' expect-error: expected expression following 'RCTime'
REVERSE                   ' expect-error: expected expression following 'Reverse'
RUN                       ' expect-error: expected expression following 'Run'
SLEEP                     ' expect-error: expected expression following 'Sleep'
STORE                     ' expect-error: expected expression following 'Store'
TOGGLE                    ' expect-error: expected expression following 'Toggle'
PULSOUT 1                 ' expect-error: expected expression following 'PulsOut'
PULSOUT 1, ]              ' expect-error: expected expression following ','
PULSOUT 1, 2 3            ' expect-error: expected end-of-line following expression
COUNT 1, 2                ' expect-error: expected ',' following expression
COUNT 1, 2, x y           ' expect-error: expected end-of-line following variable
RANDOM x y                ' expect-error: expected end-of-line following variable name
READ                      ' expect-error: expected expression following 'Read'
READ 0                    ' expect-error: expected ',' following expression
READ 0, Word              ' expect-error: expected variable following 'Word'
IF                        ' expect-error: expected expression following 'If'
IF x = 1 THEN 5           ' expect-error: unexpected extra characters following 'Then'
IF x = 1 THEN HIGH 1: : LOW 2 ' expect-error: expected statement following colon
IF x = 1 THEN HIGH 1 ELSEIF x = 2 THEN ELSE LOW 2 ' expect-error: expected statement following 'ElseIf'
IF x = 1 THEN HIGH 1 ELSE ' expect-error: expected statement following 'Else'
IF x = 1 THEN
  junk                    ' expect-error: expected statement, 'Else', 'ElseIf' or 'EndIf'
ELSE junk                 ' expect-error: expected end-of-line following 'Else'
ENDIF junk                ' expect-error: expected end-of-line following 'EndIf'
IF x = 1 THEN
ELSEIF                    ' expect-error: expected expression following 'ElseIf'
ENDIF
FOR i = 1 TO 3 STEP       ' expect-error: expected expression following 'Step'
  junk                    ' expect-error: expected 'Next' or statement
  EXIT x                  ' expect-error: expected end-of-line following 'Exit'
NEXT junk                 ' expect-error: expected end-of-line following 'Next'
DO WHILE                  ' expect-error: expected expression following 'Do While'
DO UNTIL                  ' expect-error: expected expression following 'Do Until'
DO WHILE x = 1 junk       ' expect-error: unexpected characters following expression
  junk                    ' expect-error: expected 'Loop' or statement
LOOP
DO UNTIL x = 1 junk       ' expect-error: expected end-of-line expression
LOOP junk                 ' expect-error: unexpected characters following 'Loop'
DO
LOOP UNTIL                ' expect-error: expected expression following 'Until'
DO
LOOP WHILE                ' expect-error: expected expression following 'While'
DO
LOOP UNTIL x = 1 junk     ' expect-error: expected end-of-line following expression
DO
LOOP junk                 ' expect-error: expected 'While' or 'Until'
SELECT                    ' expect-error: expected selection expression following 'Select'
SELECT x junk             ' expect-error: expected end-of-line following case selection expression
  CASE 1
ENDSELECT junk            ' expect-error: expected end-of-line following 'EndSelect'
SELECT x
  CASE                    ' expect-error: expected case expression or 'Case Else'
  CASE 1, , 2             ' expect-error: expected case value expression following ','
  CASE 1 junk             ' expect-error: expected 'To' or ',' following case value expression
  CASE 1 TO               ' expect-error: expected expression following 'To'
  CASE >                  ' expect-error: expected an expression following the condition operator
  CASE ELSE junk          ' expect-error: expected end-of-line following 'Case Else'
ENDSELECT
Done:
END
