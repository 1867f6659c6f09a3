' vandrel: --no-code
' Console output cannot be checked without a compiled program.
Public Sub Main()
End Sub
' expect-console: hello
