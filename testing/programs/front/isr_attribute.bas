' vandrel: --no-code --target-device=ESP8266
' The ISR attribute names an AVR interrupt routine; other native targets refuse it.
Sub Handler() Attribute(ISR) ' expect-error: the ISR attribute is not valid for the "esp8266"
End Sub
