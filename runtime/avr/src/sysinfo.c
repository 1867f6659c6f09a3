// Facts of the chip and the program: the device identity (the signature the compiler's
// device tables give, vdchip.h) and version, FirstTime, the system data items and the boot
// loader's monitor.
#include "vandrel.h"
#include <string.h>

// The identity bytes (in program memory, as all constant data of this library), the rest of
// the buffer zeros.
static void PutBytes(void* buffer, uint8_t size, const uint8_t* bytes, uint8_t count) {
    memset(buffer, 0, size);
    memcpy_P(buffer, bytes, count < size ? count : size);
}

void vdDeviceSig(void* buffer, uint8_t size) {
    static const uint8_t signature[] PROGMEM = {VD_SIGNATURE};
    PutBytes(buffer, size, signature, sizeof signature);
}

// A TQ device's name is not in its native image: the chip's signature stands for it.
void vdDeviceId(void* buffer, uint8_t size) { vdDeviceSig(buffer, size); }

void vdVersionInfo(void* buffer, uint8_t size) {
    static const uint8_t version[] PROGMEM = {(uint8_t)(VANDREL_INCLUDE_VERSION >> 16),
                               (uint8_t)(VANDREL_INCLUDE_VERSION >> 8),
                               (uint8_t)VANDREL_INCLUDE_VERSION,
                               VD_SIGNATURE};
    PutBytes(buffer, size, version, sizeof version);
}

uint8_t vdFirstTime(void) {
    if (!eeprom_read_byte(&vdSysData.vd_firstTime)) return VD_FALSE;
    eeprom_update_byte(&vdSysData.vd_firstTime, 0);
    return VD_TRUE;
}

// The RAM: the internal, or with external memory on the whole data space above the
// registers.
static uint16_t RamSize(void) {
#if defined(XMCRA) && defined(SRE)
    if (XMCRA & _BV(SRE)) return (uint16_t)(0x10000UL - RAMSTART);
#endif
    return (uint16_t)(RAMEND + 1 - RAMSTART);
}

// The items other system variables read have C forms of their own (vdHeapEnd ...): only
// the RAM's size comes through here, on a chip that may have external memory.
uint16_t vdSysDataWord(uint8_t item) { return item == 3 ? RamSize() : 0; }

// The boot loader's monitor, where the build names its entry.
extern void vd_execMonitor(uint16_t timeout, uint8_t enter) __attribute__((weak));

void vdRunMonitorEx(uint16_t timeout, uint8_t enter) {
    if (vd_execMonitor) vd_execMonitor(timeout, enter);
}

void vdRunMonitor(uint8_t enter) { vdRunMonitorEx(0, enter); }
