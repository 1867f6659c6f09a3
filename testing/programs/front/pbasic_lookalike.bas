' vandrel: --language=basicx
' PBasic declarations without a stamp directive, in the BasicX mode: the first of them
' carries the notice.
counter VAR Byte ' expect-error: expected Sub, Function, Declare, Dim, Const, Structure or Enum ' expect-notice: this looks like a PBasic program; compile it with --language=pbasic
Limit CON 10 ' expect-error: expected Sub, Function, Declare, Dim, Const, Structure or Enum
