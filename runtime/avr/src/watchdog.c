// The watchdog: opened with a time-out code, restarted, closed; and the processor's reset
// through it. The start-up code turns a watchdog left running by a reset off (vdSysInit).
#include "vandrel.h"
#include <avr/wdt.h>

// Codes above the chip's longest time-out take the longest.
void vdOpenWatchDog(uint8_t timeout) {
#if defined(WDP3)
    const uint8_t longest = WDTO_8S;
#else
    const uint8_t longest = WDTO_2S;
#endif
    wdt_enable(timeout < longest ? timeout : longest);
}

void vdCloseWatchDog(void) { wdt_disable(); }

void vdWatchDog(void) { wdt_reset(); }

// The console's last bytes go out first; then the shortest time-out runs out.
void vdConsoleDrain(void);
void vdResetProc(void) {
    vdConsoleDrain();
    cli();
    wdt_enable(WDTO_15MS);
    for (;;)
        ;
}
