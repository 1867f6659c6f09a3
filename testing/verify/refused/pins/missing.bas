' vandrel: --language=pbasic
' The second change of the pin is not expected.
HIGH 2
LOW 2
' expect-pins: 0 130 1
END
