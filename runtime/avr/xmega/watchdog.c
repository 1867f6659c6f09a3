// The watchdog of an ATxmega: opened with the time-out code the other chips take (0 15 ms,
// 1 30 ms ... 7 2 s, 8 4 s, 9 8 s), each the period of the ATxmega's table one step longer
// (16 ms, 32 ms ... 2 s, 4 s, 8 s); restarted, closed; and the processor's reset, by the
// chip's software reset.
#include "xmega.h"
#include <avr/wdt.h>

// The period field of the longest time-out, 8 s.
#define VD_WDT_LONGEST 10

void vdOpenWatchDog(uint8_t timeout) {
    const uint8_t period = timeout < VD_WDT_LONGEST ? (uint8_t)(timeout + 1) : VD_WDT_LONGEST;
    wdt_reset();
    _PROTECTED_WRITE(WDT.CTRL, (uint8_t)((period << WDT_PER_gp) | WDT_ENABLE_bm | WDT_CEN_bm));
    while (WDT.STATUS & WDT_SYNCBUSY_bm)
        ;
}

void vdCloseWatchDog(void) { wdt_disable(); }

void vdWatchDog(void) { wdt_reset(); }

// The console's last bytes go out first.
void vdConsoleDrain(void);
void vdResetProc(void) {
    vdConsoleDrain();
    cli();
    _PROTECTED_WRITE(RST.CTRL, RST_SWRST_bm);
    for (;;)
        ;
}
