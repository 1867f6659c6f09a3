' vandrel: --no-code --error-limit=1000
' A name declared twice in one scope is reported once, under the name written, and the
' second declaration's body is still read.
Dim a As Byte
Dim a As Byte ' expect-error: identifier "a" is already defined in module "duplicates" at line 4
Const C As Byte = 1
Const C As Byte = 2 ' expect-error: identifier "C" is already defined in module "duplicates" at line 6
Structure S
    Dim x As Byte
    Dim x As Byte ' expect-error: structure member "x" already defined at line 9
End Structure
Structure S ' expect-error: identifier "S" is already defined in module "duplicates" at line 8
    Dim y As Byte
End Structure
Enum E
    One
    One ' expect-error: duplicate Enum member "One"
End Enum
Sub Twice()
End Sub
Sub Twice() ' expect-error: identifier "Twice" is already defined in module "duplicates" at line 19
    Dim b As Byte
    Dim b As Byte ' expect-error: identifier "b" is already defined in module "duplicates" at line 22
End Sub
