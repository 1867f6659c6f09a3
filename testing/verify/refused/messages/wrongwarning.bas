' vandrel: --no-code
' A message of another kind than expected.
Public Sub Main()
#notice look
' expect-warning@-1: look
End Sub
