' vandrel: --no-code
' The end of the file inside a function.
Function F() As Byte
    F = 1
' expect-error@6: End of file reached without seeing 'End Function'
