// The table of VM system routines and their bytecode. Each routine takes its arguments
// in the frame below the call (the first at the lowest offset, a function's result
// below them), removes them with its return, and leaves a result where the caller
// reserved it. Offsets in the comments are frame offsets ("bp-8").
// The rows and the bytecode keep their hand-made columns.
// clang-format off
#include "compiler/routines/sysfunc.h"

#include "common/util/dtype.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/output/vminstr.h"

namespace {

// Little-endian operands.
#define W(v) uint8_t((v) & 0xFF), uint8_t(((v) >> 8) & 0xFF)
#define D(v) W(v), W(uint32_t(v) >> 16)

// "$CStrPrefix"(text, ch): ch put in front of the text. text reference at bp-7, ch at bp-5.
constexpr uint8_t CStrPrefixCode[] = {
    0x23, 0xFB, 0xFF, 0xFE, 0x1A, 0x24, 0xF9, 0xFF, 0xFE, 0x16, 0xFA, 0xF9, 0xFF, 0x07, 0x03,
};

// "$objectIterator"(array, count, size, method): calls the method for each object of an
// array.
constexpr uint8_t ObjectIteratorCode[] = {
    0x24, 0xF4, 0xFF, 0x24, 0xF6, 0xFF, 0xD2, 0x24, 0xF4, 0xFF, 0x24, 0xFA, 0xFF, 0x36, 0x27,
    0xF4, 0xFF, 0x0D, 0xF8, 0xFF, 0xC8, 0x24, 0xF8, 0xFF, 0x7D, 0x03, 0xE4, 0xFF, 0x07, 0x08,
};

// "$vtblPtrInit"(array, count, size, table): sets the virtual table pointer of each
// object of an array.
constexpr uint8_t VtblPtrInitCode[] = {
    0x24, 0xF8, 0xFF, 0x7D, 0x04, 0x18, 0x00, 0x24, 0xF4, 0xFF, 0x24, 0xF6, 0xFF, 0x2D, 0x24,
    0xF6, 0xFF, 0x24, 0xFA, 0xFF, 0x36, 0x27, 0xF6, 0xFF, 0x0D, 0xF8, 0xFF, 0xC8, 0x01, 0xE1,
    0xFF, 0x07, 0x08,
};

// "$PortMask"(pin) As Byte: the bit mask of a pin in its port, from the table of eight
// masks at the end (its address, offset 35, is rebased when the routine is placed).
constexpr uint8_t PortMaskCode[] = {
    0x23, 0xFB, 0xFF, 0xFE, 0xA2, 0x26, 0xFA, 0xFF, 0x23, 0xFA, 0xFF, 0x7C, 0x04, 0x13, 0x00,
    0x1B, 0x23, 0x00, 0x1A, 0x07, 0x23, 0xFA, 0xFF, 0x6C, 0xCA, 0x82, 0x36, 0x1A, 0x01, 0xFE,
    0x59, 0x26, 0xFA, 0xFF, 0x07, 0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80,
};

// $BlockCompare(a, b, count) As Boolean: True when the count bytes at a and b agree.
// a at bp-10, b at bp-8, count at bp-6, result at bp-11.
constexpr uint8_t BlockCompareCode[] = {
    PSHI_B, 255,
    POPR_B, W(-11),
    // loop:
    PSHR_W, W(-6),
    CVTX_W,
    BRA_F, W(29),               // to done
    PSHR_A, W(-6),
    DECI_W,
    PSHR_W, W(-10),
    PSHIS_B,
    PSHR_W, W(-8),
    PSHIS_B,
    CMPEQ_B,
    PSHR_A, W(-10),
    INCI_W,
    PSHR_A, W(-8),
    INCI_W,
    BRA_T, W(-31),              // to loop
    PSHI_B, 0,
    POPR_B, W(-11),
    // done:
    RET_B, 6,
};

// $CRC16(data, count, polynomial, initial, flags) As UnsignedInteger: the CRC of count
// bytes, most significant bit first from the initial value, no final exclusive or;
// flags bit 0 asks for the reflected form (bytes least significant bit first, the
// polynomial reversed). data at bp-13, count at bp-11, polynomial at bp-9, initial (the
// running value) at bp-7, flags at bp-5, result at bp-15; local: reversed polynomial 0.
constexpr uint8_t CRC16Code[] = {
    ADDSP_B, 2,
    PSHR_B, W(-5),
    PSHI_B, 1,
    AND_B,
    BRA_F, W(40),               // to loop
    PSHI_B, 16,
    // rev:
    PSHR_W, W(0),
    PSHI_B, 1,
    SHL_W,
    PSHR_W, W(-9),
    PSHI_W, W(1),
    AND_W,
    OR_W,
    POPR_W, W(0),
    PSHR_W, W(-9),
    PSHI_B, 1,
    SHR_W,
    POPR_W, W(-9),
    DEC_B,
    DUP_B,
    BRA_T, W(-31),              // to rev
    DROP_B,
    PSHR_W, W(0),
    POPR_W, W(-9),
    // loop:
    PSHR_W, W(-11),
    CVTX_W,
    BRA_F, W(121),              // to done
    PSHR_A, W(-11),
    DECI_W,
    PSHR_W, W(-13),
    PSHIS_B,
    CVTW_B,
    PSHR_A, W(-13),
    INCI_W,
    PSHR_B, W(-5),
    PSHI_B, 1,
    AND_B,
    BRA_T, W(51),               // to refl
    PSHI_B, 8,
    SHL_W,
    PSHR_W, W(-7),
    XOR_W,
    POPR_W, W(-7),
    PSHI_B, 8,
    // nbit:
    PSHR_W, W(-7),
    PSHI_W, W(0x8000),
    AND_W,
    CVTX_W,
    PSHR_W, W(-7),
    PSHI_B, 1,
    SHL_W,
    POPR_W, W(-7),
    BRA_F, W(10),               // to nnext
    PSHR_W, W(-7),
    PSHR_W, W(-9),
    XOR_W,
    POPR_W, W(-7),
    // nnext:
    DEC_B,
    DUP_B,
    BRA_T, W(-35),              // to nbit
    DROP_B,
    BRA, W(-80),                // to loop
    // refl:
    PSHR_W, W(-7),
    XOR_W,
    POPR_W, W(-7),
    PSHI_B, 8,
    // rbit:
    PSHR_W, W(-7),
    PSHI_W, W(1),
    AND_W,
    CVTX_W,
    PSHR_W, W(-7),
    PSHI_B, 1,
    SHR_W,
    POPR_W, W(-7),
    BRA_F, W(10),               // to rnext
    PSHR_W, W(-7),
    PSHR_W, W(-9),
    XOR_W,
    POPR_W, W(-7),
    // rnext:
    DEC_B,
    DUP_B,
    BRA_T, W(-35),              // to rbit
    DROP_B,
    BRA, W(-128),               // to loop
    // done:
    PSHR_W, W(-7),
    POPR_W, W(-15),
    RET_B, 9,
};

// $CRC32(data, count, polynomial, initial, flags) As UnsignedLong: as $CRC16 with 32-bit
// values. data at bp-17, count at bp-15, polynomial at bp-13, initial (the running
// value) at bp-9, flags at bp-5, result at bp-21; local: reversed polynomial at 0.
constexpr uint8_t CRC32Code[] = {
    ADDSP_B, 4,
    PSHR_B, W(-5),
    PSHI_B, 1,
    AND_B,
    BRA_F, W(42),               // to loop
    PSHI_B, 32,
    // rev:
    PSHR_D, W(0),
    PSHI_B, 1,
    SHL_D,
    PSHR_D, W(-13),
    PSHI_D, D(1),
    AND_D,
    OR_D,
    POPR_D, W(0),
    PSHR_D, W(-13),
    PSHI_B, 1,
    SHR_D,
    POPR_D, W(-13),
    DEC_B,
    DUP_B,
    BRA_T, W(-33),              // to rev
    DROP_B,
    PSHR_D, W(0),
    POPR_D, W(-13),
    // loop:
    PSHR_W, W(-15),
    CVTX_W,
    BRA_F, W(125),              // to done
    PSHR_A, W(-15),
    DECI_W,
    PSHR_W, W(-17),
    PSHIS_B,
    CVTD_B,
    PSHR_A, W(-17),
    INCI_W,
    PSHR_B, W(-5),
    PSHI_B, 1,
    AND_B,
    BRA_T, W(53),               // to refl
    PSHI_B, 24,
    SHL_D,
    PSHR_D, W(-9),
    XOR_D,
    POPR_D, W(-9),
    PSHI_B, 8,
    // nbit:
    PSHR_D, W(-9),
    PSHI_D, D(0x80000000),
    AND_D,
    CVTX_D,
    PSHR_D, W(-9),
    PSHI_B, 1,
    SHL_D,
    POPR_D, W(-9),
    BRA_F, W(10),               // to nnext
    PSHR_D, W(-9),
    PSHR_D, W(-13),
    XOR_D,
    POPR_D, W(-9),
    // nnext:
    DEC_B,
    DUP_B,
    BRA_T, W(-37),              // to nbit
    DROP_B,
    BRA, W(-82),                // to loop
    // refl:
    PSHR_D, W(-9),
    XOR_D,
    POPR_D, W(-9),
    PSHI_B, 8,
    // rbit:
    PSHR_D, W(-9),
    PSHI_D, D(1),
    AND_D,
    CVTX_D,
    PSHR_D, W(-9),
    PSHI_B, 1,
    SHR_D,
    POPR_D, W(-9),
    BRA_F, W(10),               // to rnext
    PSHR_D, W(-9),
    PSHR_D, W(-13),
    XOR_D,
    POPR_D, W(-9),
    // rnext:
    DEC_B,
    DUP_B,
    BRA_T, W(-37),              // to rbit
    DROP_B,
    BRA, W(-132),               // to loop
    // done:
    PSHR_D, W(-9),
    POPR_D, W(-21),
    RET_B, 13,
};

// $CStrBin(result, value, size): the binary digits of the size-byte value without
// leading zeros (one digit at least). Locals: bit index at 0, bit at 2.
constexpr uint8_t CStrBinCode[] = {
    ADDSP_B, 3,
    PSHR_B, W(-5),
    CVTW_B,
    PSHI_B, 3,
    SHL_W,
    POPR_W, W(0),
    PSHI_W, W(0xE000),
    // loop:
    PSHR_W, W(0),
    CVTX_W,
    BRA_F, W(62),               // to done
    PSHR_A, W(0),
    DECI_W,
    PSHR_W, W(-7),
    PSHR_W, W(0),
    PSHI_B, 3,
    SHR_W,
    ADD_W,
    PSHIS_B,
    PSHR_B, W(0),
    PSHI_B, 7,
    AND_B,
    SHR_B,
    PSHI_B, 1,
    AND_B,
    POPR_B, W(2),
    PSHR_B, W(2),
    CVTX_B,
    BRA_T, W(14),               // to keep
    PSHR_W, W(0),
    CVTX_W,
    BRA_F, W(7),                // to keep
    DUP_S,
    SCALL, SC_STRLEN,
    CVTX_W,
    BRA_F, W(-56),              // to loop
    // keep:
    PSHR_B, W(2),
    PSHI_B, 48,
    ADD_B,
    SCALL, SC_STRCHR,
    SCALL, SC_STRCAT,
    BRA, W(-69),                // to loop
    // done:
    PSHR_W, W(-9),
    POPIS_S,
    RET_B, 5,
};

// $CStrDec(result, value, size): the unsigned decimal text of the size-byte value.
// result reference at bp-9, value address at bp-7, size at bp-5
constexpr uint8_t CStrDecCode[] = {
    PSHR_W, W(-7),
    PSHR_B, W(-5),
    PSHI_B, 1,
    CMPEQ_B,
    BRA_F, W(5),                // to word
    PSHIS_B,
    CVTD_B,
    BRA, W(15),                 // to text
    // word:
    PSHR_B, W(-5),
    PSHI_B, 2,
    CMPEQ_B,
    BRA_F, W(5),                // to long
    PSHIS_W,
    CVTD_W,
    BRA, W(1),                  // to text
    // long:
    PSHIS_D,
    // text:
    SCALL, SC_CVTS_D,
    POPIR_S, W(-9),
    RET_B, 5,
};

// $CStrDigits(text, digits): the text padded in front with zeros to digits characters,
// or cut to its last digits characters. text reference at bp-7, digits at bp-5.
constexpr uint8_t CStrDigitsCode[] = {
    PSHR_W, W(-7),
    SCALL, SC_STRLEN,
    PSHR_B, W(-5),
    CVTW_B,
    CMPLT_W,
    BRA_F, W(26),               // to cut
    PSHR_B, W(-5),
    PSHR_W, W(-7),
    SCALL, SC_STRLEN,
    CVTB_W,
    SUB_B,
    PSHI_B, StrRunType,
    PSHI_W, W(48),
    STK_STR,
    PSHR_W, W(-7),
    SCALL, SC_STRCAT,
    POPIR_S, W(-7),
    RET_B, 3,
    // cut:
    PSHR_W, W(-7),
    PSHR_W, W(-7),
    SCALL, SC_STRLEN,
    PSHR_B, W(-5),
    CVTW_B,
    SUB_W,
    INC_W,
    PSHR_B, W(-5),
    CVTW_B,
    SCALL, SC_STRMID,
    POPIR_S, W(-7),
    RET_B, 3,
};

// $CStrHex(result, value, size): two lower-case hex digits per byte, most significant
// first. result reference at bp-9, value address at bp-7, size at bp-5; local: digit
// index at 0.
constexpr uint8_t CStrHexCode[] = {
    ADDSP_B, 2,
    PSHR_B, W(-5),
    CVTW_B,
    DUP_W,
    ADD_W,
    POPR_W, W(0),
    PSHI_W, W(0xE000),
    // loop:
    PSHR_W, W(0),
    CVTX_W,
    BRA_F, W(50),               // to done
    PSHR_A, W(0),
    DECI_W,
    PSHR_W, W(-7),
    PSHR_W, W(0),
    PSHI_B, 1,
    SHR_W,
    ADD_W,
    PSHIS_B,
    PSHR_B, W(0),
    PSHI_B, 1,
    AND_B,
    BRA_F, W(3),                // to low
    PSHI_B, 4,
    SHR_B,
    // low:
    PSHI_B, 15,
    AND_B,
    DUP_B,
    PSHI_B, 10,
    CMPLT_B,
    BRA_T, W(3),                // to digit
    PSHI_B, 39,
    ADD_B,
    // digit:
    PSHI_B, 48,
    ADD_B,
    SCALL, SC_STRCHR,
    SCALL, SC_STRCAT,
    BRA, W(-57),                // to loop
    // done:
    PSHR_W, W(-9),
    POPIS_S,
    RET_B, 5,
};

// $CStrHex2(result, value, size): the upper-case hex digits of the size-byte value
// without leading zeros (one digit at least). Locals: digit index at 0, digit at 2.
constexpr uint8_t CStrHex2Code[] = {
    ADDSP_B, 3,
    PSHR_B, W(-5),
    CVTW_B,
    DUP_W,
    ADD_W,
    POPR_W, W(0),
    PSHI_W, W(0xE000),
    // loop:
    PSHR_W, W(0),
    CVTX_W,
    BRA_F, W(77),               // to done
    PSHR_A, W(0),
    DECI_W,
    PSHR_W, W(-7),
    PSHR_W, W(0),
    PSHI_B, 1,
    SHR_W,
    ADD_W,
    PSHIS_B,
    PSHR_B, W(0),
    PSHI_B, 1,
    AND_B,
    BRA_F, W(3),                // to low
    PSHI_B, 4,
    SHR_B,
    // low:
    PSHI_B, 15,
    AND_B,
    POPR_B, W(2),
    PSHR_B, W(2),
    CVTX_B,
    BRA_T, W(14),               // to keep
    PSHR_W, W(0),
    CVTX_W,
    BRA_F, W(7),                // to keep
    DUP_S,
    SCALL, SC_STRLEN,
    CVTX_W,
    BRA_F, W(-61),              // to loop
    // keep:
    PSHR_B, W(2),
    DUP_B,
    PSHI_B, 10,
    CMPLT_B,
    BRA_T, W(3),                // to digit
    PSHI_B, 7,
    ADD_B,
    // digit:
    PSHI_B, 48,
    ADD_B,
    SCALL, SC_STRCHR,
    SCALL, SC_STRCAT,
    BRA, W(-84),                // to loop
    // done:
    PSHR_W, W(-9),
    POPIS_S,
    RET_B, 5,
};

// $MemIdx(address, count, value, other) As UnsignedInteger: the offset of the first of
// count bytes that equals value (with other True: that differs from it), &HFFFF when
// none. address at bp-10, count at bp-8, value at bp-6, other at bp-5, result at bp-12;
// local: offset at 0.
constexpr uint8_t MemIdxCode[] = {
    ADDSP_B, 2,
    PSHI_W, W(0),
    POPR_W, W(0),
    // loop:
    PSHR_W, W(0),
    PSHR_W, W(-8),
    CMPLT_W,
    BRA_F, W(27),               // to none
    PSHR_W, W(-10),
    PSHR_W, W(0),
    ADD_W,
    PSHIS_B,
    PSHR_B, W(-6),
    CMPEQ_B,
    PSHR_B, W(-5),
    CVTX_B,
    XOR_B,
    BRA_T, W(13),               // to found
    PSHR_A, W(0),
    INCI_W,
    BRA, W(-37),                // to loop
    // none:
    PSHI_W, W(0xFFFF),
    POPR_W, W(0),
    // found:
    PSHR_W, W(0),
    POPR_W, W(-12),
    RET_B, 6,
};

// $PortAddr(pin, kind) As UnsignedInteger: the address of the pin's port register of a
// kind (0 output, 1 direction, 2 input): the ports' registers lie in threes from &H20,
// input, direction, output; 0 for a pin that is no port pin. pin at bp-6, kind at bp-5,
// result at bp-8.
constexpr uint8_t PortAddrCode[] = {
    PSHI_W, W(0),
    POPR_W, W(-8),
    PSHR_B, W(-6),
    SCALL, SC_PORT_BIT,
    DUP_B,
    BRA_F, W(25),               // to none
    PSHI_B, 3,
    SHR_B,
    PSHI_B, 15,
    AND_B,
    CVTW_B,
    DUP_W,
    DUP_W,
    ADD_W,
    ADD_W,
    PSHI_W, W(0x22),
    ADD_W,
    PSHR_B, W(-5),
    CVTW_B,
    SUB_W,
    POPR_W, W(-8),
    RET_B, 2,
    // none:
    DROP_B,
    RET_B, 2,
};

// $ProgMemIdx(address, count, value, other) As UnsignedInteger: $MemIdx over program
// memory. address (Long) at bp-12, count at bp-8, value at bp-6, other at bp-5, result
// at bp-14; locals: offset at 0, the byte read at 2.
constexpr uint8_t ProgMemIdxCode[] = {
    ADDSP_B, 3,
    PSHI_W, W(0),
    POPR_W, W(0),
    // loop:
    PSHR_W, W(0),
    PSHR_W, W(-8),
    CMPLT_W,
    BRA_F, W(37),               // to none
    PSHR_D, W(-12),
    PSHR_W, W(0),
    CVTD_W,
    ADD_D,
    PSHR_A, W(2),
    PSHI_W, W(1),
    GETPROG,
    PSHR_B, W(2),
    PSHR_B, W(-6),
    CMPEQ_B,
    PSHR_B, W(-5),
    CVTX_B,
    XOR_B,
    BRA_T, W(13),               // to found
    PSHR_A, W(0),
    INCI_W,
    BRA, W(-47),                // to loop
    // none:
    PSHI_W, W(0xFFFF),
    POPR_W, W(0),
    // found:
    PSHR_W, W(0),
    POPR_W, W(-14),
    RET_B, 8,
};

// $Right(text, count) As String: the last count characters.
// text at bp-8, count at bp-6, result descriptor at bp-12
constexpr uint8_t RightCode[] = {
    PSHR_W, W(-8),
    PSHR_W, W(-8),
    SCALL, SC_STRLEN,
    DUP_W,
    PSHR_W, W(-6),
    CMPGT_W,
    BRA_T, W(7),                // to cut
    DROP_W,
    PSHI_W, W(1),
    BRA, W(5),                  // to mid
    // cut:
    PSHR_W, W(-6),
    SUB_W,
    INC_W,
    // mid:
    PSHR_W, W(-6),
    SCALL, SC_STRMID,
    POPR_S, W(-12),
    RET_B, 4,
};

// $StrIdx(address, count, value) As UnsignedInteger: how many of count bytes come
// before the first that equals value (count when none): the length of a text that ends
// in value. address at bp-9, count at bp-7, value at bp-5, result at bp-11; local:
// offset at 0.
constexpr uint8_t StrIdxCode[] = {
    ADDSP_B, 2,
    PSHI_W, W(0),
    POPR_W, W(0),
    // loop:
    PSHR_W, W(0),
    PSHR_W, W(-7),
    CMPLT_W,
    BRA_F, W(22),               // to done
    PSHR_W, W(-9),
    PSHR_W, W(0),
    ADD_W,
    PSHIS_B,
    PSHR_B, W(-5),
    CMPEQ_B,
    BRA_T, W(7),                // to done
    PSHR_A, W(0),
    INCI_W,
    BRA, W(-32),                // to loop
    // done:
    PSHR_W, W(0),
    POPR_W, W(-11),
    RET_B, 5,
};

// $StrNew(ch, count) As String: count copies of ch, made as a run descriptor.
// ch at bp-6, count at bp-5, result descriptor at bp-10
constexpr uint8_t StrNewCode[] = {
    PSHR_B, W(-5),
    PSHI_B, StrRunType,
    PSHR_B, W(-6),
    PSHI_B, 0,
    STK_STR,
    POPR_S, W(-10),
    RET_B, 2,
};

// $StrReplace(text, find, replacement, start, count, ignoreCase) As String: the text
// with up to count occurrences of find, from the position start on, replaced. text at
// bp-15, find at bp-13, replacement at bp-11, start at bp-9, count at bp-7, ignoreCase
// at bp-5, result descriptor at bp-19; local: search position at 0.
constexpr uint8_t StrReplaceCode[] = {
    ADDSP_B, 2,
    PSHR_W, W(-15),
    POPR_S, W(-19),
    PSHR_W, W(-13),
    SCALL, SC_STRLEN,
    CVTX_W,
    BRA_F, W(117),              // to done
    PSHR_W, W(-9),
    POPR_W, W(0),
    // The search starts at 1 at least: StrFind from 0 finds nothing.
    PSHR_W, W(0),
    CVTX_W,
    BRA_T, W(6),                // to loop
    PSHI_W, W(1),
    POPR_W, W(0),
    // loop:
    PSHR_W, W(-7),
    CVTX_W,
    BRA_F, W(91),               // to done
    PSHR_W, W(0),
    PSHI_W, W(255),
    CMPGT_W,
    BRA_T, W(81),               // to done
    PSHR_A, W(-19),
    PSHR_W, W(-13),
    PSHR_B, W(0),
    PSHR_B, W(-5),
    SCALL, SC_STRSTR,
    DUP_B,
    BRA_F, W(62),               // to none
    CVTW_B,
    POPR_W, W(0),
    PSHR_A, W(-19),
    PSHI_W, W(1),
    PSHR_W, W(0),
    DEC_W,
    SCALL, SC_STRMID,
    PSHR_W, W(-11),
    SCALL, SC_STRCAT,
    PSHR_A, W(-19),
    PSHR_W, W(0),
    PSHR_W, W(-13),
    SCALL, SC_STRLEN,
    ADD_W,
    PSHI_W, W(255),
    SCALL, SC_STRMID,
    SCALL, SC_STRCAT,
    POPR_S, W(-19),
    PSHR_W, W(0),
    PSHR_W, W(-11),
    SCALL, SC_STRLEN,
    ADD_W,
    POPR_W, W(0),
    PSHR_A, W(-7),
    DECI_W,
    BRA, W(-97),                // to loop
    // none:
    DROP_B,
    // done:
    RET_B, 11,
};

// $StrToVal(text, ok) As UnsignedLong: the number a text starts with: blanks, a sign,
// a base prefix (&H, &O, &B or &X, 0x), digits of that base. ok, when not 0, is the
// address of a Boolean that tells whether a digit was read. text at bp-8, ok at bp-6,
// result at bp-12; locals: value 0, position 4, base 8, negative 9, digit seen 10,
// character 11.
constexpr uint8_t StrToValCode[] = {
    ADDSP_B, 12,
    PSHI_W, W(1),
    POPR_W, W(4),
    PSHI_B, 10,
    POPR_B, W(8),
    // blank:
    PSHR_W, W(-8),
    PSHR_W, W(4),
    SCALL, SC_STRASC,
    POPR_B, W(11),
    PSHR_B, W(11),
    PSHI_B, 32,
    CMPEQ_B,
    PSHR_B, W(11),
    PSHI_B, 9,
    CMPEQ_B,
    OR_B,
    BRA_F, W(7),                // to sign
    PSHR_A, W(4),
    INCI_W,
    BRA, W(-34),                // to blank
    // sign:
    PSHR_B, W(11),
    PSHI_B, 45,
    CMPEQ_B,
    BRA_F, W(8),                // to plus
    PSHI_B, 255,
    POPR_B, W(9),
    BRA, W(9),                  // to signed
    // plus:
    PSHR_B, W(11),
    PSHI_B, 43,
    CMPEQ_B,
    BRA_F, W(15),               // to radix
    // signed:
    PSHR_A, W(4),
    INCI_W,
    PSHR_W, W(-8),
    PSHR_W, W(4),
    SCALL, SC_STRASC,
    POPR_B, W(11),
    // radix:
    PSHR_B, W(11),
    PSHI_B, 38,
    CMPEQ_B,
    BRA_F, W(75),               // to zero
    PSHR_W, W(-8),
    PSHR_W, W(4),
    INC_W,
    SCALL, SC_STRASC,
    PSHI_B, 0xDF,
    AND_B,
    POPR_B, W(11),
    PSHR_B, W(11),
    PSHI_B, 72,
    CMPEQ_B,
    BRA_F, W(5),                // to octal
    PSHI_B, 16,
    BRA, W(32),                 // to base
    // octal:
    PSHR_B, W(11),
    PSHI_B, 79,
    CMPEQ_B,
    BRA_F, W(5),                // to binary
    PSHI_B, 8,
    BRA, W(18),                 // to base
    // binary:
    PSHR_B, W(11),
    PSHI_B, 66,
    CMPEQ_B,
    PSHR_B, W(11),
    PSHI_B, 88,
    CMPEQ_B,
    OR_B,
    BRA_F, W(48),               // to digits
    PSHI_B, 2,
    // base:
    POPR_B, W(8),
    PSHR_A, W(4),
    INCI_W,
    PSHR_A, W(4),
    INCI_W,
    BRA, W(32),                 // to digits
    // zero:
    PSHR_B, W(11),
    PSHI_B, 48,
    CMPEQ_B,
    BRA_F, W(23),               // to digits
    PSHR_W, W(-8),
    PSHR_W, W(4),
    INC_W,
    SCALL, SC_STRASC,
    PSHI_B, 0xDF,
    AND_B,
    PSHI_B, 88,
    CMPEQ_B,
    BRA_F, W(5),                // to digits
    PSHI_B, 16,
    BRA, W(-46),                // to base
    // digits:
    PSHR_W, W(-8),
    PSHR_W, W(4),
    SCALL, SC_STRASC,
    POPR_B, W(11),
    PSHR_B, W(11),
    PSHI_B, 48,
    SUB_B,
    DUP_B,
    PSHI_B, 10,
    CMPLT_B,
    BRA_T, W(20),               // to have
    DROP_B,
    PSHR_B, W(11),
    PSHI_B, 0xDF,
    AND_B,
    PSHI_B, 55,
    SUB_B,
    DUP_B,
    PSHI_B, 10,
    CMPLT_B,
    BRA_F, W(3),                // to have
    DROP_B,
    PSHI_B, 99,
    // have:
    DUP_B,
    PSHR_B, W(8),
    CMPLT_B,
    BRA_F, W(25),               // to end
    CVTD_B,
    PSHR_D, W(0),
    PSHR_B, W(8),
    CVTD_B,
    MUL_D,
    ADD_D,
    POPR_D, W(0),
    PSHI_B, 255,
    POPR_B, W(10),
    PSHR_A, W(4),
    INCI_W,
    BRA, W(-77),                // to digits
    // end:
    DROP_B,
    PSHR_B, W(9),
    BRA_F, W(7),                // to result
    PSHR_D, W(0),
    NEG_L,
    POPR_D, W(0),
    // result:
    PSHR_D, W(0),
    POPR_D, W(-12),
    PSHR_W, W(-6),
    CVTX_W,
    BRA_F, W(7),                // to out
    PSHR_B, W(10),
    PSHR_W, W(-6),
    POPIS_B,
    // out:
    RET_B, 4,
};

// The routines of PBasic commands take a stamp pin, numbered from 0 as PBasic numbers
// them: MAP_PIN gives its module pin, and PORT_BIT that pin's port pin.

// $PinOutput(pin): the pin's direction made an output. pin at bp-5; local: the
// direction register's address at 0.
constexpr uint8_t PinOutputCode[] = {
    PSHR_B, W(-5),              // the stamp pin's port pin
    SCALL, SC_MAP_PIN,
    SCALL, SC_PORT_BIT,
    POPR_B, W(-5),
    ADDSP_B, 2,
    PSHR_B, W(-5),
    PSHI_B, 3,
    SHR_B,
    PSHI_B, 15,
    AND_B,
    CVTW_B,
    DUP_W,
    DUP_W,
    ADD_W,
    ADD_W,
    PSHI_W, W(0x21),
    ADD_W,
    POPR_W, W(0),
    PSHR_W, W(0),
    PSHIS_B,
    PSHI_B, 1,
    PSHR_B, W(-5),
    PSHI_B, 7,
    AND_B,
    SHL_B,
    OR_B,
    PSHR_W, W(0),
    POPIS_B,
    RET_B, 1,
};

// $PinReverse(pin): the pin's direction turned round (an output becomes an input and the other way). pin at bp-5; local: the
// direction register's address at 0.
constexpr uint8_t PinReverseCode[] = {
    PSHR_B, W(-5),              // the stamp pin's port pin
    SCALL, SC_MAP_PIN,
    SCALL, SC_PORT_BIT,
    POPR_B, W(-5),
    ADDSP_B, 2,
    PSHR_B, W(-5),
    PSHI_B, 3,
    SHR_B,
    PSHI_B, 15,
    AND_B,
    CVTW_B,
    DUP_W,
    DUP_W,
    ADD_W,
    ADD_W,
    PSHI_W, W(0x21),
    ADD_W,
    POPR_W, W(0),
    PSHR_W, W(0),
    PSHIS_B,
    PSHI_B, 1,
    PSHR_B, W(-5),
    PSHI_B, 7,
    AND_B,
    SHL_B,
    XOR_B,
    PSHR_W, W(0),
    POPIS_B,
    RET_B, 1,
};

// $PinToggle(pin): the pin made an output and its output level inverted. pin at
// bp-5; locals: the direction register's address at 0 (the output register follows it),
// the pin's bit at 2.
constexpr uint8_t PinToggleCode[] = {
    PSHR_B, W(-5),              // the stamp pin's port pin
    SCALL, SC_MAP_PIN,
    SCALL, SC_PORT_BIT,
    POPR_B, W(-5),
    ADDSP_B, 3,
    PSHR_B, W(-5),
    PSHI_B, 3,
    SHR_B,
    PSHI_B, 15,
    AND_B,
    CVTW_B,
    DUP_W,
    DUP_W,
    ADD_W,
    ADD_W,
    PSHI_W, W(0x21),
    ADD_W,
    POPR_W, W(0),
    PSHI_B, 1,
    PSHR_B, W(-5),
    PSHI_B, 7,
    AND_B,
    SHL_B,
    POPR_B, W(2),
    PSHR_W, W(0),
    PSHIS_B,
    PSHR_B, W(2),
    OR_B,
    PSHR_W, W(0),
    POPIS_B,
    PSHR_W, W(0),
    INC_W,
    PSHIS_B,
    PSHR_B, W(2),
    XOR_B,
    PSHR_W, W(0),
    INC_W,
    POPIS_B,
    RET_B, 1,
};

// $PBCount(pin, duration) As UnsignedInteger: the cycles (two transitions each) on the
// pin in the duration in milliseconds, which the count takes in its sampling units
// (409600 a second). pin at bp-7, duration at bp-6, result at bp-9.
constexpr uint8_t PBCountCode[] = {
    PSHR_B, W(-7),
    SCALL, SC_MAP_PIN,
    PSHR_W, W(-6),
    CVTD_W,
    PSHI_D, D(4096),
    MUL_D,
    PSHI_D, D(10),
    DIV_D,
    SCALL, SC_CNT_TRNS,
    PSHI_B, 1,
    SHR_D,
    CVTW_D,
    POPR_W, W(-9),
    RET_B, 3,
};

// $PBPulseOut(pin, seconds): a pulse of the inverted level for the time, in units of the
// pulse timer (921600 a second). pin at bp-9, seconds (Single) at bp-8.
constexpr uint8_t PBPulseOutCode[] = {
    PSHR_B, W(-9),              // the stamp pin's module pin
    SCALL, SC_MAP_PIN,
    POPR_B, W(-9),
    PSHR_B, W(-9),
    PSHR_D, W(-8),
    PSHI_D, D(0x49610000),
    MUL_F,
    SCALL, SC_CUINT_F,
    PSHR_B, W(-9),
    GETPIN,
    NEG_X,
    SCALL, SC_PULSE_OUT,
    RET_B, 5,
};

// $PBPWM(pin, duty, duration): the pin driven at the level the duty averages to (high
// from 128 of 255) for the duration in milliseconds, then left an input. pin at bp-7,
// duty at bp-6, duration at bp-5.
constexpr uint8_t PBPWMCode[] = {
    PSHR_B, W(-7),              // the stamp pin's module pin
    SCALL, SC_MAP_PIN,
    POPR_B, W(-7),
    PSHR_B, W(-7),
    PSHR_B, W(-6),
    PSHI_B, 7,
    SHR_B,
    PUTPIN,
    PSHR_B, W(-5),
    CVTW_B,
    PSHI_W, W(512),             // milliseconds to ticks of the clock (512 a second)
    MUL_WD,
    PSHI_D, D(1000),
    DIV_D,
    CVTW_D,
    SCALL, SC_PAUSE,
    PSHR_B, W(-7),
    PSHI_B, 2,
    PUTPIN,
    RET_B, 3,
};

// $PBDTMF(pin, on, off, tones): each tone of the text (0 to 15: the keys 0 to 9, *, #,
// A to D as the telephone keypad numbers them) sounded for the on time as its two
// frequencies, then silence for the off time (both in milliseconds). pin at bp-11, on at bp-10, off at bp-8,
// tones (a String reference) at bp-6; locals: position at 0, table entry at 2.
constexpr uint8_t PBDTMFCode[] = {
    PSHR_B, W(-11),             // the stamp pin's module pin
    SCALL, SC_MAP_PIN,
    POPR_B, W(-11),
    ADDSP_B, 4,
    PSHI_W, W(1),
    POPR_W, W(0),
    // loop:
    PSHR_W, W(0),
    PSHR_W, W(-6),
    SCALL, SC_STRLEN,
    CMPLE_W,
    BRA_F, W(69),               // to done
    PSHR_W, W(-6),
    PSHR_W, W(0),
    SCALL, SC_STRASC,
    PSHI_B, 15,
    AND_B,
    CVTW_B,
    PSHI_B, 2,
    SHL_W,
    PSHI_W, W(99),              // the table
    ADD_W,
    POPR_W, W(2),
    PSHR_B, W(-11),
    PSHR_W, W(2),
    PSHI_B, 2,
    SCALL, SC_PROG_READ,
    PSHR_W, W(2),
    INC_W,
    INC_W,
    PSHI_B, 2,
    SCALL, SC_PROG_READ,
    PSHR_W, W(-10),
    SCALL, SC_FREQOUT,
    PSHR_W, W(-8),
    PSHI_W, W(512),             // milliseconds to ticks of the clock (512 a second)
    MUL_WD,
    PSHI_D, D(1000),
    DIV_D,
    CVTW_D,
    SCALL, SC_PAUSE,
    PSHR_A, W(0),
    INCI_W,
    BRA, W(-81),                // to loop
    // done:
    RET_B, 7,
    // table:
    0xAD, 0x03, 0x38, 0x05,
    0xB9, 0x02, 0xB9, 0x04,
    0xB9, 0x02, 0x38, 0x05,
    0xB9, 0x02, 0xC5, 0x05,
    0x02, 0x03, 0xB9, 0x04,
    0x02, 0x03, 0x38, 0x05,
    0x02, 0x03, 0xC5, 0x05,
    0x54, 0x03, 0xB9, 0x04,
    0x54, 0x03, 0x38, 0x05,
    0x54, 0x03, 0xC5, 0x05,
    0xAD, 0x03, 0xB9, 0x04,
    0xAD, 0x03, 0xC5, 0x05,
    0xB9, 0x02, 0x61, 0x06,
    0x02, 0x03, 0x61, 0x06,
    0x54, 0x03, 0x61, 0x06,
    0xAD, 0x03, 0x61, 0x06,
};

// $ClosePWM(channel) As Boolean: the channel's output of timer 1 disconnected; the timer
// stopped when neither channel is left. channel at bp-5, result at bp-6.
constexpr uint8_t ClosePWMCode[] = {
    PSHI_B, 0,
    POPR_B, W(-6),
    PSHR_B, W(-5),
    DEC_B,
    PSHI_B, 2,
    CMPLT_B,
    BRA_F, W(34),               // to done
    PSHA_B, W(0x80),
    PSHI_B, 0xC0,
    PSHR_B, W(-5),
    DEC_B,
    DUP_B,
    ADD_B,
    SHR_B,
    COM_B,
    AND_B,
    DUP_B,
    POPA_B, W(0x80),
    PSHI_B, 0xF0,
    AND_B,
    BRA_T, W(5),                // to open
    PSHI_B, 0,
    POPA_B, W(0x81),
    // open:
    PSHI_B, 255,
    POPR_B, W(-6),
    // done:
    RET_B, 1,
};

// $ClosePWM8(channel) As Boolean: the channel's output of its timer disconnected; the
// timer stopped when its other channel is off too. The table is that of $OpenPWM8.
// channel at bp-5, result at bp-6; locals: table entry at 0, register address at 2.
constexpr uint8_t ClosePWM8Code[] = {
    ADDSP_B, 4,
    PSHI_B, 0,
    POPR_B, W(-6),
    PSHR_B, W(-5),
    DEC_B,
    PSHI_B, 4,
    CMPLT_B,
    BRA_F, W(76),               // to done
    PSHR_B, W(-5),
    DEC_B,
    PSHI_B, 7,
    MUL_B,
    CVTW_B,
    PSHI_W, W(95),
    ADD_W,
    POPR_W, W(0),
    PSHR_W, W(0),
    PSHI_B, 1,
    SCALL, SC_PROG_READ,
    CVTW_B,
    POPR_W, W(2),
    PSHR_W, W(2),
    PSHIS_B,
    PSHR_W, W(0),
    PSHI_W, W(5),
    ADD_W,
    PSHI_B, 1,
    SCALL, SC_PROG_READ,
    DUP_B,
    PSHI_B, 1,
    SHR_B,
    OR_B,
    COM_B,
    AND_B,
    DUP_B,
    PSHR_W, W(2),
    POPIS_B,
    PSHI_B, 0xF0,
    AND_B,
    BRA_T, W(12),               // to open
    PSHI_B, 0,
    PSHR_W, W(0),
    INC_W,
    PSHI_B, 1,
    SCALL, SC_PROG_READ,
    CVTW_B,
    POPIS_B,
    // open:
    PSHI_B, 255,
    POPR_B, W(-6),
    // done:
    RET_B, 1,
    // table:
    0x44, 0x45, 0x47, 0x24, 0x08, 0x80, 3,
    0x44, 0x45, 0x48, 0x24, 0x10, 0x20, 3,
    0xB0, 0xB1, 0xB3, 0x2A, 0x80, 0x80, 4,
    0xB0, 0xB1, 0xB4, 0x2A, 0x40, 0x20, 4,
};

// $OpenPWM(channel, frequency, mode) As Boolean: 16-bit PWM on channel 1 (OC1A, pin D5)
// or 2 (OC1B, pin D4) of timer 1 at the frequency, counted from the 14.7456 MHz clock
// with the smallest prescaler that fits; False for another channel or a frequency out of
// reach. The outputs are not inverted (the mode byte is not used). channel at bp-10,
// frequency (Single) at bp-9, mode at bp-5, result at bp-11; locals: counts at 0,
// clock select at 4.
constexpr uint8_t OpenPWMCode[] = {
    ADDSP_B, 5,
    PSHI_B, 0,
    POPR_B, W(-11),
    PSHR_B, W(-10),
    DEC_B,
    PSHI_B, 2,
    CMPLT_B,
    BRA_F, W(142),              // to done
    PSHI_D, D(0x4B610000),
    PSHR_D, W(-9),
    DIV_F,
    POPR_D, W(0),
    PSHI_B, 1,
    POPR_B, W(4),
    // scale:
    PSHR_D, W(0),
    PSHI_D, D(0x477FFF00),
    CMPLE_F,
    BRA_T, W(45),               // to fits
    PSHR_B, W(4),
    PSHI_B, 5,
    CMPLT_B,
    BRA_F, W(104),              // to done
    PSHR_D, W(0),
    PSHR_B, W(4),
    PSHI_B, 3,
    CMPLT_B,
    BRA_F, W(8),                // to quarter
    PSHI_D, D(0x3E000000),
    BRA, W(5),                  // to divide
    // quarter:
    PSHI_D, D(0x3E800000),
    // divide:
    MUL_F,
    POPR_D, W(0),
    PSHR_A, W(4),
    INCI_B,
    BRA, W(-57),                // to scale
    // fits:
    PSHR_D, W(0),
    PSHI_D, D(0x40000000),
    CMPLT_F,
    BRA_T, W(56),               // to done
    PSHR_D, W(0),
    SCALL, SC_CUINT_F,
    DEC_W,
    POPA_W, W(0x86),
    PSHA_B, W(0x80),
    PSHI_B, 0x80,
    PSHR_B, W(-10),
    DEC_B,
    DUP_B,
    ADD_B,
    SHR_B,
    OR_B,
    PSHI_B, 2,
    OR_B,
    POPA_B, W(0x80),
    PSHI_B, 0x18,
    PSHR_B, W(4),
    OR_B,
    POPA_B, W(0x81),
    PSHA_B, W(0x2A),
    PSHI_B, 0x20,
    PSHR_B, W(-10),
    DEC_B,
    SHR_B,
    OR_B,
    POPA_B, W(0x2A),
    PSHI_B, 255,
    POPR_B, W(-11),
    // done:
    RET_B, 6,
};

// $OpenPWM8(channel, frequency, mode) As Boolean: 8-bit fast PWM on channel 1 (OC0A, pin
// B3), 2 (OC0B, B4), 3 (OC2A, D7) or 4 (OC2B, D6), the prescaler (1, 8 or 64) chosen for
// the frequency nearest below 14.7456 MHz / 256 / prescaler. The table at the end holds,
// per channel, the addresses of the timer's control registers A and B, of the compare
// register and of the pin's direction register, the pin's bit, the channel's output bit
// and the clock select of the prescaler 64. channel at bp-10, frequency at bp-9, mode
// at bp-5 (not used), result at bp-11; locals: table entry at 0, clock select at 2,
// register address at 3.
constexpr uint8_t OpenPWM8Code[] = {
    ADDSP_B, 5,
    PSHI_B, 0,
    POPR_B, W(-11),
    PSHR_B, W(-10),
    DEC_B,
    PSHI_B, 4,
    CMPLT_B,
    BRA_F, W(155),              // to done
    PSHR_B, W(-10),
    DEC_B,
    PSHI_B, 7,
    MUL_B,
    CVTW_B,
    PSHI_W, W(174),
    ADD_W,
    POPR_W, W(0),
    PSHI_D, D(0x47610000),
    PSHR_D, W(-9),
    DIV_F,
    DUP_D,
    PSHI_D, D(0x40900000),
    CMPLT_F,
    BRA_F, W(6),                // to not1
    DROP_D,
    PSHI_B, 1,
    BRA, W(25),                 // to select
    // not1:
    PSHI_D, D(0x42100000),
    CMPLT_F,
    BRA_F, W(5),                // to not8
    PSHI_B, 2,
    BRA, W(11),                 // to select
    // not8:
    PSHR_W, W(0),
    PSHI_W, W(6),
    ADD_W,
    PSHI_B, 1,
    SCALL, SC_PROG_READ,
    // select:
    POPR_B, W(2),
    PSHR_W, W(0),
    PSHI_B, 1,
    SCALL, SC_PROG_READ,
    CVTW_B,
    POPR_W, W(3),
    PSHR_W, W(3),
    PSHIS_B,
    PSHR_W, W(0),
    PSHI_W, W(5),
    ADD_W,
    PSHI_B, 1,
    SCALL, SC_PROG_READ,
    OR_B,
    PSHI_B, 3,
    OR_B,
    PSHR_W, W(3),
    POPIS_B,
    PSHR_B, W(2),
    PSHR_W, W(0),
    INC_W,
    PSHI_B, 1,
    SCALL, SC_PROG_READ,
    CVTW_B,
    POPIS_B,
    PSHR_W, W(0),
    PSHI_W, W(3),
    ADD_W,
    PSHI_B, 1,
    SCALL, SC_PROG_READ,
    CVTW_B,
    POPR_W, W(3),
    PSHR_W, W(3),
    PSHIS_B,
    PSHR_W, W(0),
    PSHI_W, W(4),
    ADD_W,
    PSHI_B, 1,
    SCALL, SC_PROG_READ,
    OR_B,
    PSHR_W, W(3),
    POPIS_B,
    PSHI_B, 255,
    POPR_B, W(-11),
    // done:
    RET_B, 6,
    // table:
    0x44, 0x45, 0x47, 0x24, 0x08, 0x80, 3,
    0x44, 0x45, 0x48, 0x24, 0x10, 0x20, 3,
    0xB0, 0xB1, 0xB3, 0x2A, 0x80, 0x80, 4,
    0xB0, 0xB1, 0xB4, 0x2A, 0x40, 0x20, 4,
};

// $PWM(channel, duty) As Boolean: the duty (hundredths of a percent, up to 10000) of a
// channel of $OpenPWM: its compare register set to that part of the period. channel at
// bp-7, duty at bp-6, result at bp-8.
constexpr uint8_t PWMCode[] = {
    PSHI_B, 0,
    POPR_B, W(-8),
    PSHR_B, W(-7),
    DEC_B,
    PSHI_B, 2,
    CMPLT_B,
    BRA_F, W(49),               // to done
    PSHR_W, W(-6),
    PSHI_W, W(10000),
    CMPGT_W,
    BRA_T, W(39),               // to done
    PSHA_W, W(0x86),
    CVTD_W,
    INC_D,
    PSHR_W, W(-6),
    CVTD_W,
    MUL_D,
    PSHI_D, D(10000),
    DIV_D,
    PSHA_W, W(0x86),
    CVTD_W,
    MIN_D,
    CVTW_D,
    PSHI_W, W(0x88),
    PSHR_B, W(-7),
    DEC_B,
    CVTW_B,
    DUP_W,
    ADD_W,
    ADD_W,
    POPIS_W,
    PSHI_B, 255,
    POPR_B, W(-8),
    // done:
    RET_B, 3,
};

// $PWM8(channel, duty) As Boolean: the duty (hundredths of a percent, up to 10000) of a
// channel of $OpenPWM8: its compare register set to that part of 255. The table is that
// of $OpenPWM8. channel at bp-7, duty at bp-6, result at bp-8; local: table entry at 0.
constexpr uint8_t PWM8Code[] = {
    ADDSP_B, 2,
    PSHI_B, 0,
    POPR_B, W(-8),
    PSHR_B, W(-7),
    DEC_B,
    PSHI_B, 4,
    CMPLT_B,
    BRA_F, W(57),               // to done
    PSHR_W, W(-6),
    PSHI_W, W(10000),
    CMPGT_W,
    BRA_T, W(47),               // to done
    PSHR_B, W(-7),
    DEC_B,
    PSHI_B, 7,
    MUL_B,
    CVTW_B,
    PSHI_W, W(76),
    ADD_W,
    POPR_W, W(0),
    PSHR_W, W(-6),
    PSHI_W, W(255),
    MUL_WD,
    PSHI_D, D(10000),
    DIV_D,
    CVTB_D,
    PSHR_W, W(0),
    PSHI_W, W(2),
    ADD_W,
    PSHI_B, 1,
    SCALL, SC_PROG_READ,
    CVTW_B,
    POPIS_B,
    PSHI_B, 255,
    POPR_B, W(-8),
    // done:
    RET_B, 3,
    // table:
    0x44, 0x45, 0x47, 0x24, 0x08, 0x80, 3,
    0x44, 0x45, 0x48, 0x24, 0x10, 0x20, 3,
    0xB0, 0xB1, 0xB3, 0x2A, 0x80, 0x80, 4,
    0xB0, 0xB1, 0xB4, 0x2A, 0x40, 0x20, 4,
};

#undef W
#undef D

constexpr int32_t Sub = DtypeSub;

} // namespace

#define ROW(name, code, fixups, stack, params, type, version, ordinal) \
    {name, code, fixups, sizeof code, stack, params, type, version, ordinal}

const SysFuncRow SysFuncTable[] = {
    ROW("$BlockCompare", BlockCompareCode, "", 3, 6, DtypeBool, "1.1.2", 0),
    ROW("$ClosePWM", ClosePWMCode, "", 4, 1, DtypeBool, "1.1.2", 6),
    ROW("$ClosePWM8", ClosePWM8Code, "26", 9, 1, DtypeBool, "2.4.0", 14),
    ROW("$CRC16", CRC16Code, "", 9, 9, DtypeUInt, "1.1.2", 1),
    ROW("$CRC32", CRC32Code, "", 17, 13, DtypeULong, "1.1.2", 2),
    ROW("$CStrBin", CStrBinCode, "", 10, 5, Sub, "1.1.2", 19),
    ROW("$CStrDec", CStrDecCode, "", 4, 5, Sub, "1.1.2", 20),
    ROW("$CStrDigits", CStrDigitsCode, "", 6, 3, Sub, "1.1.2", 21),
    ROW("$CStrHex", CStrHexCode, "", 9, 5, Sub, "1.1.2", 3),
    ROW("$CStrHex2", CStrHex2Code, "", 10, 5, Sub, "1.1.2", 22),
    ROW("$CStrPrefix", CStrPrefixCode, "", 4, 3, Sub, "1.1.2", 23),
    ROW("$MemIdx", MemIdxCode, "", 6, 6, DtypeUInt, "1.1.2", 17),
    ROW("$objectIterator", ObjectIteratorCode, "", 10, 8, Sub, "2.3.1", 32),
    ROW("$OpenPWM", OpenPWMCode, "", 13, 6, DtypeBool, "1.1.2", 4),
    ROW("$OpenPWM8", OpenPWM8Code, "26", 17, 6, DtypeBool, "2.4.0", 12),
    ROW("$PBCount", PBCountCode, "", 9, 3, DtypeUInt, "1.1.2", 24),
    ROW("$PBDTMF", PBDTMFCode, "44", 12, 7, Sub, "1.1.2", 25),
    ROW("$PBPulseOut", PBPulseOutCode, "", 9, 5, Sub, "1.1.2", 27),
    ROW("$PBPWM", PBPWMCode, "", 8, 3, Sub, "1.1.2", 26),
    ROW("$PinOutput", PinOutputCode, "", 8, 1, Sub, "1.1.2", 28),
    ROW("$PinReverse", PinReverseCode, "", 8, 1, Sub, "1.1.2", 29),
    ROW("$PinToggle", PinToggleCode, "", 9, 1, Sub, "1.1.2", 30),
    ROW("$PortAddr", PortAddrCode, "", 6, 2, DtypeUInt, "1.5.2", 16),
    ROW("$PortMask", PortMaskCode, "16", 4, 1, DtypeByte, "1.5.2", 15),
    ROW("$ProgMemIdx", ProgMemIdxCode, "", 11, 8, DtypeUInt, "1.1.2", 18),
    ROW("$PWM", PWMCode, "", 8, 3, DtypeBool, "1.1.2", 5),
    ROW("$PWM8", PWM8Code, "36", 10, 3, DtypeBool, "2.4.0", 13),
    ROW("$Right", RightCode, "", 8, 4, DtypeStr, "1.1.2", 7),
    ROW("$StrIdx", StrIdxCode, "", 6, 5, DtypeUInt, "1.1.2", 8),
    ROW("$StrNew", StrNewCode, "", 4, 2, DtypeStr, "1.1.2", 9),
    ROW("$StrReplace", StrReplaceCode, "", 10, 11, DtypeStr, "1.1.7", 10),
    ROW("$StrToVal", StrToValCode, "", 24, 4, DtypeULong, "1.1.7", 11),
    ROW("$vtblPtrInit", VtblPtrInitCode, "", 4, 8, Sub, "1.1.2", 31),
    {"", nullptr, "", 0, 0, 0, 0, "", 0},
};
