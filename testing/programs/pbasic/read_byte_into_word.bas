' vandrel: --language=pbasic
' READ of a byte into a Word variable sets the whole Word: the high byte is cleared.
' {$PBASIC 2.5}
w VAR Word
Tbl DATA 48, 20, 183, 7
w = 1000
READ Tbl + 2, w
DEBUG DEC w, CR ' expect-console: 183
END
