' vandrel: --language=pbasic
' Open (new, TQVM): READ of a byte into a Word variable stores only the Word's low byte
' and keeps its high byte: 1000 becomes 951 (3 * 256 + 183) where the byte read, 183, is
' right (native prints 183).
' {$PBASIC 2.5}
w VAR Word
Tbl DATA 48, 20, 183, 7
w = 1000
READ Tbl + 2, w
DEBUG DEC w, CR ' expect-console: 183
END
