' vandrel: --no-code
' End alone without a Module statement; text after End Module.
Dim x As Byte
End ' expect-error: Unexpected 'End' statement
