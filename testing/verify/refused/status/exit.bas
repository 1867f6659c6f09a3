' vandrel: --no-code
' The compiler ends with 0, not with the status expected.
Public Sub Main()
End Sub
' expect-exit: 1
