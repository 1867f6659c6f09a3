' vandrel: --no-code --error-limit=1000
' Inline code blocks and message directives at module level, in type bodies and in a
' procedure; the lines of a block are kept as they are, whatever they hold. A message
' directive's text runs to the end of its line, so its expectation stands on the line
' before.
#c
    static int counter; /* End Sub */
    this is not Basic: If Then ( "
#endc
' expect-notice@+1: "at module level"
#notice "at module level"
' expect-error@+1: "stopped here"
#error "stopped here"
#c x ' expect-error: expected end-of-line following #C
' expect-error@+1: expected error message string following '#error'
#error
' expect-error@+1: expected notice string following '#notice'
#notice
Structure Holder
    Dim value As Byte
    ' expect-notice@+1: "in a structure"
    #notice "in a structure"
End Structure
Enum Level
    Low
    ' expect-notice@+1: "in an enumeration"
    #notice "in an enumeration"
End Enum
Type Pair
    first As Byte
    ' expect-notice@+1: "in a type"
    #notice "in a type"
End Type
Public Sub Main()
#asm
    nop
#endasm
#c
    counter++;
#endc
#asm x ' expect-error: expected end-of-line following #asm
#asm
#endasm x ' expect-error: expected end-of-line following #endasm
#c
#endc x ' expect-error: expected end-of-line following #endC
    ' expect-notice@+1: "in a procedure"
    #notice "in a procedure"
End Sub
