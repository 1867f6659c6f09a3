' vandrel: --no-code --error-limit=1000 --target-device=ATmega328P
' Interrupt routines of a native target: their heads, attributes and bodies.
Dim ticks As Byte
ISR INT0()
    ticks = ticks + 1
End ISR
ISR TWI()
    5 ' expect-error: expected statement or 'End ISR'
End ISR ' expect-error: expected Sub, Function, Declare, Dim, Const, Structure or Enum
ISR INT1() Alias INT0
End ISR
ISR PCINT0() Alias "INT0"
End ISR
ISR PCINT1() Attribute(Naked, Used)
End ISR
ISR PCINT2() Alias INT0 Attribute(Empty)
End ISR
ISR WDT() Attribute(Used) Alias INT0
End ISR
Public Sub Handler() Attribute(ISR)
End Sub
ISR NoSuchVector() ' expect-error: "NoSuchVector" is not a valid ISR identifier for the mega328P
End ISR
ISR TIMER2_COMPA() Alias Nowhere ' expect-error@+1: Alias target "Nowhere" is not a valid ISR vector name
End ISR
ISR ' expect-error: expected identifier following 'ISR'
ISR TIMER2_COMPB ' expect-error: expected '(' following ISR name
ISR TIMER2_OVF( ' expect-error: missing comma or right parenthesis on formal parameter list
End ISR
ISR TIMER1_CAPT() x ' expect-error: unexpected extra characters following formal parameter list
End ISR
ISR TIMER1_COMPA() Alias ' expect-error: expected identifier following 'Alias'
End ISR
ISR TIMER1_COMPB() Attribute ' expect-error: expected left parenthesis following keyword Attribute
End ISR
ISR TIMER1_OVF() Attribute( ' expect-error: expected attribute list following keyword Attribute(
End ISR
ISR TIMER0_COMPA() Attribute(Used ' expect-error: expected right parenthesis following attribute list
End ISR
ISR TIMER0_COMPB() Attribute(Used, ' expect-error: expected attribute name following comma
End ISR
ISR TIMER0_OVF() Attribute(Used Naked) ' expect-error: expected comma or right parenthesis following attribute
End ISR
ISR SPI_STC() Attribute(Fast) ' expect-error: unrecognized attribute "Fast"
End ISR
ISR USART_RX()
End ISR x ' expect-error: expected end-of-line following 'End ISR'
