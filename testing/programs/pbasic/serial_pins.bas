' vandrel: --language=pbasic
' SEROUT to another pin sends through the software channel: at 9600 baud, then inverted
' at 2400 with 7 bits and even parity, a text longer than a short queue holds; the
' statement ends once the bytes have left.
x VAR Byte
x = 42
SEROUT 3, 84, ["to pin 3: ", DEC x, CR]
SEROUT x - 40, 25164, [REP "-"\200, CR]
DEBUG "sent", CR                           ' expect-console: sent
