' A PBasic program compiled without --language=pbasic: the stamp directive does not choose
' the language, so every line is a fault of the Vandrel grammar, and one notice at the
' directive names the option that does.
' {$STAMP BS2} ' expect-notice: this looks like a PBasic program; compile it with --language=pbasic
Led PIN 3 ' expect-error: expected Sub, Function, Declare, Dim, Const, Structure or Enum
Main: ' expect-error: expected Sub, Function, Declare, Dim, Const, Structure or Enum
  HIGH Led ' expect-error: expected Sub, Function, Declare, Dim, Const, Structure or Enum
  DEBUG "on", CR ' expect-error: expected Sub, Function, Declare, Dim, Const, Structure or Enum
