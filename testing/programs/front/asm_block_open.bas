' vandrel: --no-code
' An assembly block that runs to the end of the file.
Public Sub Main()
#asm
    nop
End Sub
' expect-error@8: expected assembly statements and #endasm following #asm
