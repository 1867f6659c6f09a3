// WaitForInterrupt on an ATxmega: the task waits until the interrupt source comes, while the
// other tasks run. Sources 32 to 51 are the two interrupts of each port, 32 + 2 × p + i for
// interrupt i of the port at position p in A, B, C, D, E, F, H, J, K, Q (the mode is the
// mask of the pins that raise it, each on the edges its pin control register senses,
// both at reset); sources 16, 17, 19 and 20 are the analog comparators ACA 0, ACA 1, ACB
// 0 and ACB 1 (modes 0 any change, 2 falling, 3 rising output), set up by the program;
// sources 18 and 21 the window of ACA's and of ACB's two comparators (modes 0 the input
// above the window, 1 inside, 2 below, 3 outside), whose comparators the program sets up
// and whose window mode the wait turns on. A source the chip lacks, or one whose handler
// the program did not link, returns at once.
// The handlers are members of their own, one for each interrupt (the build writes them,
// see runtime/CMakeLists.txt), linked by the names the program requests.
#include "../src/interrupts.h"
#include "xmega.h"

// The task states of the waits: taskWaitPinChangeA0 on, taskWaitAnalogCompA0 on.
#define VD_WAIT_PORT_STATUS(k) (18 + (k))
#define VD_WAIT_COMPARATOR_STATUS(c) (38 + (c))

// The port at a position whose handler for interrupt `unit` the program linked; null for
// none. Comparisons, not a jump table, which the stack analysis cannot follow.
#define VD_LINKED_PORT(letter, position)                                                           \
    if (p == position) {                                                                           \
        extern void vd_pcint##letter##0_ISR(void)__attribute__((weak));                            \
        extern void vd_pcint##letter##1_ISR(void)__attribute__((weak));                            \
        const uint8_t linked = unit ? vd_pcint##letter##1_ISR != 0 : vd_pcint##letter##0_ISR != 0; \
        return linked ? &PORT##letter : 0;                                                         \
    }

static PORT_t* LinkedPort(uint8_t p, uint8_t unit) {
#if defined(PORTA_INT0_vect)
    VD_LINKED_PORT(A, 0)
#endif
#if defined(PORTB_INT0_vect)
    VD_LINKED_PORT(B, 1)
#endif
#if defined(PORTC_INT0_vect)
    VD_LINKED_PORT(C, 2)
#endif
#if defined(PORTD_INT0_vect)
    VD_LINKED_PORT(D, 3)
#endif
#if defined(PORTE_INT0_vect)
    VD_LINKED_PORT(E, 4)
#endif
#if defined(PORTF_INT0_vect)
    VD_LINKED_PORT(F, 5)
#endif
#if defined(PORTH_INT0_vect)
    VD_LINKED_PORT(H, 6)
#endif
#if defined(PORTJ_INT0_vect)
    VD_LINKED_PORT(J, 7)
#endif
#if defined(PORTK_INT0_vect)
    VD_LINKED_PORT(K, 8)
#endif
#if defined(PORTQ_INT0_vect)
    VD_LINKED_PORT(Q, 9)
#endif
    return 0;
}

// Interrupt k of the ports (their pins in the mask), armed at the low level.
static uint8_t ArmPort(uint8_t mask, uint8_t k) {
    const uint8_t unit = k & 1;
    PORT_t* port = LinkedPort((uint8_t)(k >> 1), unit);
    if (!port) return 0;
    if (unit) {
        port->INT1MASK = mask;
        port->INTFLAGS = PORT_INT1IF_bm;
        port->INTCTRL = (uint8_t)((port->INTCTRL & ~PORT_INT1LVL_gm) | PORT_INT1LVL0_bm);
    } else {
        port->INT0MASK = mask;
        port->INTFLAGS = PORT_INT0IF_bm;
        port->INTCTRL = (uint8_t)((port->INTCTRL & ~PORT_INT0LVL_gm) | PORT_INT0LVL0_bm);
    }
    return VD_WAIT_PORT_STATUS(k);
}

// The comparators of source 16 + c (c 0 ACA 0, 1 ACA 1, 2 ACA's window, 3 ACB 0, 4 ACB 1,
// 5 ACB's window) whose handler the program linked; null for none.
#define VD_LINKED_COMPARATOR(letter, first)                                                 \
    if ((uint8_t)(c - first) <= 2) {                                                       \
        extern void vd_anaComp##letter##0_ISR(void)__attribute__((weak));                   \
        extern void vd_anaComp##letter##1_ISR(void)__attribute__((weak));                   \
        extern void vd_anaComp##letter##W_ISR(void)__attribute__((weak));                   \
        const uint8_t linked = c == first       ? vd_anaComp##letter##0_ISR != 0            \
                               : c == first + 1 ? vd_anaComp##letter##1_ISR != 0            \
                                                : vd_anaComp##letter##W_ISR != 0;           \
        return linked ? &AC##letter : 0;                                                    \
    }

static AC_t* LinkedComparator(uint8_t c) {
#if defined(ACA_AC0_vect)
    VD_LINKED_COMPARATOR(A, 0)
#endif
#if defined(ACB_AC0_vect)
    VD_LINKED_COMPARATOR(B, 3)
#endif
    return 0;
}

// The window interrupt of a pair of comparators, armed at the low level for the mode's
// place of the input.
static void ArmWindow(AC_t* ac, uint8_t mode) {
    ac->WINCTRL = (uint8_t)((ac->WINCTRL & ~(AC_WINTMODE_gm | AC_WINTLVL_gm)) | AC_WEN_bm |
                            ((mode & 3) << AC_WINTMODE_gp));
    ac->STATUS = AC_WIF_bm;
    ac->WINCTRL |= (uint8_t)(VD_INT_LEVEL << AC_WINTLVL_gp);
}

// The comparator's output interrupt, armed at the low level with the edges of the mode,
// or the window's.
static uint8_t ArmComparator(uint8_t mode, uint8_t c) {
    AC_t* ac = LinkedComparator(c);
    if (!ac) return 0;
    if (c == 2 || c == 5) {
        ArmWindow(ac, mode);
        return VD_WAIT_COMPARATOR_STATUS(c);
    }
    const uint8_t second = c == 1 || c == 4;
    volatile uint8_t* control = second ? &ac->AC1CTRL : &ac->AC0CTRL;
    *control =
        (uint8_t)((*control & ~(AC_INTMODE_gm | AC_INTLVL_gm)) | ((mode & 3) << AC_INTMODE_gp));
    ac->STATUS = second ? AC_AC1IF_bm : AC_AC0IF_bm;
    *control |= (uint8_t)(VD_INT_LEVEL << AC_INTLVL_gp);
    return VD_WAIT_COMPARATOR_STATUS(c);
}

void vdWaitForInterrupt(uint8_t mode, uint8_t source) {
    const uint8_t state = SREG;
    cli();
    const uint8_t status = source >= 16 && source <= 21
                               ? ArmComparator(mode, (uint8_t)(source - 16))
                           : source >= 32 && source <= 51 ? ArmPort(mode, (uint8_t)(source - 32))
                                                          : 0;
    if (status) vdTaskWaitFor(status);
    SREG = state;
}
