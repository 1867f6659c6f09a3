' vandrel: --error-limit=1 --language=pbasic
' A duplicate that reaches the error limit stops the run cleanly.
x VAR Byte
x VAR Byte ' expect-error: identifier "x" is already defined in module "limit_duplicate_pbasic" at line 3
END
