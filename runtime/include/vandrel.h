// vandrel.h: the run-time interface of native programs. The master header of every
// generated program includes it; the device and task libraries are built against it.
//
// What it gives: the attribute and link macros the generated C uses, the Persistent
// system area, the console, strings, the expression helpers, tasks, the real-time clock
// and the busy delays. A routine that is declared here but not built (serial ports other
// than the console, buses, analog, timers, date, Persistent and program memory access,
// ATxmega variants) has no definition in the libraries: a program that calls one fails
// to link, with the linker's own message naming it.
#ifndef VANDREL_H
#define VANDREL_H

#define VANDREL_INCLUDE_VERSION 0x04030e

#include <stdint.h>
#include <stddef.h>

#if defined(__AVR__)
#include <avr/io.h>
#include <avr/interrupt.h>
#include <avr/pgmspace.h>
#include <avr/eeprom.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

// ---- Attributes and names ----

#define VD_USED             __attribute__((used))
#define VD_UNUSED           __attribute__((unused))
#define VD_NAKED            __attribute__((naked))
#define VD_INIT8            __attribute__((section(".init8")))
#define VD_INLINE           __attribute__((always_inline))
#define VD_NO_INLINE        __attribute__((noinline))
#define VD_PURE             __attribute__((pure))
#define VD_NORETURN         __attribute__((noreturn))
#define VD_FUNC_ATTR_NORMAL
#define VD_FUNC_ATTR_INT_HDLR
#define VD_SET_NAME(x)      __asm__(#x)
#define VD_ALIAS_NAME(x)    __attribute__((alias(#x)))
#define VD_TYPECAST(type, expr) ((type)(expr))

// Text of a macro's value, expanded first.
#define VD_STR_(x)          #x
#define VD_STR(x)           VD_STR_(x)

// Link-time requests and values, written inside main(). A request names an entry of the
// libraries, which pulls in the member that defines it; a value is an absolute symbol
// (or an alias of a routine) that the libraries read.
#define VD_REQUEST_ENTRY(x) __asm__ __volatile__(".global " #x)
#define VD_REQUEST_SYM(x)   __asm__ __volatile__(".global " #x)
#define VD_SET_VALUE(n, v)  __asm__ __volatile__(".global " #n "\n\t.set " #n ", " VD_STR(v))
// A public name for a generated routine: the stack analysis finds it by this name.
#define VD_PUB_NAME(id, cname) __asm__(".global " #id "\n\t.set " #id ", " #cname)

// A 16-bit link-time value.
#define VD_WORD_VAL(sym) ({ \
    uint16_t vd_w_; \
    __asm__("ldi %A0, lo8(" #sym ")\n\tldi %B0, hi8(" #sym ")" : "=d"(vd_w_)); \
    vd_w_; })
// A 32-bit link-time value.
#define VD_DWORD_VAL(sym) ({ \
    uint32_t vd_d_; \
    __asm__("ldi %A0, lo8(" #sym ")\n\tldi %B0, hi8(" #sym ")\n\t" \
            "ldi %C0, hlo8(" #sym ")\n\tldi %D0, hhi8(" #sym ")" : "=d"(vd_d_)); \
    vd_d_; })
#define VD_BYTE_VAL(sym) ((uint8_t)VD_WORD_VAL(sym))

// A pin code, 128 + port * 8 + bit, as arithmetic the assembler reads too: link-time
// values of pins are written with it.
#define VD_PORT(port, bit)  (128 + ((VD_PORTNUM_##port << 3) & 0x78) + (bit))
#define VD_PORTNUM_A 0
#define VD_PORTNUM_B 1
#define VD_PORTNUM_C 2
#define VD_PORTNUM_D 3
#define VD_PORTNUM_E 4
#define VD_PORTNUM_F 5
#define VD_PORTNUM_G 6
#define VD_PORTNUM_H 7
#define VD_PORTNUM_J 9
#define VD_PORTNUM_K 10
#define VD_PORTNUM_L 11
#define VD_PORTNUM_Q 15

// ---- Start-up, heap and the main task ----

extern uint8_t _end;
extern uint8_t vd_noinitKeep;

// The main module's initialiser carries the heap settings: the heap is ready before any
// initialiser allocates.
void vdInitHeapArea(uint8_t *limit, uint16_t size);
#define VD_INIT_MAIN(fn, limit, size) \
    static void fn##_vdBody(void); \
    void fn(void) { vdInitHeapArea((uint8_t *)(limit), (size)); fn##_vdBody(); } \
    static void fn##_vdBody(void)
#define VD_INIT_FUNC(fn)    void fn(void)
void vdInitHeap(void);

void *vdMemAlloc(uint16_t size);
void vdMemFree(void *p);
uint16_t vdHeapSize(void);
uint16_t vdHeapFree(void);

void vdStartOnlyTask(void) VD_NORETURN;
void vdStartMainTask(void) VD_NORETURN;
// The program's end: interrupts off and the processor asleep for good.
void vdHalt(void) VD_NORETURN;

uint8_t vdGetResetFlags(void);
#define VD_RST_FLAGS vdGetResetFlags()

// ---- Booleans and expression helpers ----

#define VD_TRUE             ((uint8_t)0xff)
#define VD_FALSE            ((uint8_t)0x00)
#define VD_BOOL(x)          ((x) ? VD_TRUE : VD_FALSE)
#define VD_INV_BOOL(x)      ((x) ? VD_FALSE : VD_TRUE)
#define VD_IIF(type, c, a, b) ((c) ? (type)(a) : (type)(b))
#define VD_BIT_VAL(x)       ((uint8_t)((x) & 0x01))
#define VD_NIB_VAL(x)       ((uint8_t)((x) & 0x0f))
#define VD_MAKE_WORD(hi, lo)   ((uint16_t)(((uint16_t)(uint8_t)(hi) << 8) | (uint8_t)(lo)))
#define VD_MAKE_DWORD(hi, lo)  ((uint32_t)(((uint32_t)(uint16_t)(hi) << 16) | (uint16_t)(lo)))
static inline uint8_t vdNot8(uint8_t x) { return (uint8_t)~x; }
int32_t vdPowI(int32_t base, int32_t exponent);
uint32_t vdPowUI(uint32_t base, uint32_t exponent);
void vdMemSet(void *p, uint8_t value, uint16_t n);
void vdMemCopy(void *to, const void *from, uint16_t n);
// A Single to an integer: the nearest, a half to the even one, saturated to the type.
uint8_t vdFloatToByte(float f);
int32_t vdFloatToLong(float f);

// ---- Persistent memory ----

#if defined(__AVR__)
#define VD_SYS_EEMEM        __attribute__((section(".vd_sys_eeprom"), used))
#define VD_USR_EEMEM        __attribute__((section(".vd_usr_eeprom"), used))
#else
#define VD_SYS_EEMEM
#define VD_USR_EEMEM
#endif

// The system area, laid out by the offsets of the system variables (FirstTime 1,
// FaultType 2, FaultData 3, SignOn 5, FaultData2 12, ExtRamConfig 14, AtnChar 19); the
// code size and CRC of the image are bytes 8 to 11. 32 bytes, the size the compiler
// reserves.
typedef struct {
    uint8_t vd_version;
    uint8_t vd_firstTime;
    uint8_t vd_faultCode;
    uint8_t vd_faultData[2];
    uint8_t vd_signOn;
    uint8_t vd_reserved6[2];
    uint8_t vd_codeSize[2];
    uint8_t vd_codeCrc[2];
    uint8_t vd_faultData2[2];
    uint8_t vd_xmemFlags[2];
    uint8_t vd_reserved16[3];
    uint8_t vd_atnChar;
    uint8_t vd_reserved20[12];
} vdPersistData_t;
extern vdPersistData_t vdSysData;

#if defined(__AVR__)
#define vdPersistReadByte(a)        eeprom_read_byte((const uint8_t *)(a))
#define vdPersistReadWord(a)        eeprom_read_word((const uint16_t *)(a))
#define vdPersistReadDword(a)       eeprom_read_dword((const uint32_t *)(a))
#define vdPersistReadFloat(a)       eeprom_read_float((const float *)(a))
#define vdPersistWriteByte(a, v)    eeprom_update_byte((uint8_t *)(a), (v))
#define vdPersistWriteWord(a, v)    eeprom_update_word((uint16_t *)(a), (v))
#define vdPersistWriteDword(a, v)   eeprom_update_dword((uint32_t *)(a), (v))
#define vdPersistWriteFloat(a, v)   eeprom_update_float((float *)(a), (v))
#endif

// ---- Console ----

// A byte queue: the capacity, the read and write positions, then the data.
typedef struct {
    uint8_t vd_cap;
    uint8_t vd_head;
    uint8_t vd_tail;
    uint8_t vd_count;
} vdQueue_t;

typedef uint16_t vdAddress_t;

void vdInitComN(uint8_t channel, uint16_t divisor, vdQueue_t *rxQueue, vdQueue_t *txQueue);
void vdSendByte(uint8_t c);
void vdSendByteHW(uint8_t c);
void vdSignOn(void);
#define VD_SIGN_ON()        vdSignOn()

// Console output of values, in the console's number formats.
void vdSendStr(const char *text);
void vdSendStrN(const char *text, uint16_t n);
void vdSendPStrN(const char *text, uint16_t n);
void vdSendCRLF(void);
void vdSendBoolVal(uint8_t value);
void vdSendByteVal(uint8_t value);
void vdSendWordVal(uint16_t value, uint8_t isSigned);
void vdSendDwordVal(uint32_t value, uint8_t isSigned);
// A Single with at most `digits` significant digits (255: the default, 7).
void vdSendFloatVal(float value, uint8_t digits);
#define VD_DEF_PRECISION    255
#define vdSendFloatValDef(f) vdSendFloatVal((f), VD_DEF_PRECISION)
#define vdSendDoubValDef(f)  vdSendFloatVal((float)(f), VD_DEF_PRECISION)

#ifdef __cplusplus
}
#endif

#endif // VANDREL_H
