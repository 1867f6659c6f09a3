' vandrel: --no-code
' A message that no comment expects.
Public Sub Main()
End
End Sub
