' vandrel: --no-code
' The message is said one line later than expected.
Public Sub Main() ' expect-error: expected 'End Sub'
End
End Sub
