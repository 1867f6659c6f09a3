// The clock's prescaler, set at start in a program built with one: requested by name, its
// code the build's value vd_cpuPrescale. The change must follow its enabling within four
// cycles: CLKPCE in CLKPR itself, or the signature 0xD8 in CCP on the chips that protect
// their clock registers so (the ATtiny441, 841, 828 and 1634).
#include "vandrel.h"

void vdInitClockPrescaler(void) __attribute__((naked, used, section(".init3")));
void vdInitClockPrescaler(void) {
#if defined(CLKPR)
    const uint8_t code = VD_BYTE_VAL(vd_cpuPrescale);
#if defined(CLKPCE)
    __asm__ __volatile__("sts %0, %1\n\tsts %0, %2" ::"n"(_SFR_MEM_ADDR(CLKPR)),
                         "r"((uint8_t)_BV(CLKPCE)), "r"(code));
#else
    __asm__ __volatile__("sts %0, %1\n\tsts %2, %3" ::"n"(_SFR_MEM_ADDR(CCP)), "r"((uint8_t)0xD8),
                         "n"(_SFR_MEM_ADDR(CLKPR)), "r"(code));
#endif
#endif
}
