' vandrel: --no-code --target-device=ATmega328P --device-parameter=clockFreq,16000000
' The device's register names, bare or as code writes them, count as defined in #ifdef
' and Defined(); a register the chip lacks does not.
' expect-notice@+2: port B
#ifdef PORTB
#notice port B
#endif
' expect-notice@+2: timer 1
#ifdef TCNT1
#notice timer 1
#endif
' expect-notice@+2: register port B
#ifdef Register.PORTB
#notice register port B
#endif
' expect-notice@+2: timer speed
#ifdef Register.TimerSpeed1
#notice timer speed
#endif
#ifdef PORTF
#notice port F
#endif
#ifndef Register.PORTF
' expect-notice@+1: no port F
#notice no port F
#endif
' expect-notice@+2: port C and no port F
#if Defined(Register.PORTC) And Not Defined(Register.PORTF) And Not Defined(PORTF)
#notice port C and no port F
#endif

Sub Main()
End Sub
