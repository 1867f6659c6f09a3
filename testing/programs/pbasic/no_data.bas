' vandrel: --language=pbasic
' READ and WRITE in a program without DATA: the area still holds its first byte.
b VAR Byte
READ 0, b
DEBUG DEC b, CR                            ' expect-console: 0
WRITE 0, 7
READ 0, b
DEBUG DEC b, CR                            ' expect-console: 7
END
