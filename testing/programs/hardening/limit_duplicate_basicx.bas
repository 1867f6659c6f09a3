' vandrel: --error-limit=1 --language=basicx
' A duplicate that reaches the error limit stops the run cleanly.
Dim x As Byte
Dim x As Byte ' expect-error: identifier "x" is already defined in module "limit_duplicate_basicx" at line 3

Sub Main()
End Sub
