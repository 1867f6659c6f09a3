' vandrel: --no-code
' The compiler says nothing here: the expected message is missing.
Public Sub Main() ' expect-error: this message is never said
End Sub
