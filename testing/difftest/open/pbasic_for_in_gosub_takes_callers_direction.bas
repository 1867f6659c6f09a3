' vandrel: --language=pbasic
' Open (new, TQVM): a FOR whose direction is decided at run time (its start a variable)
' that GOSUBs a subroutine with a FOR of the same kind counts the wrong way after the
' return: here the outer FOR from 2 down to 1 runs once, not twice, and the program
' prints "1" (natively: "2"). As if both FORs kept their direction in one temporary;
' with a constant start in the subroutine's FOR, or with the loops nested in place of the
' GOSUB, it is right. Reduced from seed 7800245 of the PBasic campaign.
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
