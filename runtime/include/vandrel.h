// vandrel.h: the run-time interface of native programs. The master header of every
// generated program includes it; the device and task libraries are built against it.
//
// What it gives: the attribute and link macros the generated C uses, the Persistent
// system area, the console (output and input), strings, the expression helpers, tasks,
// the real-time clock and the busy delays; random numbers and Timer; the analog inputs and
// their transfers, PWM, the pin DAC and sounds; queues, the hardware and software serial
// channels over them (with their frames, status and flow control) and serial bytes on any
// pin; the calendar, fine times and the periodic interval; pulses, transitions, shifts and
// captures; the SPI and I2C buses, the parallel bus, X-10 and the 1-Wire bus; reads and
// searches of the memories and the program's extent. A routine that is declared here but
// not built (program memory writes, Persistent strings, the classic chips' hardware DAC,
// the ATxmega's pin timing and buses among others) has no definition in the libraries: a
// program that calls one fails to link, with the linker's own message naming it.
#ifndef VANDREL_H
#define VANDREL_H

#define VANDREL_INCLUDE_VERSION 0x04030e

#include <stdint.h>
#include <stddef.h>

#if defined(__AVR__)
// The C library's arithmetic that the library's C text calls (abs, labs, sin, pow ...).
#include <stdlib.h>
#include <math.h>
#include <setjmp.h>
#include <avr/io.h>
#include <avr/interrupt.h>
#include <avr/pgmspace.h>
#include <avr/eeprom.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

// ---- Attributes and names ----

#define VD_USED __attribute__((used))
// A variable the program never reads is still defined as declared.
#define USED __attribute__((used))
#define VD_UNUSED __attribute__((unused))
#define VD_NAKED __attribute__((naked))
#define VD_INIT8 __attribute__((section(".init8")))
#define VD_INLINE __attribute__((always_inline))
#define VD_NO_INLINE __attribute__((noinline))
#define VD_PURE __attribute__((pure))
#define VD_NORETURN __attribute__((noreturn))
#define VD_FUNC_ATTR_NORMAL
#define VD_FUNC_ATTR_INT_HDLR
#define VD_SET_NAME(x) __asm__(#x)
#define VD_ALIAS_NAME(x) __attribute__((alias(#x)))
#define VD_TYPECAST(type, expr) ((type)(expr))

// Text of a macro's value, expanded first.
#define VD_STR_(x) #x
#define VD_STR(x) VD_STR_(x)

// Link-time requests and values, written inside main(). A request names an entry of the
// libraries, which pulls in the member that defines it; a value is an absolute symbol
// (or an alias of a routine) that the libraries read.
#define VD_REQUEST_ENTRY(x) __asm__ __volatile__(".global " #x)
#define VD_REQUEST_SYM(x) __asm__ __volatile__(".global " #x)
#define VD_SET_VALUE(n, v) __asm__ __volatile__(".global " #n "\n\t.set " #n ", " VD_STR(v))
// A public name for a generated routine: the stack analysis finds it by this name.
#define VD_PUB_NAME(id, cname) __asm__(".global " #id "\n\t.set " #id ", " #cname)

// A 16-bit link-time value.
#define VD_WORD_VAL(sym)                                                           \
    ({                                                                             \
        uint16_t vd_w_;                                                            \
        __asm__("ldi %A0, lo8(" #sym ")\n\tldi %B0, hi8(" #sym ")" : "=d"(vd_w_)); \
        vd_w_;                                                                     \
    })
// A 32-bit link-time value.
#define VD_DWORD_VAL(sym)                                            \
    ({                                                               \
        uint32_t vd_d_;                                              \
        __asm__("ldi %A0, lo8(" #sym ")\n\tldi %B0, hi8(" #sym       \
                ")\n\t"                                              \
                "ldi %C0, hlo8(" #sym ")\n\tldi %D0, hhi8(" #sym ")" \
                : "=d"(vd_d_));                                      \
        vd_d_;                                                       \
    })
// An 8-bit link-time value, in one register.
#define VD_BYTE_VAL(sym)                                \
    ({                                                  \
        uint8_t vd_b_;                                  \
        __asm__("ldi %0, lo8(" #sym ")" : "=d"(vd_b_)); \
        vd_b_;                                          \
    })
// A Single link-time value (its IEEE bits).
#define VD_FLOAT_VAL(sym)            \
    ({                               \
        union {                      \
            uint32_t u;              \
            float f;                 \
        } vd_f_;                     \
        vd_f_.u = VD_DWORD_VAL(sym); \
        vd_f_.f;                     \
    })

// A pin code, 128 + port * 8 + bit, as arithmetic the assembler reads too: link-time
// values of pins are written with it.
#define VD_PORT(port, bit) (128 + ((VD_PORTNUM_##port << 3) & 0x78) + (bit))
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

// The main module's initialiser carries the heap settings as link-time values
// (vd_heapLimit, vd_heapSize): the heap, when a program links one, sets itself up from them
// before main(), so that a program that allocates nothing spends no code on it. main()
// is its only caller: it is written out there.
#define VD_INIT_MAIN(fn, limit, size)                                                  \
    static void fn##_vdBody(void);                                                     \
    VD_INLINE inline void fn(void) {                                                   \
        __asm__ __volatile__(".global vd_heapLimit\n\t.set vd_heapLimit, %0\n\t"      \
                             ".global vd_heapSize\n\t.set vd_heapSize, %1" ::"i"(limit), \
                             "i"(size));                                               \
        fn##_vdBody();                                                                 \
    }                                                                                  \
    static void fn##_vdBody(void)
#define VD_INIT_FUNC(fn) void fn(void)
void vdInitHeap(void);

void* vdMemAlloc(uint16_t size);
void vdMemFree(void* p);
uint16_t vdHeapSize(void);
uint32_t vdHeapFree(void);

void vdStartOnlyTask(void) VD_NORETURN;
void vdStartMainTask(void) VD_NORETURN;
// The program's end: interrupts off and the processor asleep for good.
void vdHalt(void) VD_NORETURN;

uint8_t vdGetResetFlags(void);
// The causes of the last reset as a place: a program may clear them for the next.
uint8_t* vdResetFlagsAt(void);
#define VD_RST_FLAGS (*vdResetFlagsAt())

// ---- Booleans and expression helpers ----

#define VD_TRUE ((uint8_t)0xff)
#define VD_FALSE ((uint8_t)0x00)
#define VD_BOOL(x) ((x) ? VD_TRUE : VD_FALSE)
#define VD_INV_BOOL(x) ((x) ? VD_FALSE : VD_TRUE)
// IIf computes its condition and both values, in that order, and then chooses.
#define VD_IIF(type, c, a, b)                                                                  \
    ({                                                                                         \
        uint8_t vdIifC_ = (c) ? 1 : 0;                                                         \
        type vdIifA_ = (type)(a);                                                              \
        type vdIifB_ = (type)(b);                                                              \
        vdIifC_ ? vdIifA_ : vdIifB_;                                                           \
    })
#define VD_BIT_VAL(x) ((uint8_t)((x)&0x01))
#define VD_NIB_VAL(x) ((uint8_t)((x)&0x0f))
// MakeWord(low, high) and MakeDWord(low, high): the low half first, as the calls write them.
#define VD_MAKE_WORD(lo, hi) ((uint16_t)(((uint16_t)(uint8_t)(hi) << 8) | (uint8_t)(lo)))
#define VD_MAKE_DWORD(lo, hi) ((uint32_t)(((uint32_t)(uint16_t)(hi) << 16) | (uint16_t)(lo)))
static inline uint8_t vdNot8(uint8_t x) { return (uint8_t)~x; }
// Bits and nibbles of memory, counted from the given byte: bit n is bit n % 8 of byte
// n / 8, nibble n the low (even n) or high half of byte n / 2.
// The memory is a variable of any type: its address comes as it is. A value to store
// comes in any integral width and gives its low bits.
static inline uint8_t vdGetBit(const void* memory, uint16_t n) {
    const uint8_t* p = (const uint8_t*)memory;
    return (uint8_t)((p[n >> 3] >> (n & 7)) & 1);
}
static inline void vdSetBit(void* memory, uint16_t n, uint32_t value) {
    uint8_t* p = (uint8_t*)memory;
    if (value & 1)
        p[n >> 3] |= (uint8_t)(1 << (n & 7));
    else
        p[n >> 3] &= (uint8_t) ~(1 << (n & 7));
}
static inline uint8_t vdGetNib(const void* memory, uint16_t n) {
    const uint8_t* p = (const uint8_t*)memory;
    return (uint8_t)((p[n >> 1] >> ((n & 1) << 2)) & 0x0f);
}
static inline void vdSetNib(void* memory, uint16_t n, uint32_t value) {
    uint8_t* p = (uint8_t*)memory;
    const uint8_t shift = (uint8_t)((n & 1) << 2);
    p[n >> 1] = (uint8_t)((p[n >> 1] & ~(0x0f << shift)) | ((value & 0x0f) << shift));
}

// Bits and CRCs (FlipBits, ParityCheck, CRC16, CRC32).
uint8_t vdRevByte(uint8_t value);
uint8_t vdParityCheck(uint8_t value, uint8_t parity);
#define VD_CRC_REFLECTED 0x01
uint16_t vdCRC16(const void* data, uint16_t count, uint16_t polynomial, uint16_t initial,
                 uint8_t flags);
uint32_t vdCRC32(const void* data, uint16_t count, uint32_t polynomial, uint32_t initial,
                 uint8_t flags);

// 16-bit registers: the atomic forms keep an interrupt from coming between the two bytes.
#define VD_RD_WORD(p) (*(volatile uint16_t*)(p))
#define VD_WR_WORD(p, v) (*(volatile uint16_t*)(p) = (uint16_t)(v))
#define VD_RD_WORD_ATOMIC(p)                  \
    ({                                        \
        const uint8_t vd_s_ = SREG;           \
        cli();                                \
        const uint16_t vd_v_ = VD_RD_WORD(p); \
        SREG = vd_s_;                         \
        vd_v_;                                \
    })
#define VD_WR_WORD_ATOMIC(p, v)               \
    do {                                      \
        const uint16_t vd_v_ = (uint16_t)(v); \
        const uint8_t vd_s_ = SREG;           \
        cli();                                \
        VD_WR_WORD(p, vd_v_);                 \
        SREG = vd_s_;                         \
    } while (0)

// Shifts by any count, the count a Byte: a count of the width or more shifts every bit
// out (a negative value shifted to the right leaves -1), where C leaves it undefined.
static inline uint16_t vdShlW(uint16_t v, uint8_t n) { return n >= 16 ? 0 : (uint16_t)(v << n); }
static inline uint32_t vdShlD(uint32_t v, uint8_t n) { return n >= 32 ? 0 : v << n; }
static inline uint16_t vdShrW(uint16_t v, uint8_t n) { return n >= 16 ? 0 : (uint16_t)(v >> n); }
static inline uint32_t vdShrD(uint32_t v, uint8_t n) { return n >= 32 ? 0 : v >> n; }
static inline int16_t vdShrI(int16_t v, uint8_t n) {
    return n >= 16 ? (int16_t)(v < 0 ? -1 : 0) : (int16_t)(v >> n);
}
static inline int32_t vdShrL(int32_t v, uint8_t n) { return n >= 32 ? (v < 0 ? -1 : 0) : v >> n; }
// Signed quotients and remainders: the lowest value divided by -1 is itself (wrapped
// around), its remainder 0, where C leaves both undefined. Every signed quotient goes
// through them, by a constant too: the C compiler would rewrite the quotient of a value
// that a cast made signed (-x / 2) as one of the value before it wrapped (x / -2).
static inline int16_t vdDivI(int16_t a, int16_t b) {
    return b == -1 ? (int16_t)(0u - (uint16_t)a) : (int16_t)(a / b);
}
static inline int16_t vdModI(int16_t a, int16_t b) { return b == -1 ? 0 : (int16_t)(a % b); }
static inline int32_t vdDivL(int32_t a, int32_t b) {
    return b == -1 ? (int32_t)(0ul - (uint32_t)a) : a / b;
}
static inline int32_t vdModL(int32_t a, int32_t b) { return b == -1 ? 0 : a % b; }
// Absolute values: that of the lowest value is itself (wrapped around), as TQVM code
// gives it, where C leaves it undefined.
static inline int16_t vdAbsI(int16_t v) { return (int16_t)(v < 0 ? 0u - (uint16_t)v : (uint16_t)v); }
static inline int32_t vdAbsL(int32_t v) { return (int32_t)(v < 0 ? 0ul - (uint32_t)v : (uint32_t)v); }
// The complement of an Integer or Long, taken where the C compiler cannot see the operand's
// own text: it would rewrite the complement of a value that a cast made signed (of -x, of
// x - 1) as a signed step that must not overflow, and reason from that on.
static inline int16_t vdNotI(int16_t x) { return (int16_t)~x; }
static inline int32_t vdNotL(int32_t x) { return ~x; }
int32_t vdPowI(int32_t base, int32_t exponent);
uint32_t vdPowUI(uint32_t base, uint32_t exponent);
void vdMemSet(void* p, uint8_t value, uint16_t n);
void vdMemCopy(void* to, const void* from, uint16_t n);
// A Single to an integer: the nearest, a half to the even one, saturated to the type (a
// negative value to a Byte is 255); FixI: the integer part, limited to -32767 ... 32767.
uint8_t vdFloatToByte(float f);
int32_t vdFloatToLong(float f);
int16_t vdFixI(float f);
#define vdDoubToByte(d) vdFloatToByte((float)(d))
#define vdDoubToLong(d) vdFloatToLong((float)(d))

// ---- Objects of classes ----

// An entry of a virtual table: the address of a method.
typedef void (*vdVirtPtr_t)(void);
// The procedure an object iterator calls with the address of each object.
typedef void (*vdObjIteratorFunc_t)(void* object);
// Calls f for each of count objects of size bytes from first on: in order, or from the
// last to the first.
void vdObjIterator(void* first, vdObjIteratorFunc_t f, uint16_t count, uint16_t size);
void vdRevObjIterator(void* first, vdObjIteratorFunc_t f, uint16_t count, uint16_t size);
// An entry of a virtual table, which lies in program memory.
#if defined(__AVR__)
#define vdProgMemReadAddr(a) ((vdVirtPtr_t)pgm_read_word(a))
#else
#define vdProgMemReadAddr(a) (*(a))
#endif

// ---- Persistent memory ----

// The user area is declared as well as defined with its attribute, so it carries no
// "used": the linker script keeps its section whole.
#if defined(__AVR__)
#define VD_SYS_EEMEM __attribute__((section(".vd_sys_eeprom"), used))
#define VD_USR_EEMEM __attribute__((section(".vd_usr_eeprom")))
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
#define vdPersistReadByte(a) eeprom_read_byte((const uint8_t*)(a))
#define vdPersistReadWord(a) eeprom_read_word((const uint16_t*)(a))
#define vdPersistReadDword(a) eeprom_read_dword((const uint32_t*)(a))
#define vdPersistReadFloat(a) eeprom_read_float((const float*)(a))
#define vdPersistWriteByte(a, v) eeprom_update_byte((uint8_t*)(a), (v))
#define vdPersistWriteWord(a, v) eeprom_update_word((uint16_t*)(a), (v))
#define vdPersistWriteDword(a, v) eeprom_update_dword((uint32_t*)(a), (v))
#define vdPersistWriteFloat(a, v) eeprom_update_float((float*)(a), (v))
#endif

// ---- Console ----

// A byte queue: a record of nine bytes (the capacity, the place of the oldest byte, the
// count held, the serial channel that sends through it, the control record of the channel
// whose receive flow line follows its fill), then the data. A program's queue is a byte
// array of the size it is opened with.
typedef struct {
    uint16_t vd_cap;
    uint16_t vd_head;
    uint16_t vd_count;
    uint8_t vd_chan;
    void* vd_ctl;
} __attribute__((packed)) vdQueue_t;

typedef uint16_t vdAddress_t;
// The program's table of the console routines it chose (vd_mapSymFix) names each one, so
// that the linker takes it from the library for the "--defsym" aliases; the statement
// after the table declares it again. In C++ the table is local to its file, so a
// pointer the compiler must keep holds on to it.
#ifdef __cplusplus
#define VD_MAP_SYM_FIX                       \
    extern const vdAddress_t vd_mapSymFix[]; \
    static const vdAddress_t* const vd_mapSymFixKept __attribute__((used)) = vd_mapSymFix
#else
// In C the declaration moves the table to flash: nothing reads it, and a table in RAM
// would bring in the start-up's copy of initialised data for it alone.
#define VD_MAP_SYM_FIX \
    extern const vdAddress_t vd_mapSymFix[] __attribute__((section(".progmem.vd_mapSymFix")))
#endif

void vdSendByte(uint8_t c);
void vdSendByteHW(uint8_t c);
// The console's port (the first) set up for polled output and input at the divisor.
void vdOpenConsolePort(uint16_t divisor);
// The console's opening, written out in the program's opening routine: the polled console
// takes no queues, and only the first channel has a console port.
static inline VD_INLINE void vdInitComN(uint8_t channel, uint16_t divisor, vdQueue_t* rxQueue,
                                        vdQueue_t* txQueue) {
    (void)rxQueue;
    (void)txQueue;
    if (channel == 1) vdOpenConsolePort(divisor);
}
// The sign-on, written out in the console's opening routine too (before main(), where
// no register needs keeping). Its text has no end mark: the loop ends at the text's end,
// told by the low byte of the address alone (the text is shorter than 256 bytes).
#define VD_SIGN_ON_LENGTH 9
extern const char vd_signOnText[VD_SIGN_ON_LENGTH] PROGMEM;
static inline VD_INLINE void vdSignOn(void) {
#if defined(__AVR_HAVE_MOVW__) && defined(__AVR_HAVE_LPMX__)
    // The C compiler widens the low byte's compare to the whole address.
    __asm__ __volatile__("ldi r28, lo8(vd_signOnText)\n\t"
                         "ldi r29, hi8(vd_signOnText)\n"
                         "1:\n\t"
                         "movw r30, r28\n\t"
                         "lpm r24, Z\n\t"
                         "adiw r28, 1\n\t"
                         "%~call vdSendByte\n\t"
                         "cpi r28, lo8(vd_signOnText + " VD_STR(VD_SIGN_ON_LENGTH) ")\n\t"
                         "brne 1b" ::
                             : "r0", "r18", "r19", "r20", "r21", "r22", "r23", "r24", "r25",
                               "r26", "r27", "r28", "r29", "r30", "r31", "memory");
#else
    for (uint8_t i = 0; i < VD_SIGN_ON_LENGTH; i++) vdSendByte(pgm_read_byte(vd_signOnText + i));
#endif
}
#define VD_SIGN_ON() vdSignOn()
// A console on a pin: the pin (its port's first register and its mask) an output at its
// idle level, high or, inverted, low; the bytes go out on it at the console's speed.
void vdConsolePinInit(volatile uint8_t* port, uint8_t mask, uint8_t inverted);
#define VD_SET_CONSOLE_PIN(port, mask) vdConsolePinInit((volatile uint8_t*)(port), (mask), 0)
#define VD_SET_CONSOLE_PIN_INV(port, mask) vdConsolePinInit((volatile uint8_t*)(port), (mask), 1)
void vdSendBytePin(uint8_t c);

// Console output of values, in the console's number formats.
void vdSendStr(const char* text);
void vdSendStrN(const char* text, uint16_t n);
void vdSendPStrN(const char* text, uint16_t n);
void vdSendCRLF(void);
void vdSendBoolVal(uint8_t value);
// The text of a Boolean, in program memory, and its length.
const char* vdBoolText(uint8_t value, uint8_t* length);
void vdSendByteVal(uint8_t value);
void vdSendWordVal(uint16_t value, uint8_t isSigned);
void vdSendDwordVal(uint32_t value, uint8_t isSigned);
// A Single with at most `digits` significant digits (255: the default, 7).
void vdSendFloatVal(float value, uint8_t digits);
#define VD_DEF_PRECISION 255
#define vdSendFloatValDef(f) vdSendFloatVal((f), VD_DEF_PRECISION)
#define vdSendDoubValDef(f) vdSendFloatVal((float)(f), VD_DEF_PRECISION)

// ---- Strings ----

// A String is a four-byte descriptor: its length, its type and the address of its
// characters. A String value (an argument, a result) is a descriptor passed by value; a
// String variable is reached through its address. The in-place kinds keep their
// characters where the descriptor's address would be: {len, type, chars[N]}.
//
// Types of variables:
//   VD_AN_STR   characters in the heap, owned by the variable (freed when it changes)
//   VD_TMP_STR  the same, for the result of a String function: not freed at its end,
//               handed to the caller by VD_STR_TEMP; the variable holds the type
//               VD_RES_STR, so that reading it inside the function lends its characters
//   VD_FX_STR   a fixed string in place: always exactly len characters
//   VD_BX_FULL  a bounded string in place, full: its capacity is its length
//   VD_BX_PART  a bounded string in place with room left: the byte after its
//               characters holds its capacity
// Types of values:
//   VD_TMP_STR  characters in the heap owned by whoever receives the value: every
//               routine that takes a String value frees such characters (or keeps them)
//   VD_AN_STR, VD_RAM_STR   characters in RAM, lent: the receiver neither keeps nor
//               frees them
//   VD_PGM_STR  characters in program memory, lent
// Any other type byte (memory never set up) reads as an empty string and takes nothing.
typedef struct {
    uint8_t len;
    uint8_t type;
    const char* data;
} vdString_t;

#define VD_AN_STR 0xE0
#define VD_TMP_STR 0xE1
#define VD_PGM_STR 0xE2
#define VD_RAM_STR 0xE3
#define VD_RES_STR 0xE4
#define VD_BX_PART 0xFD
#define VD_BX_FULL 0xFE
#define VD_FX_STR 0xFF
// The set-up type of a bounded string: with VD_BX_STR alone the capacity is the element
// size less two (vdStrInitN); VD_BX_STR_N(n) gives it.
#define VD_BX_STR 0x100
#define VD_BX_STR_N(n) (VD_BX_STR | (uint8_t)(n))
#define VD_STR_MAX 255
#define VD_STR_MAX_LEN 255

// Set-up and release of variables.
void vdStrInit(vdString_t* d, uint16_t type);
void vdStrInitStr(vdString_t* d, uint16_t type, vdString_t value);
void vdStrInitN(void* first, uint16_t type, uint16_t elementSize, uint16_t count);
void vdStrInitFixed(vdString_t* d, uint8_t length);
void vdStrInitFixedN(void* first, uint16_t elementSize, uint16_t count);
void vdStrFree(vdString_t* d);
void vdStrFreeN(vdString_t* first, uint16_t count);
// A ByVal String parameter becomes the procedure's own copy; its end frees it.
uint8_t vdStrFixParm(vdString_t* p);
#define VD_FIX_PARM_STR(save, p) ((save) = vdStrFixParm(&(p)))
#define VD_FREE_PARM_STR(save, p) ((void)(save), vdStrFree(&(p)))
// A String function's result, handed to its caller.
vdString_t vdStrTemp(vdString_t* d);
#define VD_STR_TEMP(x) vdStrTemp(&(x))

// Values.
vdString_t vdStrDesc(const vdString_t* d) VD_PURE;
vdString_t vdStrProgMem(const char* lengthByte);
// A value made in line: a literal of known length passes no length byte to read.
static inline vdString_t vdStrConst(const char* text, uint8_t length, uint8_t type) {
    vdString_t s = {length, type, text};
    return s;
}
// A value owned by its receiver with a copy of `length` characters in RAM (the type is
// VD_TMP_STR).
vdString_t vdMakeString(const char* text, uint16_t length, uint8_t type);
void vdStrDelete(vdString_t value);
// A literal in program memory, and an entry of a module's string table (a length byte,
// then the characters).
#if defined(__AVR__)
#define VD_PROGMEM PROGMEM
#define VD_PSTR(s) PSTR(s)
#define VD_STRING(s, n)                          \
    ({                                           \
        static const char vd_lit_[] PROGMEM = s; \
        vdStrConst(vd_lit_, (n), VD_PGM_STR);    \
    })
#else
#define VD_PROGMEM
#define VD_PSTR(s) (s)
#define VD_STRING(s, n) vdStrConst((s), (n), VD_RAM_STR)
#endif
#define VD_STRTBL(off) vdStrProgMem(vdStringTbl + (off))
#define VD_STRTBL_ADDR(off) (vdStringTbl + (off))

// Operations: each frees the characters of the String values it is given that it owns.
void vdStrCopy(vdString_t* d, vdString_t value);
// s = s & value, the variable's characters growing where they lie; vdStrAppendHeap for an
// allocated variable (its characters in the heap), whatever else it may hold.
void vdStrAppend(vdString_t* d, vdString_t value);
void vdStrAppendHeap(vdString_t* d, vdString_t value);
// The same for a text in program memory of 1 to 255 characters.
void vdStrAppendHeapText(vdString_t* d, const char* text, uint8_t length);
// s = "" for an allocated variable: its characters given back, its kind kept.
void vdStrEmptyHeap(vdString_t* d);
vdString_t vdStrCat(vdString_t a, vdString_t b);
int16_t vdStrCmp(vdString_t a, vdString_t b, uint8_t ignoreCase);
int16_t vdStrLen(vdString_t s);
vdString_t vdStrMid(vdString_t s, uint16_t start, uint16_t count);
vdString_t vdStrLeft(vdString_t s, uint16_t count);
vdString_t vdStrRight(vdString_t s, uint16_t count);
vdString_t vdStrCase(vdString_t s, uint8_t upper);
vdString_t vdStrTrim(vdString_t s);
vdString_t vdStrFromChar(uint8_t c);
uint8_t vdStrCharOf(vdString_t s, uint16_t position);
// The character at a 1-based position, 0 outside the text: read in line from characters in
// RAM that the value does not own, so that a scan costs no call per character.
static inline uint8_t vdStrChar(vdString_t s, uint16_t position) {
    if (s.type == VD_AN_STR || s.type == VD_RAM_STR || s.type == VD_RES_STR)
        return (uint16_t)(position - 1) < s.len ? (uint8_t)s.data[position - 1] : 0;
    return vdStrCharOf(s, position);
}
// The same for a value that owns nothing (a variable's): no call at all, so that a scan
// keeps the value in registers; an allocated variable's characters are tested for first.
// 0 for memory never set up.
static inline uint8_t vdStrCharLent(vdString_t s, uint16_t position) {
    const uint16_t i = (uint16_t)(position - 1);
    if (i >= s.len) return 0;
    if (s.type == VD_AN_STR || s.type == VD_RAM_STR || s.type == VD_RES_STR)
        return (uint8_t)s.data[i];
#if defined(__AVR__)
    if (s.type == VD_PGM_STR) return pgm_read_byte(s.data + i);
#else
    if (s.type == VD_PGM_STR) return (uint8_t)s.data[i];
#endif
    return 0;
}
// The same for an allocated variable's value: its characters lie in RAM (none when empty).
static inline uint8_t vdStrCharHeap(vdString_t s, uint16_t position) {
    const uint16_t i = (uint16_t)(position - 1);
    return i < s.len ? (uint8_t)s.data[i] : 0;
}
// The same at a Byte position, counted in bytes (the position 0 comes to 255, past any
// String's end).
static inline uint8_t vdStrCharHeapByte(vdString_t s, uint8_t position) {
    const uint8_t i = (uint8_t)(position - 1);
    return i < s.len ? (uint8_t)s.data[i] : 0;
}
// Len of a value that owns nothing (a variable's), with no call.
static inline int16_t vdStrLenLent(vdString_t s) { return (int16_t)s.len; }
uint8_t vdStrFind(vdString_t s, vdString_t pattern, uint8_t start, uint8_t ignoreCase);
vdString_t vdStrSelect(uint8_t condition, vdString_t a, vdString_t b);
void vdStrSet(vdString_t* d, int16_t start, int16_t count, vdString_t value);

// Numbers as text, as the console prints them.
vdString_t vdBoolToString(uint8_t value);
vdString_t vdByteToString(uint8_t value);
vdString_t vdIntToString(int16_t value);
vdString_t vdUintToString(uint16_t value);
vdString_t vdLongToString(int32_t value);
vdString_t vdUlongToString(uint32_t value);
vdString_t vdFloatToString(float value, uint8_t digits);
#define vdDoubleToString(f, digits) vdFloatToString((float)(f), (digits))
// The text of a number in a buffer of at least VD_NUM_TEXT_SIZE bytes: its length.
#define VD_NUM_TEXT_SIZE 20
uint8_t vdFormatDword(char* text, uint32_t value, uint8_t isSigned);
uint8_t vdFormatFloat(char* text, float value, uint8_t digits);

// Console output of a String value.
void vdSendString(vdString_t s);

// ---- Tasks ----

// A task's record, at the start of the stack area it was started with; its stack grows
// down from the end of the area towards it. The main task's record is the library's.
typedef struct vdTask_s {
    struct vdTask_s* next;  // the ring of tasks, in turn
    uint8_t* sp;            // the saved stack pointer of a task not running
    uint16_t wake;          // the clock tick a sleeping task waits for
    uint8_t status;         // taskReady 0, taskSleeping 1, taskHalted 255
    uint8_t pad;
    uint8_t* stackEnd;  // the last byte of its stack area
} vdTask_t;
#define VD_TASK_READY 0
#define VD_TASK_SLEEPING 1
#define VD_TASK_HALTED 255

// The running task and the main task: each is the address of its record, and
// VD_TASK_STACK_OFST bytes further the address of its stack area (the same place).
typedef struct {
    vdTask_t* task;
    void* stack;
} vdTaskRef_t;
extern vdTaskRef_t vd_curTask;
extern vdTaskRef_t vd_mainTask;
#define vdCurTask (vd_curTask.task)
#define vdMainTask (vd_mainTask.task)
#define VD_TASK_STACK_OFST 2

// Starts a task: its routine, its stack area and size, and the number of 16-bit words
// of arguments that follow. Each argument comes with its bytes reversed (the compiler
// writes constants so, and the vdTaskParm forms reverse the rest): the words, in order,
// are the bytes of the routine's argument registers from r25 down.
void vdTaskStart(void (*routine)(void), void* stack, uint16_t size, uint8_t words, ...);
#define vdTaskParmWord(x) ((uint16_t)__builtin_bswap16((uint16_t)(x)))
#define vdTaskParmDword(x) ((uint32_t)__builtin_bswap32((uint32_t)(x)))
#define vdTaskParmPointer(p) ((uint16_t)__builtin_bswap16((uint16_t)(p)))
static inline uint32_t vdTaskParmFloat(float f) {
    union {
        float f;
        uint32_t u;
    } bits;
    bits.f = f;
    return __builtin_bswap32(bits.u);
}
// A String argument: the task gets characters of its own, which it frees.
uint32_t vdTaskParmString(vdString_t s);

void vdYield(void);
// Sleeps for a number of clock ticks (0: gives the other tasks a turn).
void vdTaskSleep(uint16_t ticks);
// Sleeps for a time in seconds, in whole clock ticks.
void vdTaskDelay(float seconds);
void vdTaskDelayUntilTick(void);
void vdTaskExit(void* task);
uint8_t vdTaskStatus(void* task);
// While the running task holds the lock, the clock's tick does not take the processor
// from it. The task argument is NULL (the running task) or the running task's record.
void vdTaskLock(void* task);
void vdTaskUnlock(void* task);
uint8_t vdTaskIsLocked(void* task);
uint16_t vdTaskHeadRoom(void* task);

#define vdBeginAtomic                  \
    {                                  \
        const uint8_t vd_sreg_ = SREG; \
        cli();
#define vdEndAtomic  \
    SREG = vd_sreg_; \
    }

// ---- The real-time clock ----

// Clock ticks (vd_rtcFreq a second) since the start, the day count, the timer
// interrupts within the tick and a free-running count of ticks.
typedef struct {
    volatile uint32_t tick;
    volatile uint16_t day;
    volatile uint8_t fastTick;
    volatile uint32_t stopWatch;
} vdRtc_t;
extern vdRtc_t vd_rtc;
// The tick count, read whole.
uint32_t vdGetTick(void);
// The clock interrupt's own work: counts the tick and wakes the tasks whose sleep ends;
// true when a tick ended.
uint8_t vdRtcTick(void);

// ---- Busy delays ----

// Exact cycle counts: 3n (n 1 to 255), 4k + 1 (k 1 to 65535), 5k + 2 (k = hi * 65536 +
// lo, 1 to 2^24 - 1), and one, two or three cycles.
static inline void vdDelayCycles1(uint8_t n) {
    __asm__ __volatile__(
        "1: dec %0"
        "\n\t"
        "brne 1b"
        : "+r"(n));
}
static inline void vdDelayCycles2(uint16_t k) {
    __asm__ __volatile__(
        "1: sbiw %0, 1"
        "\n\t"
        "brne 1b"
        : "+w"(k));
}
static inline void vdDelayCycles3(uint8_t hi, uint16_t lo) {
    __asm__ __volatile__(
        "1: subi %A0, 1"
        "\n\t"
        "sbci %B0, 0"
        "\n\t"
        "sbci %1, 0"
        "\n\t"
        "brne 1b"
        : "+d"(lo), "+d"(hi));
}
static inline void vdNop(void) { __asm__ __volatile__("nop"); }
static inline void vdNop2(void) { __asm__ __volatile__("rjmp .+0"); }
static inline void vdNop3(void) {
    __asm__ __volatile__(
        "nop"
        "\n\t"
        "rjmp .+0");
}
#if defined(F_CPU)
// Delays of a computed length: microseconds in loops of four cycles, milliseconds.
#define VD_MICROSEC_TO_LOOPCNT(us) ((uint32_t)(us) * (F_CPU / 1000000UL) / 4)
#define VD_MILLISEC_TO_LOOPCNT(ms) ((uint16_t)(ms))
static inline void vdDelayLoop1(uint32_t loops) {
    for (; loops > 0xffff; loops -= 0x10000) vdDelayCycles2(0xffff);
    if (loops) vdDelayCycles2((uint16_t)loops);
}
static inline void vdDelayLoop2(uint16_t ms) {
    while (ms--) vdDelayLoop1(F_CPU / 4000UL);
}
#endif

// ---- Library routines ----

// Arithmetic: the larger and smaller of two values and the sign, by type (Byte, Integer,
// Long, UnsignedInteger, UnsignedLong, Single); the Single functions.
uint8_t vdMaxB(uint8_t a, uint8_t b);
uint8_t vdMinB(uint8_t a, uint8_t b);
int16_t vdMaxI(int16_t a, int16_t b);
int16_t vdMinI(int16_t a, int16_t b);
int32_t vdMaxL(int32_t a, int32_t b);
int32_t vdMinL(int32_t a, int32_t b);
uint16_t vdMaxU(uint16_t a, uint16_t b);
uint16_t vdMinU(uint16_t a, uint16_t b);
uint32_t vdMaxD(uint32_t a, uint32_t b);
uint32_t vdMinD(uint32_t a, uint32_t b);
float vdMaxF(float a, float b);
float vdMinF(float a, float b);
int32_t vdSigL(int32_t value);
uint32_t vdSigD(uint32_t value);
float vdSigF(float value);
float vdfsqrt(float x);
float vdfexp(float x);
float vdfexp10(float x);
float vdflog(float x);
float vdflog10(float x);
float vdIntf(float x);
float vdFracf(float x);
// Random numbers from 0 up to 1: the generator's state is the SeedPRNG register.
extern int32_t vdSeedPRNG;
float vdRnd(void);
void vdRandomize(void);

// Conversions: saturated to a Byte; the number a text gives (ok, when not NULL, receives
// whether the whole text was one).
uint8_t vdIntToByte(int16_t value);
uint8_t vdLongToByte(int32_t value);
uint16_t vdStrToWord(vdString_t text, uint8_t* ok);
uint32_t vdStrToDword(vdString_t text, uint8_t* ok);
float vdStrToFloat(vdString_t text, uint8_t* ok);
vdString_t vdCstrHex(uint32_t value, uint8_t size);
vdString_t vdStrReplace(vdString_t text, vdString_t from, vdString_t to, uint16_t start,
                        uint16_t count, uint8_t ignoreCase);
void vdSendByteHex(uint8_t value);
void vdSendWordHex(uint16_t value);
void vdSendDwordHex(uint32_t value);
void vdSendFloatHex(float value);

// Pins: a package pin number or a pin code; PortBit of a port and a bit.
// The build's table of package pins, declared here so that it links from C++ too.
extern const uint8_t vd_pinTable[];
uint8_t vdGetPin(uint8_t pin);
void vdPutPin(uint8_t pin, uint8_t mode);
uint8_t vdGetPortBit(uint8_t pin);
uint8_t vdGetPortMask(uint8_t pin);
// The input register of a pin and its bit's mask; null for no pin.
volatile uint8_t* vdPinInput(uint8_t pin, uint8_t* mask);
// The register of a kind (0 output, 1 direction, 2 input, 3 pull-up) of a pin's port;
// vdNoPortRegister for a pin of no port or a kind the port lacks.
volatile uint8_t* vdGetPortAddress(uint8_t pin, uint8_t kind);
extern volatile uint8_t vdNoPortRegister;
#define VD_PORT_BIT(port, bit) ((uint8_t)((((port) + 16) << 3) + ((bit)&7)))

// Pin timing: shifts of bits through a data and a clock pin, pulses measured and sent,
// tones, transitions counted, the ADC and the pin DAC (an accumulator per pin).
uint8_t vdShiftIn(uint8_t dataPin, uint8_t clockPin, uint8_t bits);
void vdShiftOut(uint8_t dataPin, uint8_t clockPin, uint8_t bits, uint8_t value);
void vdShiftOutEx(uint8_t dataPin, uint8_t clockPin, uint8_t bits, uint8_t flags, uint16_t delay,
                  uint16_t value);
uint16_t vdShiftInEx(uint8_t dataPin, uint8_t clockPin, uint8_t bits, uint8_t mode, uint16_t delay);
int16_t vdPulseIn(uint8_t pin, uint8_t level);
void vdPulseOut(uint8_t pin, uint8_t level, uint16_t width);
int16_t vdRCTime(uint8_t pin, uint8_t level);
void vdFreqOut(uint8_t pin, uint16_t frequency1, uint16_t frequency2, uint16_t milliseconds);
int32_t vdCountTrans(uint8_t pin, uint32_t count);
// Serial bytes on any pin, timed by the pin timing's timer (the clock divided by eight):
// the bit time is in sixteenths of its counts; the inline forms name a port's registers
// by letter.
void vdSerOutByte(uint8_t value, volatile uint8_t* out, uint8_t mask, uint32_t bitTime);
uint8_t vdSerInByte(volatile uint8_t* in, uint8_t mask, uint32_t bitTime);
void vdSerOut(uint8_t value, uint8_t pin, uint16_t speed);
void vdSerOutStr(vdString_t text, uint8_t pin, uint16_t speed);
uint8_t vdSerIn(uint8_t pin, uint16_t speed);
#define VD_SER_OUT_LOOP_CNT(clock, speed) ((uint32_t)((clock)*2 / (speed)))
#define VD_SER_IN_LOOP_CNT(clock, speed) ((uint32_t)((clock)*2 / (speed)))
#if defined(__AVR_XMEGA__)
#define VD_PORT_IN_REG(port) PORT##port.IN
#define VD_PORT_OUT_REG(port) PORT##port.OUT
#else
#define VD_PORT_IN_REG(port) PIN##port
#define VD_PORT_OUT_REG(port) PORT##port
#endif
// The stamp language's pin routines: OUTPUT, REVERSE, SHIFTOUT and SHIFTIN in its modes,
// DTMFOUT (milliseconds on and off, a tone 0 to 15) and PWM (a duty out of 255).
void vdPinOutput(uint8_t pin);
void vdPinReverse(uint8_t pin);
void vdShiftOutMode(uint8_t dataPin, uint8_t clockPin, uint8_t mode, uint8_t bits, uint16_t value);
uint16_t vdShiftInMode(uint8_t dataPin, uint8_t clockPin, uint8_t mode, uint8_t bits);
void vdDtmfOut(uint8_t pin, uint16_t onMs, uint16_t offMs, uint8_t tone);
void vdPwmOut(uint8_t pin, uint8_t duty, uint8_t milliseconds);
// Trains of pulses captured from a pin and sent on one, the train sent a number of times
// (0: timer 1's capture pins; on an ATxmega port C bit 0, timer C0's channel A).
void vdInputCapture(uint8_t pin, uint16_t* widths, int16_t count, uint8_t rising, uint16_t timeout);
void vdOutputCapture(uint8_t pin, const uint16_t* widths, int16_t count, uint8_t level,
                     int16_t times);
// The analog input at a pin, 0 to 1023 of the supply voltage; VD_ADC_RES scales it to a
// fraction of it.
uint16_t vdGetADC(uint8_t pin, uint8_t wait);
#define VD_ADC_RES (1.0f / 1024.0f)
// The pin DAC: each step adds the value to the accumulator and drives the pin high on a
// carry, low otherwise; the pin is then left an input, so that a capacitor on it keeps
// the level.
void vdPutDAC(uint8_t pin, uint8_t value, uint8_t* accumulator, uint8_t count);
// DACpin: the same steps; the accumulator's new value answered.
uint8_t vdPinDACEx(uint8_t* accumulator, uint8_t value, uint8_t pin, uint8_t count);
// Samples (bytes in program memory) played through the pin DAC at a rate per second, the
// whole sound a number of times.
void vdPlaySound(uint8_t pin, const void* samples, uint16_t length, uint16_t rate,
                 uint16_t plays);
// Transfers in the background, paced by the converter's interrupt: an analog input's
// samples (their 8 high bits) sent to channel 1 at a rate per second, and the bytes
// channel 1 receives played through the pin DAC. A pin of 0 (or a rate of 0) stops one.
void vdADCtoCom1(uint8_t pin, int16_t rate);
void vdCom1ToDAC(uint8_t pin);

// Queues: a queue is the program's byte array of the size it was opened with.
void vdInitQueue(vdQueue_t* queue, uint16_t size);
void vdClearQueue(vdQueue_t* queue);
int16_t vdGetQueueCount(vdQueue_t* queue);
int16_t vdGetQueueSize(vdQueue_t* queue);
int16_t vdGetQueueSpace(vdQueue_t* queue);
void vdGetQueue(vdQueue_t* queue, void* data, uint16_t count);
// Waits at most `ticks` clock ticks; ok receives whether the bytes came.
void vdGetQueueEx(vdQueue_t* queue, void* data, uint16_t count, uint16_t ticks, uint8_t* ok);
void vdPeekQueue(vdQueue_t* queue, void* data, uint16_t count);
void vdPutQueue(vdQueue_t* queue, const void* data, uint16_t count);
void vdPutQueueStr(vdQueue_t* queue, vdString_t text);
uint8_t vdGetQueueByte(vdQueue_t* queue);
void vdPutQueueByte(vdQueue_t* queue, uint8_t value);
vdString_t vdGetQueueString(vdQueue_t* queue, uint8_t count);
uint16_t vdFindInQueue(vdQueue_t* queue, uint8_t value);
uint16_t vdFindPatternInQueue(vdQueue_t* queue, const uint8_t* pattern, uint16_t count);

// Serial channels over queues: the hardware channels take a baud divisor (or a speed),
// the software ones a speed; closing hands the queues back.
// The baud divisor routines; the build maps vdBaudDivisor to the one its channels need.
uint16_t vdBaudDivDirect(uint32_t speed);
uint16_t vdBaudDivSimple(uint32_t speed);
uint16_t vdBaudDivComplex(uint32_t speed);
uint16_t vdBaudDivNull(uint32_t speed);
// The build's table of the software channels' speeds and their timer counts; the
// channels here work their timing out from the speed itself.
typedef struct {
    uint32_t speed;
    uint16_t count;
} vdSW_UART_BaudTable_t;
// The records of the software serial channels, by their count; the build maps vdUartData
// to the one of the device's count.
extern uint8_t vdUartData1[], vdUartData2[], vdUartData3[], vdUartData4[], vdUartData5[],
    vdUartData6[], vdUartData7[], vdUartData8[];
// A speed with VD_BAUD_DIV_DIRECT set is the port's divisor for the double-speed mode.
#define VD_BAUD_DIV_DIRECT 0x80000000UL
void vdOpenComHW(uint8_t channel, uint32_t speed, vdQueue_t* rxQueue, vdQueue_t* txQueue);
void vdOpenComSW(uint8_t channel, uint32_t baud, vdQueue_t* rxQueue, vdQueue_t* txQueue);
void vdOpenCom(uint8_t channel, uint32_t baud, vdQueue_t* rxQueue, vdQueue_t* txQueue);
void vdCloseComHW(uint8_t channel, vdQueue_t* rxQueue, vdQueue_t* txQueue);
void vdCloseComSW(uint8_t channel, vdQueue_t* rxQueue, vdQueue_t* txQueue);
void vdCloseCom(uint8_t channel, vdQueue_t* rxQueue, vdQueue_t* txQueue);
void vdDefineComSW(uint8_t channel, uint8_t rxPin, uint8_t txPin, uint8_t mode, uint8_t options);
uint8_t vdStatusComHW(uint8_t channel);
uint8_t vdStatusComSW(uint8_t channel);
uint8_t vdStatusCom(uint8_t channel);
// A channel's frame (DefineCom's mode: data bits 5 to 8 in bits 0-3, 0x10 a parity bit,
// 0x20 odd parity, 0x40 two stop bits, 0x80 inverted levels on a software channel) and
// its options (0x01 the software receive pin's pull-up).
void vdDefineComHW(uint8_t channel, uint8_t mode, uint8_t options);
void vdDefineCom(uint8_t channel, uint8_t rxPin, uint8_t txPin, uint8_t mode, uint8_t options);
// Flow control: the receive line (an output), the transmit line (an input), flags (0x01
// the receive line's "go" level is high, 0x02 the transmit line's); pin 0 is no line.
void vdCtrlComHW(uint8_t channel, uint8_t rxPin, uint8_t txPin, uint8_t flags);
void vdCtrlComSW(uint8_t channel, uint8_t rxPin, uint8_t txPin, uint8_t flags);
void vdCtrlCom(uint8_t channel, uint8_t rxPin, uint8_t txPin, uint8_t flags);
// ComChannels: the software channels in service and their speed.
void vdSetComParm(uint8_t count, uint16_t speed);
// The queues of channel 1 (Register.RxQueue, Register.TxQueue).
vdQueue_t* vdRxQPtr(void);
vdQueue_t* vdTxQPtr(void);
// The oldest bytes of a queue dropped.
void vdDrainQueue(vdQueue_t* queue, uint16_t count);
// A byte on a pin given by its input register and mask: speed, mode, time limit in ms.
uint8_t vdSerInRead(volatile uint8_t* in, uint8_t mask, uint16_t speed, uint8_t mode,
                    uint16_t milliseconds);

// Console input (Console.Read, Console.ReadLine), the end-of-line character, the echo and
// the I/O flags; the debug output (System.DebugInit).
uint8_t vdGetChar(void);
uint8_t vdGetCharHW(void);
uint8_t vdGetCharSW(void);
void vdSendByteSW(uint8_t c);
vdString_t vdGetLine(void);
extern uint8_t vdEolChar;
extern uint8_t vdIOFlags1;
extern uint8_t vdIOFlags2;
#define VD_IOF_CONSOLE_ECHO 0x10
#define VD_IOF_IO_SCALING 0x01
void vdDbgInit(uint8_t channel, uint32_t speed);
void vdDbgChar(uint8_t c);

// SPI masters, by channel (1 to 4): settings and chip-select pin, single bytes, blocks and
// commands, on the hardware port or a software one on the pins DefineSPI names. The
// hardware port as a slave (an ATxmega's setting is a word).
void vdDefineSPI(uint8_t clockPin, uint8_t outPin, uint8_t inPin);
#if defined(__AVR_XMEGA__)
void vdOpenSPISlave(uint16_t setting);
#else
void vdOpenSPISlave(uint8_t setting);
#endif
void vdOpenSPI(uint8_t channel, uint8_t setting, uint8_t selectPin);
// With the byte that commands send while they read (vdOpenSPI's is 0).
void vdOpenSPIEx(uint8_t channel, uint8_t setting, uint8_t selectPin, uint8_t fill);
void vdCloseSPI(uint8_t channel);
void vdStartSPI(uint8_t channel, uint8_t unused);
void vdStopSPI(uint8_t channel, uint8_t unused);
uint8_t vdSendByteSPI(uint8_t channel, uint8_t value);
uint16_t vdPutDataSPI(uint8_t channel, uint16_t count, const void* data);
uint16_t vdGetDataSPI(uint8_t channel, uint16_t count, void* data, uint8_t fill);
void vdCmdSPI(uint8_t channel, uint16_t putCount, const void* putData, uint16_t getCount,
              void* getData);

// I2C bus masters, channel 0 the hardware port and 1 to 4 worked in software on the
// clock and data pins: 8-bit addresses, the speed in kHz. The hardware port as a slave
// at an address (and those a mask's bits let differ).
void vdOpenI2CSlave(uint8_t address);
void vdOpenI2CSlaveEx(uint8_t address, uint8_t mask);
void vdOpenI2C(uint8_t channel, uint8_t clockPin, uint8_t dataPin, uint16_t speed);
void vdCloseI2C(uint8_t channel);
void vdStartI2C(uint8_t channel);
void vdStopI2C(uint8_t channel);
uint8_t vdSendI2C(uint8_t channel, uint8_t value);
uint8_t vdRecvI2C(uint8_t channel, uint8_t acknowledge);
int16_t vdCmdI2C(uint8_t channel, uint8_t address, uint16_t putCount, const void* putData,
                 uint16_t getCount, void* getData);

// The parallel bus: a port for addresses and data, latch, read and write strobes;
// transfers of bytes, each after 0, 1 or 2 address bytes.
void vdDefineBus(uint8_t port, uint8_t latchPin, uint8_t readPin, uint8_t writePin);
void vdReadBus(uint16_t address, void* data, uint16_t count, uint8_t addressBytes);
void vdWriteBus(uint16_t address, const void* data, uint16_t count, uint8_t addressBytes);

// X-10 commands through a power-line interface: its mode and zero-crossing pins, the
// house code (0 to 15: A to P), the key code (0 to 15 the units 1 to 16, 16 to 31 the
// functions) and the times the frame is sent.
void vdX10Cmd(uint8_t modePin, uint8_t zcPin, uint8_t house, uint8_t key, uint8_t cycles,
              uint8_t flags);
void vdX10Out(uint8_t modePin, uint8_t zcPin, uint8_t house, uint8_t key, uint8_t cycles);
// X-10 channels over queues of commands (house code, key code): the interface's mode and
// receive pins and flags, the queues, resets, the status. The records of the channels, by
// their count; the build maps vd_x10_Data to the one of the device's count.
extern uint8_t vd_x10_Data1[], vd_x10_Data2[];
void vdDefineX10(uint8_t channel, uint8_t modePin, uint8_t rxPin, uint8_t flags);
void vdDefineX10Ex(uint8_t channel, uint8_t modePin, uint8_t rxPin, uint8_t flags, uint8_t pin5,
                   uint8_t pin6);
void vdOpenX10(uint8_t channel, vdQueue_t* rxQueue, vdQueue_t* txQueue);
void vdCloseX10(uint8_t channel, vdQueue_t* rxQueue, vdQueue_t* txQueue);
void vdResetX10(uint8_t channel, uint8_t what);
void vdSetQueueX10(uint8_t channel, uint8_t transmitAndCount, vdQueue_t* queue);
uint8_t vdStatusX10(uint8_t channel);

// The 1-Wire bus on a pin: a reset (1 when a device answers), bits, bytes and blocks.
uint8_t vdReset1Wire(uint8_t pin);
uint8_t vdGet1WireBit(uint8_t pin);
void vdPut1WireBit(uint8_t pin, uint8_t bit);
uint8_t vdGet1WireByte(uint8_t pin);
void vdPut1WireByte(uint8_t pin, uint8_t value);
void vdGet1WireData(uint8_t pin, void* data, uint16_t count);
void vdPut1WireData(uint8_t pin, const void* data, uint16_t count);

// Timing and tasks: the seconds since midnight, a pause in counts of the clock's timer,
// the periodic interval in clock ticks, and micro-time stamps (the timer's count and the
// timer's interrupts so far) with the microseconds between them.
float vdGetTimer(void);
void vdTaskPause(uint16_t counts);
void vdSetInterval(uint16_t ticks);
void vdWaitInterval(uint8_t unused);
// The clock timer's count: the ATxmega's clock timer counts in 16 bits.
#if defined(__AVR_XMEGA__)
typedef uint16_t vdRtcCount_t;
#else
typedef uint8_t vdRtcCount_t;
#endif
typedef struct {
    vdRtcCount_t timerTicks;
    uint32_t fastTicks;
} __attribute__((packed)) vdMicroTime_t;
void vdGetMicroTime(void* stamp);
#define VD_GET_MICRO_TIME(stamp) vdGetMicroTime(stamp)
uint32_t vdGetElapsedMicroTime(void* from);
uint32_t vdGetElapsedMicroTimeEx(void* from, void* to);

// The calendar: values of the real-time clock read whole at an offset in its record, the
// date of a day number, the time of a tick count.
#define VD_TICK_OFST offsetof(vdRtc_t, tick)
#define VD_DAY_OFST offsetof(vdRtc_t, day)
#define VD_STOPWATCH_OFST offsetof(vdRtc_t, stopWatch)
uint8_t vdGetByteRTC(uint8_t offset);
uint16_t vdGetWordRTC(uint8_t offset);
uint32_t vdGetDwordRTC(uint8_t offset);
void vdPutByteRTC(uint8_t value, uint8_t offset);
void vdPutWordRTC(uint16_t value, uint8_t offset);
void vdPutDwordRTC(uint32_t value, uint8_t offset);
void vdGetDate(uint16_t* year, uint8_t* month, uint8_t* day, uint16_t dayNumber);
void vdGetTime(uint8_t* hour, uint8_t* minute, float* second, uint32_t tick);
void vdGetTimestamp(uint16_t* year, uint8_t* month, uint8_t* day, uint8_t* hour, uint8_t* minute,
                    float* second);
void vdSetDate(uint16_t year, uint8_t month, uint8_t day);
void vdSetTime(uint8_t hour, uint8_t minute, float second);
void vdSetTimestamp(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute,
                    float second);
uint8_t vdGetDayOfWeek(uint16_t dayNumber);
// Day numbers count the days from 1 January 1999; a day of the year counts from 1.
uint16_t vdDateEncode(uint16_t year, uint8_t month, uint8_t day);
uint16_t vdGetDayNumber(uint16_t year, uint16_t dayOfYear);
uint16_t vdGetDayOfYear(uint16_t dayNumber, uint16_t* year);
// The date and the time of day packed as the FAT file system stores them: the date as
// (year - 1980) << 9 | month << 5 | day (0 for a year past 2107), the time as hour << 11 |
// minute << 5 | second / 2.
uint16_t vdGetDateVal(uint16_t dayNumber);
uint32_t vdGetTimeVal(uint32_t tick);
// Time the clock did not count (ticks), added to it as if it had run.
void vdUpdateRTC(uint16_t ticks);
uint8_t vdSemaphore(uint8_t* flag);

// Memories: block moves, Persistent memory (addresses in it) and searches.
void vdMemMove(void* to, const void* from, uint16_t n);
void vdPersistRead(void* persistent, void* ram, uint16_t n);
void vdPersistWrite(void* persistent, const void* ram, uint16_t n);
vdString_t vdPersistReadString(void* persistent);
// A Persistent String takes what fits its capacity (its size less its two header bytes).
void vdPersistWriteString(void* persistent, vdString_t value, uint8_t capacity);
// The capacity of a String at p in Persistent data that ends before `end`.
#define VD_PERSIST_ROOM(p, end) \
    ((end) - (p) > 257 ? 255 : (end) - (p) > 2 ? (uint8_t)((end) - (p)-2) : 0)
uint16_t vdMemFind(vdAddress_t address, uint16_t count, uint8_t value, uint8_t flags);
// The memories a block compared with another lies in.
#define VD_MEM_RAM 0
#define VD_MEM_PROGRAM 1
#define VD_MEM_PERSIST 2
// 0 when n bytes at a and at b are the same, else the difference of the first two unlike
// ones (as memcmp); each address is one of its memory's.
int16_t vdBlockCompare(const void* a, uint8_t aMemory, const void* b, uint8_t bMemory,
                       uint16_t n);

// Program memory: an address in it, its reads and writes (a block, or one value of a
// type), and the search.
typedef uint32_t vdProgAddr_t;
#define VD_PROG_MEM(a) ((vdProgAddr_t)(uintptr_t)(a))
void vdProgMemRead(vdProgAddr_t address, void* ram, uint16_t n);
void vdProgMemWrite(vdProgAddr_t address, const void* ram, uint16_t n);
uint8_t vdProgMemReadByte(vdProgAddr_t address);
uint16_t vdProgMemReadWord(vdProgAddr_t address);
uint32_t vdProgMemReadDword(vdProgAddr_t address);
float vdProgMemReadFloat(vdProgAddr_t address);
// A program-memory String is kept as a bounded string in place, as a Persistent one is:
// a write takes what fits its capacity. A String table's entry holds the address of its
// string: a length byte, a 0 byte, the characters.
vdString_t vdProgMemReadString(vdProgAddr_t address);
vdString_t vdProgMemReadStringTbl(vdProgAddr_t entry);
void vdProgMemWriteByte(vdProgAddr_t address, uint8_t value);
void vdProgMemWriteWord(vdProgAddr_t address, uint16_t value);
void vdProgMemWriteDword(vdProgAddr_t address, uint32_t value);
void vdProgMemWriteFloat(vdProgAddr_t address, float value);
void vdProgMemWriteString(vdProgAddr_t address, vdString_t value, uint8_t capacity);
uint16_t vdProgMemFind(vdProgAddr_t address, uint16_t count, uint8_t value, uint8_t flags);
// A routine's address as the word its code starts at (on the largest chips the word of
// its jump stub): the form tables of routines hold.
#define vdFlashAddr(f) ((uint16_t)(f))

// The program's extent, as the build placed it; device variables of the runtime.
uint32_t vdEndCode(void);
uint16_t vdEndRAM(void);
uint16_t vdEndEEPROM(void);
// The clock selects of the I/O timer's two speeds, the build's at the start; the pin
// timing's timer starts at the second.
extern uint8_t vdTimerSpeed1;
extern uint8_t vdTimerSpeed2;

// ---- System: interrupts, sleep, the watchdog, pins and bits, facts of the chip ----

// DisableInt gives the interrupt state it found (the status register), EnableInt takes
// it back: after it interrupts are on exactly when they were on before DisableInt.
static inline uint8_t vdDsblInt(void) {
    const uint8_t state = SREG;
    cli();
    return state;
}
static inline void vdRestInt(uint8_t state) {
    if (state & 0x80)
        sei();
    else
        cli();
}
// CPUsleep: the processor sleeps until the next interrupt, interrupts on. Without a mode
// (0) it idles; with bit 0x80 set, bits 0 to 2 are the sleep mode (0 idle, 1 ADC noise
// reduction, 2 power-down, 3 power-save, 6 standby, 7 extended standby).
void vdCPUSleep(uint8_t mode);
// WaitForInterrupt: the task waits until the interrupt source comes, while the other
// tasks run. Sources: 0 to 7 the external interrupts INT0 to INT7 (modes: 16 low level,
// 20 any change, 24 falling edge, 28 rising edge); 16 the analog comparator (modes 0 any
// change, 2 falling, 3 rising output); 32 + port the pin-change group of a port (the mode
// is the mask of its pins). A source the chip lacks, or one whose handler the program did
// not link, returns at once; a source known only at run time links every handler.
#define VD_EXT_INT_1 1
void vdWaitForInterrupt(uint8_t mode, uint8_t source);

// The watchdog: OpenWatchdog takes the time-out code (0 15 ms, 1 30 ms ... 7 2 s; 8 4 s
// and 9 8 s where the chip has them), Watchdog restarts its count, CloseWatchdog stops
// it. ResetProcessor restarts the program through it.
void vdOpenWatchDog(uint8_t timeout);
void vdCloseWatchDog(void);
void vdWatchDog(void);
void vdResetProc(void) VD_NORETURN;

// Option Port: the direction and output (pull-up) registers of port n (A is 0).
void vdPortConfig(uint8_t port, uint8_t direction, uint8_t output);
// Bits of a byte: SetBits writes the bits of the mask from the value, ToggleBits inverts
// them; BitCopy copies `count` bits from bit `fromBit` of one memory to bit `toBit` of
// another (bits counted as GetBit counts them).
void vdSetBits(uint8_t* p, uint8_t mask, uint8_t value);
void vdToggleBits(uint8_t* p, uint8_t mask);
void vdBitCopy(void* to, int16_t toBit, const void* from, int16_t fromBit, int16_t count);
// MemCmp: 0 when the blocks are equal, else the difference of the first bytes that differ
// (negative when the first block's is the smaller).
int16_t vdMemCmp(const void* a, const void* b, int16_t count);
// The bits of a Single, as LoByte, LoWord and HiByte read them.
uint32_t vdFloatBytes(float value);
// SngClass: 1 normal, 2 zero, 3 infinity, 4 denormal, 5 not a number, with 128 added for
// a negative sign.
uint8_t vdSngClass(float value);
// A Double is a Single here.
#if defined(__AVR__)
#define vdPersistReadDouble(a) eeprom_read_float((const float*)(a))
#define vdPersistWriteDouble(a, v) eeprom_update_float((float*)(a), (float)(v))
#endif

// System.DeviceID: the chip's three signature bytes (a TQ device's name is not in its
// native image), the rest of the buffer zeros. SerialNumber: the runtime's version (three bytes) and
// the chip's signature (three bytes).
#define VD_DEV_ID_MAX_LEN 10
#define VD_SER_NUM_SIZE 6
void vdDeviceId(void* buffer, uint8_t size);
void vdDeviceSig(void* buffer, uint8_t size);
void vdVersionInfo(void* buffer, uint8_t size);
// FirstTime: True only at its first call after the program was loaded (the system area's
// flag, which it then clears).
uint8_t vdFirstTime(void);
// A system data item as a word: 3 the size of the RAM; 0 for any other.
uint16_t vdSysDataWord(uint8_t item);
// The heap: the bytes above the highest point it has reached, its lower limit, its free
// list and its end.
uint16_t vdHeapHeadRoom(void);
// They are read through the heap's routines, so that a program that reads them links the
// heap's set-up.
uint16_t vdHeapStartAddr(void);
uint16_t vdHeapEndAddr(void);
uint16_t vdFreeListAddr(void);
#define vdHeapLimit vdHeapStartAddr()
#define vdFreeList vdFreeListAddr()
#define vdHeapEnd vdHeapEndAddr()
// TQCmdMode/VMCmdMode: the boot loader's command mode, through the entry the build names;
// without one they return at once.
void vdRunMonitor(uint8_t enter);
void vdRunMonitorEx(uint16_t timeout, uint8_t enter);

// Tasks named by their record (NULL: the main task): ResumeTask ends a task's sleep or
// wait, RunTask also gives it the processor at once; TaskIsValid is True for a task that
// has started and not ended.
void vdTaskRun(void* task);
void vdTaskResume(void* task);
uint8_t vdTaskIsValid(void* task);

// Strings: the type byte of a value (VD_AN_STR ...), the address of a variable's or a
// value's characters (0 for a value whose characters were the receiver's), count String
// elements copied, and the empty value.
uint8_t vdStrType(vdString_t s);
uint16_t vdStrAddr(vdString_t s);
uint16_t vdStrPtr(vdString_t* d);
void vdStrCopyN(vdString_t* to, const vdString_t* from, uint16_t count);
static inline vdString_t vdStrNull(void) {
    vdString_t s = {0, VD_RAM_STR, NULL};
    return s;
}

// ---- Timers and PWM ----

// A timer's busy flag: set while the library holds the timer (the clock, PWM) and by a
// program that keeps a timer to itself; PWM takes no busy timer, nor one that runs.
extern uint8_t vdTimerBusyFlags[];
#define vdTimer0BusyFlag vdTimerBusyFlags[0]
#define vdTimer1BusyFlag vdTimerBusyFlags[1]
#define vdTimer2BusyFlag vdTimerBusyFlags[2]
#define vdTimer3BusyFlag vdTimerBusyFlags[3]
#define vdTimer4BusyFlag vdTimerBusyFlags[4]
#define vdTimer5BusyFlag vdTimerBusyFlags[5]
// A row of the build's 16-bit PWM table: the lowest frequency a prescaler reaches and the
// prescaler's divisor.
typedef struct {
    float minFreq;
    uint16_t divisor;
} vd_PWM16_timerData_t;
// Declared here so that the build's table links from C++ too.
extern const vd_PWM16_timerData_t vd_pwm16_timerTable[];
// PWM on the output-compare pins, channels numbered from 1 over the 16-bit timers' pins
// (vdOpenPWM) or the 8-bit timers' (vdOpenPWM8) in timer order (on an ATxmega both over
// the compare outputs of all its timers, the 8-bit form counting to 255): a mode of 0 is
// fast PWM, 1 phase (and frequency) correct; the duty is in hundredths of a percent. Each
// answers whether it did what was asked.
uint8_t vdOpenPWM(uint8_t channel, float frequency, uint8_t mode);
uint8_t vdOpenPWM8(uint8_t channel, float frequency, uint8_t mode);
uint8_t vdStartPWM(uint8_t channel, uint16_t duty);
uint8_t vdStartPWM8(uint8_t channel, uint16_t duty);
uint8_t vdClosePWM(uint8_t channel);
uint8_t vdClosePWM8(uint8_t channel);

// ---- ATxmega ----

// The build's table of the hardware serial speeds and their baud control words (the scale
// in the high nibble), for a clock that is no multiple of 115200; vdBaudDivTable looks a
// speed up in it.
typedef struct {
    uint32_t speed;
    uint16_t divisor;
} vdBaudRateSelect_t;
uint16_t vdBaudDivTable(uint32_t speed);
// A port's configuration in program memory, as the program's port options give it: the
// masks of its outputs, their high levels, its pull-ups and pull-downs and its inverted
// pins.
#if defined(__AVR_XMEGA__)
typedef struct {
    uint8_t direction;
    uint8_t output;
    uint8_t pullUp;
    uint8_t pullDown;
    uint8_t inversion;
} vdPortConfigData_t;
void vdPortConfigEx_P(uint8_t port, const vdPortConfigData_t* data);
#endif
// The hardware DAC of an ATxmega by channel (0 and 1 DACA's outputs, 2 and 3 DACB's; on
// the A4, 0 and 1 DACB's), 12-bit values; each answers whether it could act.
uint8_t vdOpenDAC(uint8_t channel, uint16_t value);
uint8_t vdSetDAC(uint8_t channel, uint16_t value);
uint8_t vdCloseDAC(uint8_t channel);

#ifdef __cplusplus
}
#endif

#endif  // VANDREL_H
