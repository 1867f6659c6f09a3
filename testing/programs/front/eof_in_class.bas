' vandrel: --no-code --objects
' The end of the file inside a class.
Class K
Dim i As Byte
' expect-error@6: End of file reached without seeing 'End Class'
