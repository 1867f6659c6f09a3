' vandrel: --language=pbasic
' The pin goes high, not low.
HIGH 2
' expect-pins: 0 130 0
END
