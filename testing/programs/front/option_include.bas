' vandrel: --no-code --target-device=ATmega328P
' Option Include declares the peripheral structures of the target, once, with the access
' written; a structure of the same name in the source is then a duplicate.
Option Include Timer16_t, "USART_t"
Option Include Private Timer8_t
Option Include Timer16_t
Option Include Bogus_t ' expect-error: "Bogus_t" is not recognized for the device "atmega328P" (PDIP28)

Public Structure USART_t ' expect-error: identifier "USART_t" is already defined in module "option_include" at line 4
    Dim x As Byte
End Structure
