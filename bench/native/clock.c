// The console opened and a clock ticking 1000 times a second: timer 0 in clear-on-compare
// mode (16 MHz / 64 / 250) counting milliseconds in its interrupt.
#include "peer.h"

static volatile uint32_t ticks;

ISR(TIMER0_COMPA_vect) { ticks++; }

int main(void) {
    ConsoleOpen();
    TCCR0A = _BV(WGM01);
    OCR0A = 249;
    TCCR0B = _BV(CS01) | _BV(CS00);
    TIMSK0 = _BV(OCIE0A);
    sei();
    Stop();
    return 0;
}
