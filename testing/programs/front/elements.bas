' vandrel: --no-code
' Lines at module level that start no element, an Option and a Module statement after
' the first element, attribute words without a declaration.
Dim x As Byte
Option Explicit ' expect-error: Option directives must precede all program element definitions (e.g. Sub, Const, Dim, etc.)
Module elements ' expect-error: the Module directive must precede all program element definitions (e.g. Sub, Const, Dim, etc.)
x = 1 ' expect-error: expected Sub, Function, Declare, Dim, Const, Structure or Enum
Public Static ' expect-error: expected identifier following 'Public Static'
Private 5 ' expect-error: expected identifier following 'Private'
