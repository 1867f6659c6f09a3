// Sleep and interrupt waits: CPUsleep, and WaitForInterrupt, which arms one interrupt
// source and lets the task wait until its handler has run. A handler lies in a member of
// its own (int<n>_isr.c, pcint<n>_isr.c, anacomp_isr.c), linked only when the program
// requests it, so that a program's own interrupt routines keep every other vector (a
// source number known only when the program runs requests them all): a source whose
// handler is not linked is not armed, and the wait returns at once rather than leave an
// interrupt without a routine.
#include "interrupts.h"
#include <avr/sleep.h>

// The sleep mode's three bits (SM2 to SM0 as SMCR has them) where the chip keeps them.
static uint8_t SleepBits(uint8_t mode) {
    uint8_t bits = 0;
    if (mode & 1) bits |= _BV(SM0);
    if (mode & 2) bits |= _BV(SM1);
#if defined(SM2)
    if (mode & 4) bits |= _BV(SM2);
#endif
    return bits;
}

void vdCPUSleep(uint8_t mode) {
    const uint8_t sleepMode = (mode & 0x80) ? (uint8_t)(mode & 7) : 0;
    VD_SLEEP_CONTROL = (uint8_t)((VD_SLEEP_CONTROL & ~SleepBits(7)) | SleepBits(sleepMode));
    sleep_enable();
    sei();
    sleep_cpu();
    sleep_disable();
}

// The handlers, where the program linked them. Only the chip's own are named here: a
// program may request the names of every source, and a name the chip lacks must stay
// without any reference.
#define VD_WEAK_HANDLER(name) extern void name(void) __attribute__((weak))
#if defined(VD_PCINT0_NAME)
VD_WEAK_HANDLER(VD_PCINT0_NAME);
#endif
#if defined(VD_PCINT1_NAME)
VD_WEAK_HANDLER(VD_PCINT1_NAME);
#endif
#if defined(VD_PCINT2_NAME)
VD_WEAK_HANDLER(VD_PCINT2_NAME);
#endif
#if defined(VD_PCINT3_NAME)
VD_WEAK_HANDLER(VD_PCINT3_NAME);
#endif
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

// The bit of INTn in the mask and flag registers: n where they hold nothing else, else
// the chip's own place.
static uint8_t ExternalBit(uint8_t n) {
    switch (n) {
    case 0: return INT0;
#if defined(INT1)
    case 1: return INT1;
#endif
#if defined(INT2)
    case 2: return INT2;
#endif
    default: return n;
    }
}

// External interrupt n, its sense from the mode (16 low level, 20 any change, 24 falling,
// 28 rising; INT2 of the older ATmegas senses edges alone, and the compiler takes no other
// mode for it): the task state of its wait, 0 when it is not armed.
static uint8_t ArmExternal(uint8_t mode, uint8_t n) {
#if defined(VD_INT_MASK)
    if (!ExternalLinked(n)) return 0;
    const uint8_t sense = (uint8_t)((mode >> 2) & 3);
#if defined(ISC2)
    if (n == 2) {
#if defined(EMCUCR)
        volatile uint8_t* control = &EMCUCR;
#else
        volatile uint8_t* control = &MCUCSR;
#endif
        *control = (uint8_t)((*control & ~_BV(ISC2)) | ((sense & 1) << ISC2));
    } else
#endif
    {
        const uint8_t shift = (uint8_t)((n & 3) * 2);
#if defined(EICRB)
        volatile uint8_t* control = n < 4 ? &VD_INT_SENSE : &EICRB;
#else
        volatile uint8_t* control = &VD_INT_SENSE;
#endif
        *control = (uint8_t)((*control & ~(3 << shift)) | (sense << shift));
    }
    const uint8_t bit = ExternalBit(n);
    VD_INT_FLAGS = _BV(bit);
    VD_INT_MASK |= _BV(bit);
    return VD_WAIT_INT_STATUS(n);
#else
    (void)mode;
    (void)n;
    return 0;
#endif
}

#if defined(VD_PCINT_ENABLES)
// The mask register of a port's pin-change group, where the program linked its handler
// (its group in the second argument); null for none.
static volatile uint8_t* PinChangeGroup(uint8_t port, uint8_t* group) {
#if defined(VD_PCINT0_NAME)
    *group = 0;
#if defined(PCMSK0)
    if (port == VD_PCINT0_PORT && VD_PCINT0_NAME) return &PCMSK0;
#else
    if (port == VD_PCINT0_PORT && VD_PCINT0_NAME) return &PCMSK;
#endif
#endif
#if defined(VD_PCINT1_NAME)
    *group = 1;
    if (port == VD_PCINT1_PORT && VD_PCINT1_NAME) return &PCMSK1;
#endif
#if defined(VD_PCINT2_NAME)
    *group = 2;
    if (port == VD_PCINT2_PORT && VD_PCINT2_NAME) return &PCMSK2;
#endif
#if defined(VD_PCINT3_NAME)
    *group = 3;
    if (port == VD_PCINT3_PORT && VD_PCINT3_NAME) return &PCMSK3;
#endif
    (void)port;
    (void)group;
    return 0;
}
#endif

// The pin-change group of a port (its pins in the mask).
static uint8_t ArmPinChange(uint8_t mask, uint8_t port) {
#if defined(VD_PCINT_ENABLES)
    uint8_t group;
    volatile uint8_t* maskRegister = PinChangeGroup(port, &group);
    if (!maskRegister) return 0;
#if defined(PORTJ)
    // Port J's pins are PCINT9 to 15, behind PE0's PCINT8.
    if (port == 9) mask = (uint8_t)(mask << 1);
#endif
    *maskRegister = mask;
#if defined(PCIF0)
    VD_PCINT_FLAGS = _BV(PCIF0 + group);
    VD_PCINT_ENABLES |= _BV(PCIE0 + group);
#elif defined(PCIE0)
    // The ATtiny261 to 861: one flag for both groups.
    VD_PCINT_FLAGS = _BV(PCIF);
    VD_PCINT_ENABLES |= _BV(PCIE0 + group);
#else
    VD_PCINT_FLAGS = _BV(PCIF);
    VD_PCINT_ENABLES |= _BV(PCIE);
#endif
    return VD_WAIT_PIN_CHANGE_STATUS(group);
#else
    (void)mask;
    (void)port;
    return 0;
#endif
}

// The analog comparator's output (mode 0 any change, 2 falling, 3 rising).
static uint8_t ArmComparator(uint8_t mode) {
#if defined(ACSR)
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
