// Sleep and interrupt waits: CPUsleep, and WaitForInterrupt, which arms one interrupt
// source and lets the task wait until its handler has run. A handler lies in a member of
// its own (int<n>_isr.c, pcint<n>_isr.c, anacomp_isr.c), linked only when the program
// requests it, so that a program's own interrupt routines keep every other vector (a
// source number known only when the program runs requests them all): a source whose
// handler is not linked is not armed, and the wait returns at once rather than leave an
// interrupt without a routine.
#include "interrupts.h"
#include <avr/sleep.h>

void vdCPUSleep(uint8_t mode) {
#if defined(SMCR)
    const uint8_t sleepMode = (mode & 0x80) ? (uint8_t)(mode & 7) : 0;
    SMCR = (uint8_t)(sleepMode << SM0);
#else
    (void)mode;
#endif
    sleep_enable();
    sei();
    sleep_cpu();
    sleep_disable();
}

// The handlers, where the program linked them. Only the chip's own are named here: a
// program may request the names of every source, and a name the chip lacks must stay
// without any reference.
#define VD_WEAK_HANDLER(name) extern void name(void) __attribute__((weak))
VD_WEAK_HANDLER(VD_PCINT0_NAME);
VD_WEAK_HANDLER(VD_PCINT1_NAME);
VD_WEAK_HANDLER(VD_PCINT2_NAME);
VD_WEAK_HANDLER(vd_anaComp_ISR);

#define VD_EXTERNAL_CASE(n)                  \
    case n: {                                \
        VD_WEAK_HANDLER(vd_int##n##_ISR);    \
        return vd_int##n##_ISR != 0;         \
    }

static uint8_t ExternalLinked(uint8_t n) {
    switch (n) {
#if defined(INT0_vect)
        VD_EXTERNAL_CASE(0)
#endif
#if defined(INT1_vect)
        VD_EXTERNAL_CASE(1)
#endif
#if defined(INT2_vect)
        VD_EXTERNAL_CASE(2)
#endif
#if defined(INT3_vect)
        VD_EXTERNAL_CASE(3)
#endif
#if defined(INT4_vect)
        VD_EXTERNAL_CASE(4)
#endif
#if defined(INT5_vect)
        VD_EXTERNAL_CASE(5)
#endif
#if defined(INT6_vect)
        VD_EXTERNAL_CASE(6)
#endif
#if defined(INT7_vect)
        VD_EXTERNAL_CASE(7)
#endif
    default: return 0;
    }
}

// External interrupt n, its sense from the mode (16 low level, 20 any change, 24 falling,
// 28 rising): the task state of its wait, 0 when it is not armed.
static uint8_t ArmExternal(uint8_t mode, uint8_t n) {
#if defined(EIMSK)
    if (!ExternalLinked(n)) return 0;
    const uint8_t shift = (uint8_t)((n & 3) * 2);
    const uint8_t sense = (uint8_t)(((mode >> 2) & 3) << shift);
#if defined(EICRB)
    volatile uint8_t* control = n < 4 ? &EICRA : &EICRB;
#else
    volatile uint8_t* control = &EICRA;
#endif
    *control = (uint8_t)((*control & ~(3 << shift)) | sense);
    EIFR = _BV(n);
    EIMSK |= _BV(n);
    return VD_WAIT_INT_STATUS(n);
#else
    (void)mode;
    (void)n;
    return 0;
#endif
}

// The register of a port's pin-change group, where the program linked its handler; 0xff
// for none.
static uint8_t PinChangeGroup(uint8_t port) {
    static const uint8_t ports[] = {VD_PCINT_PORTS};
    if (port == ports[0] && VD_PCINT0_NAME) return 0;
    if (port == ports[1] && VD_PCINT1_NAME) return 1;
    if (port == ports[2] && VD_PCINT2_NAME) return 2;
    return 0xff;
}

// The pin-change group of a port (its pins in the mask).
static uint8_t ArmPinChange(uint8_t mask, uint8_t port) {
#if defined(PCICR)
    const uint8_t reg = PinChangeGroup(port);
    if (reg > 2) return 0;
#if defined(__AVR_ATmega2560__) || defined(__AVR_ATmega1280__)
    // Port J's pins are PCINT9 to 15, behind PE0's PCINT8.
    if (port == 9) mask = (uint8_t)(mask << 1);
#endif
    *(reg == 0 ? &PCMSK0 : reg == 1 ? &PCMSK1 : &PCMSK2) = mask;
    PCIFR = _BV(reg);
    PCICR |= _BV(reg);
    return VD_WAIT_PIN_CHANGE_STATUS(reg);
#else
    (void)mask;
    (void)port;
    return 0;
#endif
}

// The analog comparator's output (mode 0 any change, 2 falling, 3 rising).
static uint8_t ArmComparator(uint8_t mode) {
#if defined(ACSR) && defined(ANALOG_COMP_vect)
    if (!vd_anaComp_ISR) return 0;
    ACSR = (uint8_t)((ACSR & ~(_BV(ACIE) | _BV(ACIS1) | _BV(ACIS0) | _BV(ACI))) | (mode & 3));
    ACSR |= _BV(ACI);
    ACSR |= _BV(ACIE);
    return VD_WAIT_ANA_COMP_STATUS;
#else
    (void)mode;
    return 0;
#endif
}

void vdWaitForInterrupt(uint8_t mode, uint8_t source) {
    const uint8_t state = SREG;
    cli();
    const uint8_t status = source < 8     ? ArmExternal(mode, source)
                           : source == 16 ? ArmComparator(mode)
                           : source >= 32 ? ArmPinChange(mode, (uint8_t)(source - 32))
                                          : 0;
    if (status) vdTaskWaitFor(status);
    SREG = state;
}
