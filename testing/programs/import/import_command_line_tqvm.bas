' vandrel: --no-code --import-c={dir}/headers/plain.h
' A header that the command line imports for a TQVM program declares what the program
' cannot call; the message points into the header.
' expect-error@plain.h:2: external Sub declarations are only available for native mode targets
Public Sub Main()
End Sub
