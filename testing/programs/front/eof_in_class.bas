' vandrel: --no-code --objects
' The end of the file inside a class.
Class K ' expect-error: "K": classes are not available in this compiler yet
Dim i As Byte
' expect-error@6: End of file reached without seeing 'End Class'
