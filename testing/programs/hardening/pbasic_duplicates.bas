' vandrel: --language=pbasic
' Refused duplicate names of every PBasic declaration keep nothing of their own.
x VAR Byte
x VAR Byte      ' expect-error: identifier "x" is already defined in module "pbasic_duplicates" at line 3
t DATA 1, 2
t DATA 3        ' expect-error: identifier "t" is already defined in module "pbasic_duplicates" at line 5
p PIN 1
p PIN 2         ' expect-error: identifier "p" is already defined in module "pbasic_duplicates" at line 7
a VAR x.LOWNIB
a VAR x.HIGHNIB ' expect-error: identifier "a" is already defined in module "pbasic_duplicates" at line 9
k CON 1
k CON 2         ' expect-error: identifier "k" is already defined in module "pbasic_duplicates" at line 11
END
