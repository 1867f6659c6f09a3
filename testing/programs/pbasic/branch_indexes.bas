' vandrel: --language=pbasic
' BRANCH, ON GOTO and ON GOSUB take their index as a Byte: a Word index counts by its low
' byte (256 is 0, 257 is 1). An index no statement stores is 0.
' {$PBASIC 2.5}
w VAR Word
u VAR Byte
n VAR Word
w = 257
BRANCH w, [L0, L1]
DEBUG "fell "
L0:
DEBUG "L0 "
GOTO Next1
L1:
DEBUG "L1 "
Next1:
w = 256
ON w GOSUB S0, S1
w = 258
ON w GOSUB S0, S1
DEBUG CR                                   ' expect-console: L1 S0 
BRANCH u, [M0, M1]
DEBUG "fell "
M0:
DEBUG "M0 "
M1:
ON u GOTO N0, N1
DEBUG "fell "
N0:
DEBUG "N0 "
N1:
ON n GOSUB S0
DEBUG CR                                   ' expect-console: M0 N0 S0 
END
S0:
DEBUG "S0 "
RETURN
S1:
DEBUG "S1 "
RETURN
