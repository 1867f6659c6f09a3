' vandrel: --language=pbasic --no-code
' A pin name's number is settled where it is declared.
Near PIN 2
Far PIN Near + 1
Lost PIN Nowhere + 1                       ' expect-error: reference to undefined identifier "Nowhere"
x VAR Byte
Moved PIN x                                ' expect-error: constant value must be a constant expression
