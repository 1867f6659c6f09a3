// Bits and CRCs: a byte's bits reversed, a parity check, the CRCs of a block of RAM as
// the interpreter computes them; bits set, toggled and copied, and blocks compared.
#include "vandrel.h"

uint8_t vdRevByte(uint8_t value) {
    uint8_t reversed = 0;
    for (uint8_t bit = 0; bit < 8; bit++, value >>= 1)
        reversed = (uint8_t)(reversed << 1 | (value & 1));
    return reversed;
}

uint8_t vdParityCheck(uint8_t value, uint8_t parity) {
    uint8_t odd = parity & 1;
    for (; value; value >>= 1) odd ^= value & 1;
    return VD_INV_BOOL(odd);
}

// Most significant bit first from the initial value, without a final inversion; flag
// bit 0 (VD_CRC_REFLECTED) takes each byte from its least significant bit, with the
// polynomial reversed, and gives the register as it ends.
static uint32_t vdCrc(const uint8_t* data, uint16_t count, uint32_t polynomial, uint32_t crc,
                      uint8_t flags, uint8_t width) {
    const uint32_t top = (uint32_t)1 << (width - 1);
    const uint32_t mask = width == 32 ? 0xFFFFFFFFUL : ((uint32_t)1 << width) - 1;
    uint32_t reversed = 0;
    for (uint8_t i = 0; i < width; i++)
        if (polynomial >> i & 1) reversed |= (uint32_t)1 << (width - 1 - i);
    while (count--) {
        const uint8_t byte = *data++;
        if (flags & VD_CRC_REFLECTED) {
            crc ^= byte;
            for (uint8_t i = 0; i < 8; i++) crc = (crc & 1) ? (crc >> 1) ^ reversed : crc >> 1;
        } else {
            crc ^= (uint32_t)byte << (width - 8);
            for (uint8_t i = 0; i < 8; i++) crc = (crc & top) ? (crc << 1) ^ polynomial : crc << 1;
        }
        crc &= mask;
    }
    return crc;
}

uint16_t vdCRC16(const void* data, uint16_t count, uint16_t polynomial, uint16_t initial,
                 uint8_t flags) {
    return (uint16_t)vdCrc((const uint8_t*)data, count, polynomial, initial, flags, 16);
}

uint32_t vdCRC32(const void* data, uint16_t count, uint32_t polynomial, uint32_t initial,
                 uint8_t flags) {
    return vdCrc((const uint8_t*)data, count, polynomial, initial, flags, 32);
}

// SetBits and ToggleBits change a byte in one step that no interrupt comes between: the
// byte may be an I/O register an interrupt routine also writes.
void vdSetBits(uint8_t* p, uint8_t mask, uint8_t value) {
    vdBeginAtomic *p = (uint8_t)((*p & ~mask) | (value & mask));
    vdEndAtomic
}

void vdToggleBits(uint8_t* p, uint8_t mask) {
    vdBeginAtomic *p ^= mask;
    vdEndAtomic
}

// Bit by bit, away from the overlap when the two ranges share bits (as MemCopy copies
// bytes); a count of 0 or less, or a negative bit number, copies nothing.
void vdBitCopy(void* to, int16_t toBit, const void* from, int16_t fromBit, int16_t count) {
    if (count <= 0 || toBit < 0 || fromBit < 0) return;
    const uint32_t toAt = (uint32_t)(uintptr_t)to * 8 + (uint16_t)toBit;
    const uint32_t fromAt = (uint32_t)(uintptr_t)from * 8 + (uint16_t)fromBit;
    const uint8_t upward = toAt > fromAt;
    for (uint16_t n = 0; n < (uint16_t)count; n++) {
        const uint16_t i = upward ? (uint16_t)(count - 1 - n) : n;
        vdSetBit(to, (uint16_t)(toBit + i), vdGetBit(from, (uint16_t)(fromBit + i)));
    }
}

int16_t vdMemCmp(const void* a, const void* b, int16_t count) {
    const uint8_t* p = (const uint8_t*)a;
    const uint8_t* q = (const uint8_t*)b;
    for (; count > 0; count--, p++, q++)
        if (*p != *q) return (int16_t)*p - (int16_t)*q;
    return 0;
}
