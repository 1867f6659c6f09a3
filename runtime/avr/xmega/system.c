// Start-up of an ATxmega: the clock system set up from the program's link-time values
// (vd_xoscCtrl, vd_oscCtrl, vd_pllCtrl, vd_psCtrl, vd_clkCtrl, the registers' values as
// the device parameters give them) and the three interrupt levels enabled. Every
// program for an ATxmega requests it by name (vd_xmegaInit).
#include "xmega.h"

// Bounds the wait for an oscillator: one that never becomes stable (a crystal that is not
// fitted) leaves the chip on the 2 MHz oscillator it starts on instead of stopping it.
#define VD_OSC_WAIT 60000u

// Whether the oscillators of the mask are stable, waited for a bounded time.
static uint8_t OscillatorsReady(uint8_t mask) {
    for (uint16_t n = VD_OSC_WAIT; n; n--)
        if ((OSC.STATUS & mask) == mask) return 1;
    return 0;
}

// Oscillators on first, then the PLL from its source, then the prescalers, then the
// switch of the system clock; a source that is not ready keeps the start-up clock.
static void ClockSetUp(void) {
    const uint8_t xosc = VD_BYTE_VAL(vd_xoscCtrl), osc = VD_BYTE_VAL(vd_oscCtrl);
    const uint8_t pll = VD_BYTE_VAL(vd_pllCtrl);
    const uint8_t sources =
        (uint8_t)(osc & (OSC_RC2MEN_bm | OSC_RC32MEN_bm | OSC_RC32KEN_bm | OSC_XOSCEN_bm));
    OSC.XOSCCTRL = xosc;
    OSC.CTRL = (uint8_t)(OSC.CTRL | sources);
    if (!OscillatorsReady(sources)) return;
    if (pll || (osc & OSC_PLLEN_bm)) {
        OSC.PLLCTRL = pll;
        OSC.CTRL = (uint8_t)(OSC.CTRL | OSC_PLLEN_bm);
        if (!OscillatorsReady(OSC_PLLRDY_bm)) return;
    }
    _PROTECTED_WRITE(CLK.PSCTRL, VD_BYTE_VAL(vd_psCtrl));
    _PROTECTED_WRITE(CLK.CTRL, VD_BYTE_VAL(vd_clkCtrl));
}

// Runs in .init5, after the data and .bss set-up and before the console opens (.init8).
void vd_xmegaInit(void) __attribute__((naked, used, section(".init5")));
void vd_xmegaInit(void) {
    ClockSetUp();
    PMIC.CTRL = PMIC_HILVLEN_bm | PMIC_MEDLVLEN_bm | PMIC_LOLVLEN_bm;
}
