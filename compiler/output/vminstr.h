// The TQVM instruction set as data: one row per opcode with its operand layout and
// stack effect, and one row per system call reached through SCALL. The
// disassembler, the stack-use walk and the code generators all read these rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "compiler/output/vmopcodes.h"

// Operand flags of instruction and system-call rows.
enum VmOperandFlag : uint16_t {
    VMF_STRING = 0x0001,  // a length byte, then that many bytes
    VMF_SIGNED8 = 0x0002,
    VMF_SIGNED16 = 0x0004,
    VMF_IMMEDIATE = 0x0008,  // unsigned immediate value
    VMF_FRAME = 0x0010,      // offset from the frame base
    VMF_STACK = 0x0020,      // offset from the stack pointer
    VMF_ABSOLUTE = 0x0040,   // absolute code address
    VMF_RELATIVE = 0x0080,   // branch offset from the next instruction
    VMF_SYSCALL = 0x0100,    // system call number; the call's own operands follow
    VMF_PORTCFG = 0x0200,    // port letter, then mask and value bytes
    VMF_SIZESEL = 0x0400,    // operand size selector
    VMF_SYSDATA = 0x0800,    // names a system data item
    VMF_PORTREG = 0x1000,    // names a port register kind
    VMF_CALL = 0x2000,       // address of a procedure
};

// The type bytes of the String descriptors that the VM makes from words on the stack:
// MakeString lends characters in RAM, the system routines make runs of one character.
constexpr uint8_t StrRamType = 0xE4;
constexpr uint8_t StrRunType = 0xE5;

// One row of the instruction table.
struct VmOp {
    uint32_t opcode;
    const char* mnemonic;
    uint16_t operandBytes;  // bytes after the opcode (0 for a counted string)
    uint16_t operandFlags;
    int32_t stackEffect;  // change of the stack depth in bytes
};

// One row of the system-call table.
struct VmSysCallRow {
    uint32_t number;
    const char* name;
    uint16_t operandBytes;  // bytes after the call number
    uint16_t operandFlags;
    int32_t stackEffect;
};

// The tables, each ended by a row with an empty name.
extern const VmOp VmOpTable[];
extern const VmSysCallRow VmSysCallTable[];

// The row of an opcode, or null.
const VmOp* FindVmOp(uint32_t opcode);
// The row of a system call number, or null.
const VmSysCallRow* FindSysCall(uint32_t number);
// Name of a system data item (SYSDATA operand), or null above the last item.
const char* SysDataName(uint32_t item);
// Name of a size selector (SEL operand); the empty text for an unknown one.
const char* SizeSelectorName(uint32_t selector);

// One instruction decoded from a byte range that may end early.
struct VmInstrView {
    const uint8_t* bytes = nullptr;
    const VmOp* op = nullptr;            // null for an unknown opcode
    const VmSysCallRow* call = nullptr;  // SCALL only: the call row, null when unknown
    size_t length = 0;                   // full length of the instruction in bytes
    size_t available = 0;                // bytes of it present in the range (at most length)
    uint32_t operand = 0;  // up to 4 operand bytes, little-endian; missing bytes read as 0
    bool Complete() const { return available == length; }
    // Operand byte i (0 after the opcode), 0 when it is not present.
    uint8_t OperandByte(size_t i) const { return i + 1 < available ? bytes[i + 1] : 0; }
};

// Decodes the instruction at bytes[0..count); false when count is 0. Never reads
// beyond count: a length byte or operand that is not there is taken as 0.
bool DecodeVmInstr(const uint8_t* bytes, size_t count, VmInstrView& out);

// What the VM tools ask of the compiler about the code they read: the names of call
// targets and the stack figures of calls. The tools take it as an optional pointer;
// without one, call targets are shown as addresses and direct calls cost nothing.
class VmCodeContext {
public:
    struct ProcName {
        std::string owner;  // empty when the procedure has no owner to show
        std::string name;
    };
    virtual ~VmCodeContext() = default;
    // The procedure placed at a code address, if any.
    virtual std::optional<ProcName> ProcedureAt(uint32_t address) const = 0;
    // Net stack change of the direct call whose opcode is at `offset` and whose
    // target is `address`; `use` receives the most the callee puts on the stack.
    virtual int32_t CallStackUse(uint32_t address, size_t offset, uint32_t& use) const = 0;
    // The same for the indirect call at `offset`; `undetermined` is set when its
    // targets' figures are not known or differ.
    virtual int32_t IndirectCallStackUse(size_t offset, uint32_t& use,
                                         bool& undetermined) const = 0;
    // Where listings go when no file is given.
    virtual FILE* MessageStream() const = 0;
};

// System call numbers, named as in the system-call table.
enum VmSysCall : uint8_t {
    SC_NOP = 0,
    SC_CBYTE_W = 1,
    SC_CBYTE_D = 2,
    SC_CBYTE_F = 3,
    SC_CINT_B = 4,
    SC_CINT_D = 5,
    SC_CINT_F = 6,
    SC_CLNG_F = 7,
    SC_SIN = 8,
    SC_COS = 9,
    SC_TAN = 10,
    SC_ASIN = 11,
    SC_ACOS = 12,
    SC_ATAN = 13,
    SC_ATAN2 = 14,
    SC_EXP = 15,
    SC_EXP10 = 16,
    SC_LOG = 17,
    SC_LOG10 = 18,
    SC_POW = 19,
    SC_SQRT = 20,
    SC_STRLEN = 21,
    SC_STRCAT = 22,
    SC_STRCMP = 23,
    SC_STRLWR = 24,
    SC_STRUPR = 25,
    SC_STRCHR = 26,
    SC_STRASC = 27,
    SC_STRMID = 28,
    SC_STRSET = 29,
    SC_STRTRIM = 30,
    SC_CVTS_X = 31,
    SC_CVTS_B = 32,
    SC_CVTS_W = 33,
    SC_CVTS_D = 34,
    SC_CVTS_I = 35,
    SC_CVTS_L = 36,
    SC_CVTS_F = 37,
    SC_OUTSTR = 38,
    SC_OUTEOL = 39,
    SC_X10_CMD = 40,
    SC_VALUE_F = 41,
    SC_1W_GET = 42,
    SC_1W_PUT = 43,
    SC_SPI_OPEN = 44,
    SC_SPI_CMD = 45,
    SC_PULSE_IN = 46,
    SC_PULSE_OUT = 47,
    SC_RANDOM = 48,
    SC_RANDOMIZE = 49,
    SC_SER_NUM = 50,
    SC_CPU_SLEEP = 51,
    SC_SLEEP = 52,
    SC_WAIT_INT = 53,
    SC_RESETPROC = 54,
    SC_FIRSTTIME = 55,
    SC_WD_OPEN = 56,
    SC_WATCHDOG = 57,
    SC_Q_OPEN = 58,
    SC_Q_CLR = 59,
    SC_Q_SIZE = 60,
    SC_Q_CNT = 61,
    SC_Q_PEEK = 62,
    SC_Q_GET = 63,
    SC_Q_PUT = 64,
    SC_Q_PUTSTR = 65,
    SC_Q_STAT = 66,
    SC_COM_PARM = 67,
    SC_COM_DEF = 68,
    SC_COM_CLOSE = 69,
    SC_COM_OPEN = 70,
    SC_PLAYSND = 71,
    SC_FREQOUT = 72,
    SC_RCTIME = 73,
    SC_TASK_START = 74,
    SC_TASK_LOCK = 75,
    SC_TASK_LOCKED = 76,
    SC_TASK_UNLOCK = 77,
    SC_SEMAPHORE = 78,
    SC_DATE = 79,
    SC_DAYOFWEEK = 80,
    SC_TIME = 81,
    SC_TSTAMP = 82,
    SC_SET_DATE = 83,
    SC_SET_TIME = 84,
    SC_SET_TSTAMP = 85,
    SC_TIMER = 86,
    SC_DELAY = 87,
    SC_DELAY_TICK = 88,
    SC_PROG_READ = 89,
    SC_PROG_WRITE = 90,
    SC_PERS_READ = 91,
    SC_PERS_WRITE = 92,
    SC_CNT_TRNS = 93,
    SC_CAPT_IN = 94,
    SC_CAPT_OUT = 95,
    SC_PUTDAC = 96,
    SC_ADC_COM = 97,
    SC_COM_DAC = 98,
    SC_PERS_RDSTR = 99,
    SC_PERS_WRSTR = 100,
    SC_CUINT_F = 101,
    SC_CULNG_F = 102,
    SC_SETJMP = 103,
    SC_LONGJMP = 104,
    SC_1W_RESET = 105,
    SC_1W_GETB = 106,
    SC_1W_PUTB = 107,
    SC_1W_GETD = 108,
    SC_1W_PUTD = 109,
    SC_INTERVAL = 110,
    SC_TASK_EXIT = 111,
    SC_TASK_RESUME = 112,
    SC_TASK_STATUS = 113,
    SC_TASK_RUN = 114,
    SC_MEMSET = 115,
    SC_PAUSE = 116,
    SC_I2C_OPEN = 117,
    SC_I2C_CLOSE = 118,
    SC_I2C_CMD = 119,
    SC_I2C_SEND = 120,
    SC_I2C_RECV = 121,
    SC_I2C_START = 122,
    SC_I2C_STOP = 123,
    SC_SNG_CLASS = 124,
    SC_ENBL_INT = 125,
    SC_CAPT_OUT_EX = 126,
    SC_STK_CHECK = 127,
    SC_GETC = 128,
    SC_GETSTR = 129,
    SC_STRTYPE = 130,
    SC_STRADDR = 131,
    SC_COM_STATUS = 132,
    SC_GET_PERS = 133,
    SC_PUT_PERS = 134,
    SC_WD_CLOSE = 135,
    SC_SET_BITS = 136,
    SC_TOG_BITS = 137,
    SC_OUTC = 138,
    SC_MAP_PIN = 139,
    SC_PIN_LOW = 140,
    SC_PIN_HIGH = 141,
    SC_STRCMP_EX = 142,
    SC_STRSTR = 143,
    SC_X10_CMD_EX = 144,
    SC_SYSDATA = 145,
    SC_DAY_OF_YEAR = 146,
    SC_DAY_NUM = 147,
    SC_DATE_EX = 148,
    SC_DAYOFWEEK_EX = 149,
    SC_COM_DEF_EX = 150,
    SC_SPI_CMD_EX = 151,
    SC_I2C_CMD_EX = 152,
    SC_Q_GETSTR = 153,
    SC_ALLOC = 154,
    SC_FREE = 155,
    SC_TASK_START_EX = 156,
    SC_TIME_EX = 157,
    SC_BOOT_LOAD = 158,
    SC_PWM_OPEN = 159,
    SC_PWM = 160,
    SC_PWM_CLOSE = 161,
    SC_PORT_BIT = 162,
    SC_IS_TASK = 163,
    SC_CAPT_IN_EX = 164,
    SC_X10_DEF = 165,
    SC_X10_OPEN = 166,
    SC_X10_CLOSE = 167,
    SC_X10_STATUS = 168,
    SC_MEMCMP = 169,
    SC_BITCOPY = 170,
    SC_PROG_RDSTR = 171,
    SC_PROG_WRSTR = 172,
    SC_PSHIS_S = 173,
    SC_PARITY = 174,
    SC_BUS_DEF = 175,
    SC_BUS_RD = 176,
    SC_BUS_WR = 177,
    SC_CRC16 = 178,
    SC_CRC32 = 179,
    SC_CMD_MODE = 180,
    SC_VALUE_I = 181,
    SC_DSBL_INT = 182,
    SC_UPDATE_RTC = 183,
    SC_YIELD = 184,
    SC_HEAP_LIMIT = 185,
    SC_HEAP_SIZE = 186,
    SC_TASK_HEADROOM = 187,
    SC_SPI_OPEN_EX = 188,
    SC_Q_SPACE = 189,
    SC_PORT_MASK = 190,
    SC_ADDR = 191,
    SC_MICRO_TIME = 192,
    SC_MICRO_DELTA = 193,
    SC_MICRO_DELTA_EX = 194,
    SC_Q_FIND = 195,
    SC_Q_FIND_PAT = 196,
    SC_COM_CTRL = 197,
};
