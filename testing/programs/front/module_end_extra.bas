' vandrel: --no-code
' Text after End Module on its line, and lines after it.
Module module_end_extra
End Module x ' expect-error: expected end-of-line following 'End Module'
