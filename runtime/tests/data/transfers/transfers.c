// The converter's transfers to and from channel 1, called as the generated code calls
// them. Analog input 2 reads 900 mV of 5 V (184 of 1024), whose 8 high bits are 46, the
// character "."; pin B2 (B6 on the ATmega2560) reaches the simulated filter on analog
// input 4.
#include "vandrel.h"
#if defined(MUX5)
#define ANALOG(n) VD_PORT(F, n)
#define DAC_PIN VD_PORT(B, 6)
#else
#define ANALOG(n) VD_PORT(C, n)
#define DAC_PIN VD_PORT(B, 2)
#endif
#define F_CPU 16000000UL
#include <util/delay.h>
#define VD_SYM_REQUEST_LIST VD_REQUEST_ENTRY(vdSysInit);
#define VD_SET_VALUE_LIST                   \
    VD_SET_VALUE(vd_mainTaskAddr, vf_Main); \
    VD_SET_VALUE(vd_defBaudDiv, 103);       \
    VD_SET_VALUE(vd_cpuFreq, 16000000);     \
    VD_SET_VALUE(vd_adcClkSel, 7);
vdPersistData_t vdSysData VD_SYS_EEMEM = {0, VD_FALSE};
// The console's sender, named as the compiler's table names it for the linker's alias.
const vdAddress_t vd_mapSymFix[] = {(vdAddress_t)&vdSendByteHW};
VD_MAP_SYM_FIX;
void VD_NAKED VD_USED VD_INIT8 vdOpenCom1(void) {
    vdInitComN(1, VD_WORD_VAL(vd_defBaudDiv), NULL, NULL);
    sei();
}
VD_INIT_MAIN(vd_init_transfers, (uint8_t*)0, 64) {}
void vf_Main(void);
int main(void) {
    VD_SYM_REQUEST_LIST
    VD_SET_VALUE_LIST
    vd_init_transfers();
    vdStartOnlyTask();
    for (;;)
        ;
}

void vf_Main(void) {
    // The byte channel 1 received (the simulator's console input, when it gives one)
    // drives the pin DAC: 192 of 256 is 75 % of the supply. Stopped, the pin is an input.
    vdCom1ToDAC(DAC_PIN);
    _delay_ms(100);
    vdCom1ToDAC(0);
    const uint16_t level = (uint16_t)((vdGetADC(ANALOG(4), VD_TRUE) * 100UL + 511) / 1023);
    uint8_t mask;
    const uint8_t driven = vdPinInput(DAC_PIN, &mask)[1] & mask ? 1 : 0;

    // 1000 samples a second for 20 ms, then none; a pin that is no analog input starts
    // nothing. The simulator takes 25 converter clocks for each conversion of a free run
    // (the chip 13), so 20 ms bring 11 samples there.
    vdADCtoCom1(ANALOG(2), 1000);
    _delay_ms(20);
    vdADCtoCom1(0, 1000);
    _delay_ms(5);
    vdADCtoCom1(DAC_PIN, 1000);
    _delay_ms(5);
    vdSendCRLF();
    vdSendWordVal(level, 0);
    vdSendByte(' ');
    vdSendByteVal(driven);
    vdSendCRLF();
}
