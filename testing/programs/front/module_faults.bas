' vandrel: --no-code
' Malformed module headers, each reported at its line; End without "Module" after a
' Module statement.
Attribute ' expect-error: expected 'VB_name' following 'Attribute'
Attribute VB_Name x ' expect-error: expected '=' following 'VB_name'
Attribute VB_Name = ' expect-error: expected module name following 'VB_name ='
Attribute VB_Name = "x" y ' expect-error: expected end-of-line following module name
Attribute VB_Name = "x ' expect-error: missing closing quote
Module ' expect-error: expected module name following 'Module'
Module module_faults x ' expect-error: expected end-of-line following module name
Module other ' expect-error: specified module name conflicts with implicit module name "module_faults"
Dim x As Byte
End ' expect-error: expected 'End Module'
