' vandrel: --language=pbasic
' A FOR whose direction is decided at run time GOSUBs a subroutine with a FOR of the
' same kind: after the return the outer FOR still counts its own way (the two FORs keep
' their temporaries apart). Found by the PBasic generator (seed 7800245).
' {$STAMP BS2}
' {$PBASIC 2.5}
s VAR Byte
j VAR Byte
n VAR Byte
g VAR Word
i VAR Word
s = 2
FOR j = s TO 1
    GOSUB Sub1
NEXT
DEBUG DEC n, CR ' expect-console: 2
END
Sub1:
    FOR i = g TO 0
        n = n + 1
    NEXT
    RETURN
