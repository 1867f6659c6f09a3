' vandrel: --no-code
' End Module without a Module statement.
Dim x As Byte
End Module ' expect-error: 'End Module' with no matching 'Module'
