' vandrel: --no-code
' The end of the file inside a subroutine.
Sub Main()
    Dim i As Byte
' expect-error@6: End of file reached without seeing 'End Sub'
