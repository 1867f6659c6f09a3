' vandrel: --language=pbasic
' The commands that drive and read pins, with the changes they make to them. Nothing
' outside drives a pin: a pulse read back is the last one put out, a shift in reads the
' bits last shifted out, an RC time is 0.
w VAR Word
v VAR Word
b VAR Byte
ws VAR Byte
HIGH 1                                     ' expect-pins: 0 150 1
PAUSE 100
LOW 1                                      ' expect-pins: 51 150 0
PULSOUT 2, 500                             ' expect-pins: 51 149 1 ' expect-pins: 51 149 0
PULSIN 2, 1, w
DEBUG DEC w, CR                            ' expect-console: 500
PULSIN 2, 0, w
DEBUG DEC w, CR                            ' expect-console: 0
RCTIME 3, 1, w
DEBUG DEC w, CR                            ' expect-console: 0
SHIFTOUT 4, 5, MSBFIRST, [%101\3]
' expect-pins: 51 147 1 ' expect-pins: 51 146 1 ' expect-pins: 51 146 0
' expect-pins: 51 147 0 ' expect-pins: 51 146 1 ' expect-pins: 51 146 0
' expect-pins: 51 147 1 ' expect-pins: 51 146 1 ' expect-pins: 51 146 0
SHIFTIN 4, 5, MSBPRE, [b\3]
' expect-pins: 51 146 1 ' expect-pins: 51 146 0 ' expect-pins: 51 146 1
' expect-pins: 51 146 0 ' expect-pins: 51 146 1 ' expect-pins: 51 146 0
DEBUG BIN b, CR                            ' expect-console: 101
SHIFTOUT 4, 5, LSBFIRST, [%110\3]
' expect-pins: 51 147 0 ' expect-pins: 51 146 1 ' expect-pins: 51 146 0
' expect-pins: 51 147 1 ' expect-pins: 51 146 1 ' expect-pins: 51 146 0
' expect-pins: 51 146 1 ' expect-pins: 51 146 0
SHIFTIN 4, 5, LSBPRE, [b\3]
' expect-pins: 51 146 1 ' expect-pins: 51 146 0 ' expect-pins: 51 146 1
' expect-pins: 51 146 0 ' expect-pins: 51 146 1 ' expect-pins: 51 146 0
DEBUG BIN b, CR                            ' expect-console: 110
' Two cycles by default, then one: the mode pin carries a pulse each.
XOUT 6, 7, [1\2, 3\4\1]
' expect-pins: 51 145 1 ' expect-pins: 51 145 0 ' expect-pins: 51 145 1
' expect-pins: 51 145 0 ' expect-pins: 51 145 1 ' expect-pins: 51 145 0
' Pin 9 reads low: up when the down state is 1, pressed when it is 0.
ws = 0
BUTTON 9, 1, 255, 10, ws, 1, Pressed
DEBUG "up", CR                             ' expect-console: up
BUTTON 9, 0, 255, 10, ws, 1, Pressed
DEBUG "not pressed", CR
Pressed:
DEBUG "pressed", CR                        ' expect-console: pressed
' Held down: it acts at once, again once the delay of two runs is over, then on every
' run (the rate 1); with the delay 255 it never repeats.
ws = 0
v = 0
FOR b = 1 TO 5
  BUTTON 9, 0, 2, 1, ws, 1, Acted
  GOTO Counted
Acted:
  v = v + 1
Counted:
NEXT
DEBUG DEC v, CR                            ' expect-console: 4
ws = 0
v = 0
FOR b = 1 TO 5
  BUTTON 9, 0, 255, 1, ws, 1, Once
  GOTO Twice
Once:
  v = v + 1
Twice:
NEXT
DEBUG DEC v, CR                            ' expect-console: 1
' Tones of 200 ms with 50 ms after each, then one of 100 ms with 10 ms after it.
DTMFOUT 10, [1, 2]
' expect-pins: 51 133 1 ' expect-pins: 153 133 0 ' expect-pins: 178 133 1
' expect-pins: 281 133 0
DTMFOUT 11, 100, 10, [5]                   ' expect-pins: 306 132 1 ' expect-pins: 357 132 0
' Directions: an output drives its low level, TOGGLE inverts it, REVERSE makes it an input
' again; INPUT on an input changes nothing.
OUTPUT 12                                  ' expect-pins: 362 131 0
TOGGLE 12                                  ' expect-pins: 362 131 1
TOGGLE 12                                  ' expect-pins: 362 131 0
REVERSE 12                                 ' expect-pins: 362 131 Z
INPUT 13
' Tones of 100 and 50 ms, PWM for 100 ms at a high duty, then a count of 100 ms, a nap of
' 18 ms and a sleep of a second.
FREQOUT 14, 100, 1000                      ' expect-pins: 362 129 1 ' expect-pins: 413 129 0
FREQOUT 14, 50, 1000, 2000                 ' expect-pins: 413 129 1 ' expect-pins: 439 129 0
PWM 15, 200, 100                           ' expect-pins: 439 128 1 ' expect-pins: 490 128 Z
COUNT 15, 100, w
NAP 0
SLEEP 1
HIGH 0                                     ' expect-pins: 1062 151 1
DEBUG DEC w, CR                            ' expect-console: 0
' The variable seeds the generator: the same seed gives the same number.
w = 7
RANDOM w
v = w
w = 7
RANDOM w
IF w = v AND w <> 7 THEN DEBUG "same", CR  ' expect-console: same
END
DEBUG "not reached", CR
