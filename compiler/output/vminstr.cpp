// Instruction and system-call tables of the TQVM, and instruction decoding.
#include "compiler/output/vminstr.h"

#include <array>

// How the stack effects below read the VM's values, decided once for the code
// generators, the stack-use walk, the code checker and the test interpreter:
// - A String value on the stack is one word: the address of a String descriptor (a
//   variable's, a String temporary's, or one the VM made for a literal, a concatenation
//   or a conversion), or 0xE000, the empty string. Every String value effect counts 2.
// - A String descriptor is 4 bytes: length, type (0xE0 allocated, 0xE1 temporary, 0xE2
//   characters in program memory, 0xE4 characters in RAM at the data word, lent, 0xE5 the
//   low byte of the data word repeated), then the
//   data word; fixed (type 0xFF) and bounded strings keep their characters in place
//   after length and type. A descriptor stands on the stack only where a sequence
//   reserves it (a String function's result: the long 0xE000) or reads it (PROG_READ of
//   4 bytes, PSHIS_S, a PSHI_D constant written length, 0xE2, address); STK_STR makes it
//   a String value. So a program-memory String constant is PSHI_D and STK_STR, and
//   MakeString pushes the word 0xE4FF, then its data address, then STK_STR, before STRMID.
// - DUP_S and DROP_S move one String value (2); PBasic DTMFOUT finds its descriptor
//   with PSHS_A -11 after its String value.
// - Stores take the address (and an index) from the top and the value below it: POPIS_*,
//   POPIS_T, POPIS_S, PUTBIT, PUTNIB, PERS_WRITE, PROG_WRITE, as every sequence pushes them.
// - The counts pushed before INIT_AN_STRN, INITR_AN_STRN, FREE_STRN, FREER_STRN (a word)
//   and INIT_BX_FSTR, INITR_BX_FSTR (the length byte) are taken off by them.
// - SEL n takes the Boolean and two values of n bytes (a String value for n = 0) and
//   leaves one: the walk counts -(n + 1), -3 for Strings (vmstack.cpp).
// - GETPROG and PUTPROG take a 4-byte program-memory address (as the block copies push
//   it); PBasic READ and WRITE widen their location with CVTD_W and step it with DUP_D
//   and INC_D. PROG_READ, PROG_WRITE, PROG_RDSTR, PROG_WRSTR and PSHIS_S take 2 bytes.
// - PSHA_S names the code address of the length byte of a counted string.
// - A call pushes the return address, then the caller's frame base; a return first drops
//   the frame's locals (the stack goes back to the frame base).
// The system calls whose effects follow from these rules are marked below.
// Every opcode of the VM: opcode, mnemonic, operand bytes, operand flags, stack effect.
const VmOp VmOpTable[] = {
    {0x00, "NOP", 0, 0x0000, 0},
    {0x01, "BRA", 2, 0x0080, 0},
    {0x02, "JMP", 2, 0x0040, 0},
    {0x03, "BRA_T", 2, 0x0080, -1},
    {0x04, "BRA_F", 2, 0x0080, -1},
    {0x05, "CALL", 2, 0x2000, 0},
    {0x06, "RET", 0, 0x0000, 0},
    {0x07, "RET_B", 1, 0x0008, 0},
    {0x08, "RET_W", 2, 0x0008, 0},
    {0x09, "PSHI_S", 0, 0x0001, 2},
    {0x0A, "PSHA_S", 2, 0x0008, 2},
    {0x0B, "PSHS_A", 2, 0x0020, 2},
    {0x0C, "ADDBP", 0, 0x0000, 0},
    {0x0D, "PSHR_A", 2, 0x0010, 2},
    {0x0E, "ADDSP_B", 1, 0x0002, 0},
    {0x0F, "ADDSP_W", 2, 0x0004, 0},
    {0x10, "LODSP", 2, 0x0008, 0},
    {0x11, "JMPS", 0, 0x0000, -2},
    {0x12, "DROP_B", 0, 0x0000, -1},
    {0x13, "DROP_W", 0, 0x0000, -2},
    {0x14, "DROP_D", 0, 0x0000, -4},
    {0x15, "DROP_S", 0, 0x0000, -2},  // one String value
    {0x16, "DUP_B", 0, 0x0000, 1},
    {0x17, "DUP_W", 0, 0x0000, 2},
    {0x18, "DUP_D", 0, 0x0000, 4},
    {0x19, "DUP_S", 0, 0x0000, 2},
    {0x1A, "PSHI_B", 1, 0x0008, 1},
    {0x1B, "PSHI_W", 2, 0x0008, 2},
    {0x1C, "PSHI_D", 4, 0x0008, 4},
    {0x1D, "PSHA_B", 2, 0x0008, 1},
    {0x1E, "PSHA_W", 2, 0x0008, 2},
    {0x1F, "PSHA_D", 2, 0x0008, 4},
    {0x20, "POPA_B", 2, 0x0008, -1},
    {0x21, "POPA_W", 2, 0x0008, -2},
    {0x22, "POPA_D", 2, 0x0008, -4},
    {0x23, "PSHR_B", 2, 0x0010, 1},
    {0x24, "PSHR_W", 2, 0x0010, 2},
    {0x25, "PSHR_D", 2, 0x0010, 4},
    {0x26, "POPR_B", 2, 0x0010, -1},
    {0x27, "POPR_W", 2, 0x0010, -2},
    {0x28, "POPR_D", 2, 0x0010, -4},
    {0x29, "PSHIS_B", 0, 0x0000, -1},
    {0x2A, "PSHIS_W", 0, 0x0000, 0},
    {0x2B, "PSHIS_D", 0, 0x0000, 2},
    {0x2C, "POPIS_B", 0, 0x0000, -3},
    {0x2D, "POPIS_W", 0, 0x0000, -4},
    {0x2E, "POPIS_D", 0, 0x0000, -6},
    {0x2F, "PSHIR_B", 2, 0x0010, 1},
    {0x30, "PSHIR_W", 2, 0x0010, 2},
    {0x31, "PSHIR_D", 2, 0x0010, 4},
    {0x32, "POPIR_B", 2, 0x0010, -1},
    {0x33, "POPIR_W", 2, 0x0010, -2},
    {0x34, "POPIR_D", 2, 0x0010, -4},
    {0x35, "ADD_B", 0, 0x0000, -1},
    {0x36, "ADD_W", 0, 0x0000, -2},
    {0x37, "ADD_D", 0, 0x0000, -4},
    {0x38, "ADD_F", 0, 0x0000, -4},
    {0x39, "SUB_B", 0, 0x0000, -1},
    {0x3A, "SUB_W", 0, 0x0000, -2},
    {0x3B, "SUB_D", 0, 0x0000, -4},
    {0x3C, "SUB_F", 0, 0x0000, -4},
    {0x3D, "MUL_B", 0, 0x0000, -1},
    {0x3E, "MUL_W", 0, 0x0000, -2},
    {0x3F, "MUL_D", 0, 0x0000, -4},
    {0x40, "MUL_I", 0, 0x0000, -2},
    {0x41, "MUL_L", 0, 0x0000, -4},
    {0x42, "MUL_F", 0, 0x0000, -4},
    {0x43, "DIV_B", 0, 0x0000, -1},
    {0x44, "DIV_W", 0, 0x0000, -2},
    {0x45, "DIV_D", 0, 0x0000, -4},
    {0x46, "DIV_I", 0, 0x0000, -2},
    {0x47, "DIV_L", 0, 0x0000, -4},
    {0x48, "DIV_F", 0, 0x0000, -4},
    {0x49, "MOD_B", 0, 0x0000, -1},
    {0x4A, "MOD_W", 0, 0x0000, -2},
    {0x4B, "MOD_D", 0, 0x0000, -4},
    {0x4C, "MOD_I", 0, 0x0000, -2},
    {0x4D, "MOD_L", 0, 0x0000, -4},
    {0x4E, "MOD_F", 0, 0x0000, -4},
    {0x4F, "MUL_WD", 0, 0x0000, 0},
    {0x50, "TST_B", 1, 0x0008, 0},
    {0x51, "PSHIS_T", 1, 0x0008, -1},
    {0x52, "POPIS_T", 1, 0x0008, -3},
    {0x53, "ABS_I", 0, 0x0000, 0},
    {0x54, "ABS_L", 0, 0x0000, 0},
    {0x55, "ABS_F", 0, 0x0000, 0},
    {0x56, "SIG_I", 0, 0x0000, 0},
    {0x57, "SIG_L", 0, 0x0000, 0},
    {0x58, "SIG_F", 0, 0x0000, 0},
    {0x59, "MIN_B", 0, 0x0000, -1},
    {0x5A, "MIN_W", 0, 0x0000, -2},
    {0x5B, "MIN_D", 0, 0x0000, -4},
    {0x5C, "MIN_I", 0, 0x0000, -2},
    {0x5D, "MIN_L", 0, 0x0000, -4},
    {0x5E, "MIN_F", 0, 0x0000, -4},
    {0x5F, "MAX_B", 0, 0x0000, -1},
    {0x60, "MAX_W", 0, 0x0000, -2},
    {0x61, "MAX_D", 0, 0x0000, -4},
    {0x62, "MAX_I", 0, 0x0000, -2},
    {0x63, "MAX_L", 0, 0x0000, -4},
    {0x64, "MAX_F", 0, 0x0000, -4},
    {0x65, "NEG_X", 0, 0x0000, 0},
    {0x66, "NEG_I", 0, 0x0000, 0},
    {0x67, "NEG_L", 0, 0x0000, 0},
    {0x68, "NEG_F", 0, 0x0000, 0},
    {0x69, "COM_B", 0, 0x0000, 0},
    {0x6A, "COM_W", 0, 0x0000, 0},
    {0x6B, "COM_D", 0, 0x0000, 0},
    {0x6C, "AND_B", 0, 0x0000, -1},
    {0x6D, "AND_W", 0, 0x0000, -2},
    {0x6E, "AND_D", 0, 0x0000, -4},
    {0x6F, "OR_B", 0, 0x0000, -1},
    {0x70, "OR_W", 0, 0x0000, -2},
    {0x71, "OR_D", 0, 0x0000, -4},
    {0x72, "XOR_B", 0, 0x0000, -1},
    {0x73, "XOR_W", 0, 0x0000, -2},
    {0x74, "XOR_D", 0, 0x0000, -4},
    {0x75, "FLR_F", 0, 0x0000, 0},
    {0x76, "CEIL_F", 0, 0x0000, 0},
    {0x77, "FRAC_F", 0, 0x0000, 0},
    {0x78, "FIX_F", 0, 0x0000, 0},
    {0x79, "NEG_B", 0, 0x0000, 0},
    {0x7A, "MASK_T", 0, 0x0000, 0},
    {0x7B, "MASK_N", 0, 0x0000, 0},
    {0x7C, "CVTX_B", 0, 0x0000, 0},
    {0x7D, "CVTX_W", 0, 0x0000, -1},
    {0x7E, "CVTX_D", 0, 0x0000, -3},
    {0x7F, "CVTB_W", 0, 0x0000, -1},
    {0x80, "CVTB_D", 0, 0x0000, -3},
    {0x81, "CVTB_F", 0, 0x0000, -3},
    {0x82, "CVTW_B", 0, 0x0000, 1},
    {0x83, "CVTW_D", 0, 0x0000, -2},
    {0x84, "CVTW_F", 0, 0x0000, -2},
    {0x85, "CVTD_B", 0, 0x0000, 3},
    {0x86, "CVTD_W", 0, 0x0000, 2},
    {0x87, "CVTD_F", 0, 0x0000, 0},
    {0x88, "CVTI_B", 0, 0x0000, 1},
    {0x89, "CVTI_L", 0, 0x0000, -2},
    {0x8A, "CVTI_F", 0, 0x0000, -2},
    {0x8B, "CVTL_B", 0, 0x0000, 3},
    {0x8C, "CVTL_I", 0, 0x0000, 2},
    {0x8D, "CVTL_F", 0, 0x0000, 0},
    {0x8E, "CVTF_B", 0, 0x0000, 3},
    {0x8F, "CVTF_W", 0, 0x0000, 2},
    {0x90, "CVTF_D", 0, 0x0000, 0},
    {0x91, "CVTF_I", 0, 0x0000, 2},
    {0x92, "CVTF_L", 0, 0x0000, 0},
    {0x93, "HIB_W", 0, 0x0000, -1},
    {0x94, "HIB_D", 0, 0x0000, -3},
    {0x95, "HIW_D", 0, 0x0000, -2},
    {0x96, "SHR_B", 0, 0x0000, -1},
    {0x97, "SHR_W", 0, 0x0000, -1},
    {0x98, "SHR_D", 0, 0x0000, -1},
    {0x99, "SHR_I", 0, 0x0000, -1},
    {0x9A, "SHR_L", 0, 0x0000, -1},
    {0x9B, "SHL_B", 0, 0x0000, -1},
    {0x9C, "SHL_W", 0, 0x0000, -1},
    {0x9D, "SHL_D", 0, 0x0000, -1},
    {0x9E, "SHL_I", 0, 0x0000, -1},
    {0x9F, "SHL_L", 0, 0x0000, -1},
    {0xA0, "CMPEQ_B", 0, 0x0000, -1},
    {0xA1, "CMPNE_B", 0, 0x0000, -1},
    {0xA2, "CMPGT_B", 0, 0x0000, -1},
    {0xA3, "CMPLE_B", 0, 0x0000, -1},
    {0xA4, "CMPGE_B", 0, 0x0000, -1},
    {0xA5, "CMPLT_B", 0, 0x0000, -1},
    {0xA6, "CMPEQ_W", 0, 0x0000, -3},
    {0xA7, "CMPNE_W", 0, 0x0000, -3},
    {0xA8, "CMPGT_W", 0, 0x0000, -3},
    {0xA9, "CMPLE_W", 0, 0x0000, -3},
    {0xAA, "CMPGE_W", 0, 0x0000, -3},
    {0xAB, "CMPLT_W", 0, 0x0000, -3},
    {0xAC, "CMPEQ_D", 0, 0x0000, -7},
    {0xAD, "CMPNE_D", 0, 0x0000, -7},
    {0xAE, "CMPGT_D", 0, 0x0000, -7},
    {0xAF, "CMPLE_D", 0, 0x0000, -7},
    {0xB0, "CMPGE_D", 0, 0x0000, -7},
    {0xB1, "CMPLT_D", 0, 0x0000, -7},
    {0xB2, "CMPEQ_I", 0, 0x0000, -3},
    {0xB3, "CMPNE_I", 0, 0x0000, -3},
    {0xB4, "CMPGT_I", 0, 0x0000, -3},
    {0xB5, "CMPLE_I", 0, 0x0000, -3},
    {0xB6, "CMPGE_I", 0, 0x0000, -3},
    {0xB7, "CMPLT_I", 0, 0x0000, -3},
    {0xB8, "CMPEQ_L", 0, 0x0000, -7},
    {0xB9, "CMPNE_L", 0, 0x0000, -7},
    {0xBA, "CMPGT_L", 0, 0x0000, -7},
    {0xBB, "CMPLE_L", 0, 0x0000, -7},
    {0xBC, "CMPGE_L", 0, 0x0000, -7},
    {0xBD, "CMPLT_L", 0, 0x0000, -7},
    {0xBE, "CMPEQ_F", 0, 0x0000, -7},
    {0xBF, "CMPNE_F", 0, 0x0000, -7},
    {0xC0, "CMPGT_F", 0, 0x0000, -7},
    {0xC1, "CMPLE_F", 0, 0x0000, -7},
    {0xC2, "CMPGE_F", 0, 0x0000, -7},
    {0xC3, "CMPLT_F", 0, 0x0000, -7},
    {0xC4, "INCI_B", 0, 0x0000, -2},
    {0xC5, "INCI_W", 0, 0x0000, -2},
    {0xC6, "INCI_D", 0, 0x0000, -2},
    {0xC7, "DECI_B", 0, 0x0000, -2},
    {0xC8, "DECI_W", 0, 0x0000, -2},
    {0xC9, "DECI_D", 0, 0x0000, -2},
    {0xCA, "INC_B", 0, 0x0000, 0},
    {0xCB, "INC_W", 0, 0x0000, 0},
    {0xCC, "INC_D", 0, 0x0000, 0},
    {0xCD, "DEC_B", 0, 0x0000, 0},
    {0xCE, "DEC_W", 0, 0x0000, 0},
    {0xCF, "DEC_D", 0, 0x0000, 0},
    {0xD0, "PORT_CFG", 3, 0x0200, 0},
    {0xD1, "SEL", 1, 0x0400, 0},
    {0xD2, "CALLS", 0, 0x0000, -2},
    {0xD3, "CALLT", 0, 0x0000, -4},
    {0xD4, "PUTPIN", 0, 0x0000, -2},
    {0xD5, "GETPIN", 0, 0x0000, 0},
    {0xD6, "PUTBIT", 0, 0x0000, -5},
    {0xD7, "GETBIT", 0, 0x0000, -3},
    {0xD8, "PUTNIB", 0, 0x0000, -5},
    {0xD9, "GETNIB", 0, 0x0000, -3},
    {0xDA, "GETPROG", 0, 0x0000, -8},
    {0xDB, "PUTPROG", 0, 0x0000, -8},
    {0xDC, "BLKCOPY", 0, 0x0000, -6},
    {0xDD, "REVBITS", 0, 0x0000, 0},
    {0xDE, "SHFTIN", 0, 0x0000, -2},
    {0xDF, "SHFTOUT", 0, 0x0000, -4},  // four Byte arguments
    {0xE0, "STARTADC", 0, 0x0000, -1},
    {0xE1, "GETADC", 0, 0x0000, 2},  // an Integer reading; STARTADC took the channel
    {0xE2, "SHFTIN_EX", 0, 0x0000, -4},
    {0xE3, "SHFTOUT_EX", 0, 0x0000, -8},
    {0xE4, "INCA_B", 2, 0x0040, 0},
    {0xE5, "INCA_W", 2, 0x0040, 0},
    {0xE6, "INCA_D", 2, 0x0040, 0},
    {0xE7, "DECA_B", 2, 0x0040, 0},
    {0xE8, "DECA_W", 2, 0x0040, 0},
    {0xE9, "DECA_D", 2, 0x0040, 0},
    {0xEA, "MIDW_D", 0, 0x0000, -2},
    {0xEB, "INIT_VAR", 2, 0x0008, 0},
    {0xEC, "INIT_AN_STRN", 2, 0x0008, -2},  // the element count
    {0xED, "INITR_AN_STRN", 2, 0x0010, -2},
    {0xEE, "FREE_STRN", 2, 0x0008, -2},
    {0xEF, "FREER_STRN", 2, 0x0010, -2},
    {0xF0, "INIT_AN_STR", 2, 0x0008, 0},
    {0xF1, "INIT_BX_STR", 2, 0x0008, 0},
    {0xF2, "INIT_BX_FSTR", 2, 0x0008, -1},  // the length
    {0xF3, "INITR_AN_STR", 2, 0x0010, 0},
    {0xF4, "INITR_BX_STR", 2, 0x0010, 0},
    {0xF5, "INITR_BX_FSTR", 2, 0x0010, -1},
    {0xF6, "FREE_STR", 2, 0x0008, 0},
    {0xF7, "FREER_STR", 2, 0x0010, 0},
    {0xF8, "POPA_S", 2, 0x0008, -2},
    {0xF9, "POPR_S", 2, 0x0010, -2},
    {0xFA, "POPIR_S", 2, 0x0010, -2},
    {0xFB, "POPIS_S", 0, 0x0000, -4},
    {0xFC, "STK_STR", 0, 0x0000, -2},
    {0xFD, "TMP_STR", 2, 0x0010, 0},
    {0xFE, "SCALL", 1, 0x0100, 0},
    {0xFF, "HALT", 0, 0x0000, 0},
    {0, "", 0, 0, 0},
};

// Every system call: number, name, operand bytes, operand flags, stack effect.
const VmSysCallRow VmSysCallTable[] = {
    {0, "NOP", 0, 0x0000, 0},
    {1, "CBYTE_W", 0, 0x0000, -1},
    {2, "CBYTE_D", 0, 0x0000, -3},
    {3, "CBYTE_F", 0, 0x0000, -3},
    {4, "CINT_B", 0, 0x0000, 1},
    {5, "CINT_D", 0, 0x0000, -2},
    {6, "CINT_F", 0, 0x0000, -2},
    {7, "CLNG_F", 0, 0x0000, 0},
    {8, "SIN", 0, 0x0000, 0},
    {9, "COS", 0, 0x0000, 0},
    {10, "TAN", 0, 0x0000, 0},
    {11, "ASIN", 0, 0x0000, 0},
    {12, "ACOS", 0, 0x0000, 0},
    {13, "ATAN", 0, 0x0000, 0},
    {14, "ATAN2", 0, 0x0000, -4},
    {15, "EXP", 0, 0x0000, 0},
    {16, "EXP10", 0, 0x0000, 0},
    {17, "LOG", 0, 0x0000, 0},
    {18, "LOG10", 0, 0x0000, 0},
    {19, "POW", 0, 0x0000, -4},
    {20, "SQRT", 0, 0x0000, 0},
    {21, "STRLEN", 0, 0x0000, 0},  // String value to Integer
    {22, "STRCAT", 0, 0x0000, -2},
    {23, "STRCMP", 0, 0x0000, -2},
    {24, "STRLWR", 0, 0x0000, 0},
    {25, "STRUPR", 0, 0x0000, 0},
    {26, "STRCHR", 0, 0x0000, 1},
    {27, "STRASC", 0, 0x0000, -3},  // String and position to Byte
    {28, "STRMID", 0, 0x0000, -4},
    {29, "STRSET", 0, 0x0000, -8},  // value, String reference, start, count
    {30, "STRTRIM", 0, 0x0000, 0},
    {31, "CVTS_X", 0, 0x0000, 1},
    {32, "CVTS_B", 0, 0x0000, 1},
    {33, "CVTS_W", 0, 0x0000, 0},
    {34, "CVTS_D", 0, 0x0000, -2},
    {35, "CVTS_I", 0, 0x0000, 0},
    {36, "CVTS_L", 0, 0x0000, -2},
    {37, "CVTS_F", 0, 0x0000, -3},  // Single and digit count to String
    {38, "OUTSTR", 0, 0x0000, -2},
    {39, "OUTEOL", 0, 0x0000, 0},
    {40, "X10_CMD", 0, 0x0000, -5},
    {41, "VALUE_F", 0, 0x0000, -6},  // String, result address, flag address
    {42, "1W_GET", 0, 0x0000, 0},
    {43, "1W_PUT", 0, 0x0000, -2},
    {44, "SPI_OPEN", 0, 0x0000, -3},
    {45, "SPI_CMD", 0, 0x0000, -7},
    {46, "PULSE_IN", 0, 0x0000, 0},
    {47, "PULSE_OUT", 0, 0x0000, -4},
    {48, "RANDOM", 0, 0x0000, 4},
    {49, "RANDOMIZE", 0, 0x0000, 0},
    {50, "SER_NUM", 0, 0x0000, -2},
    {51, "CPU_SLEEP", 0, 0x0000, 0},
    {52, "SLEEP", 0, 0x0000, -2},
    {53, "WAIT_INT", 0, 0x0000, -2},
    {54, "RESETPROC", 0, 0x0000, 0},
    {55, "FIRSTTIME", 0, 0x0000, 1},
    {56, "WD_OPEN", 0, 0x0000, -1},
    {57, "WATCHDOG", 0, 0x0000, 0},
    {58, "Q_OPEN", 0, 0x0000, -4},
    {59, "Q_CLR", 0, 0x0000, -2},
    {60, "Q_SIZE", 0, 0x0000, 0},
    {61, "Q_CNT", 0, 0x0000, 0},
    {62, "Q_PEEK", 0, 0x0000, -6},
    {63, "Q_GET", 0, 0x0000, -10},  // queue, buffer, count, time limit, success flag address
    {64, "Q_PUT", 0, 0x0000, -6},
    {65, "Q_PUTSTR", 0, 0x0000, -4},
    {66, "Q_STAT", 0, 0x0000, -1},
    {67, "COM_PARM", 0, 0x0000, -3},
    {68, "COM_DEF", 0, 0x0000, -4},
    {69, "COM_CLOSE", 0, 0x0000, -5},
    {70, "COM_OPEN", 0, 0x0000, -9},  // channel, Long speed, two queue references
    {71, "PLAYSND", 0, 0x0000, -9},
    {72, "FREQOUT", 0, 0x0000, -7},
    {73, "RCTIME", 0, 0x0000, 0},
    {74, "TASK_START", 0, 0x0000, -6},
    {75, "TASK_LOCK", 0, 0x0000, 0},
    {76, "TASK_LOCKED", 0, 0x0000, 1},
    {77, "TASK_UNLOCK", 0, 0x0000, 0},
    {78, "SEMAPHORE", 0, 0x0000, -1},
    {79, "DATE", 0, 0x0000, -6},
    {80, "DAYOFWEEK", 0, 0x0000, 1},
    {81, "TIME", 0, 0x0000, -6},
    {82, "TSTAMP", 0, 0x0000, -12},
    {83, "SET_DATE", 0, 0x0000, -4},
    {84, "SET_TIME", 0, 0x0000, -6},
    {85, "SET_TSTAMP", 0, 0x0000, -10},
    {86, "TIMER", 0, 0x0000, 4},
    {87, "DELAY", 0, 0x0000, -4},
    {88, "DELAY_TICK", 0, 0x0000, 0},
    {89, "PROG_READ", 0, 0x0000, -3},
    {90, "PROG_WRITE", 0, 0x0000, -3},
    {91, "PERS_READ", 0, 0x0000, -3},
    {92, "PERS_WRITE", 0, 0x0000, -3},
    {93, "CNT_TRNS", 0, 0x0000, -1},  // pin and Long time to a Long count
    {94, "CAPT_IN", 0, 0x0000, -5},
    {95, "CAPT_OUT", 0, 0x0000, -5},
    {96, "PUTDAC", 0, 0x0000, -5},
    {97, "ADC_COM", 0, 0x0000, -3},
    {98, "COM_DAC", 0, 0x0000, -1},
    {99, "PERS_RDSTR", 0, 0x0000, 0},
    {100, "PERS_WRSTR", 0, 0x0000, -4},
    {101, "CUINT_F", 0, 0x0000, -2},
    {102, "CULNG_F", 0, 0x0000, 0},
    {103, "SETJMP", 0, 0x0000, 0},
    {104, "LONGJMP", 0, 0x0000, -4},
    {105, "1W_RESET", 0, 0x0000, 0},
    {106, "1W_GETB", 0, 0x0000, 0},
    {107, "1W_PUTB", 0, 0x0000, -2},
    {108, "1W_GETD", 0, 0x0000, -4},
    {109, "1W_PUTD", 0, 0x0000, -4},
    {110, "INTERVAL", 0, 0x0000, -2},
    {111, "TASK_EXIT", 0, 0x0000, -2},
    {112, "TASK_RESUME", 0, 0x0000, -2},
    {113, "TASK_STATUS", 0, 0x0000, -1},
    {114, "TASK_RUN", 0, 0x0000, -2},
    {115, "MEMSET", 0, 0x0000, -5},
    {116, "PAUSE", 0, 0x0000, -2},
    {117, "I2C_OPEN", 0, 0x0000, -5},
    {118, "I2C_CLOSE", 0, 0x0000, -1},
    {119, "I2C_CMD", 0, 0x0000, -6},
    {120, "I2C_SEND", 0, 0x0000, -1},
    {121, "I2C_RECV", 0, 0x0000, -1},
    {122, "I2C_START", 0, 0x0000, -1},
    {123, "I2C_STOP", 0, 0x0000, -1},
    {124, "SNG_CLASS", 0, 0x0000, -3},
    {125, "ENBL_INT", 0, 0x0000, -1},
    {126, "CAPT_OUT_EX", 0, 0x0000, -9},
    {127, "STK_CHECK", 0, 0x0000, -1},
    {128, "GETC", 0, 0x0000, 1},
    {129, "GETSTR", 0, 0x0000, 0},  // a word in, a String value out
    {130, "STRTYPE", 0, 0x0000, -1},
    {131, "STRADDR", 0, 0x0000, 0},
    {132, "COM_STATUS", 0, 0x0000, 0},
    {133, "GET_PERS", 0, 0x0000, -6},
    {134, "PUT_PERS", 0, 0x0000, -6},
    {135, "WD_CLOSE", 0, 0x0000, 0},
    {136, "SET_BITS", 0, 0x0000, -4},
    {137, "TOG_BITS", 0, 0x0000, -3},  // reference and mask
    {138, "OUTC", 0, 0x0000, -1},
    {139, "MAP_PIN", 0, 0x0000, 0},
    {140, "PIN_LOW", 0, 0x0000, -1},
    {141, "PIN_HIGH", 0, 0x0000, -1},
    {142, "STRCMP_EX", 0, 0x0000, -3},
    {143, "STRSTR", 0, 0x0000, -5},
    {144, "X10_CMD_EX", 0, 0x0000, -6},
    {145, "SYSDATA", 1, 0x0800, 0},
    {146, "DAY_OF_YEAR", 0, 0x0000, -2},
    {147, "DAY_NUM", 0, 0x0000, -2},
    {148, "DATE_EX", 0, 0x0000, -8},
    {149, "DAYOFWEEK_EX", 0, 0x0000, -1},
    {150, "COM_DEF_EX", 0, 0x0000, -5},
    {151, "SPI_CMD_EX", 0, 0x0000, -9},
    {152, "I2C_CMD_EX", 0, 0x0000, -8},
    {153, "Q_GETSTR", 0, 0x0000, -2},  // queue reference and count to String
    {154, "ALLOC", 0, 0x0000, 0},
    {155, "FREE", 0, 0x0000, -2},
    {156, "TASK_START_EX", 0, 0x0000, -8},
    {157, "TIME_EX", 0, 0x0000, -10},
    {158, "BOOT_LOAD", 0, 0x0000, -3},
    {159, "PWM_OPEN", 0, 0x0000, -5},
    {160, "PWM", 0, 0x0000, -2},
    {161, "PWM_CLOSE", 0, 0x0000, 0},
    {162, "PORT_BIT", 0, 0x0000, 0},
    {163, "IS_TASK", 0, 0x0000, -1},
    {164, "CAPT_IN_EX", 0, 0x0000, -8},
    {165, "X10_DEF", 0, 0x0000, -4},
    {166, "X10_OPEN", 0, 0x0000, -4},
    {167, "X10_CLOSE", 0, 0x0000, -4},
    {168, "X10_STATUS", 0, 0x0000, 0},
    {169, "MEMCMP", 0, 0x0000, -4},
    {170, "BITCOPY", 0, 0x0000, -10},
    {171, "PROG_RDSTR", 0, 0x0000, 0},
    {172, "PROG_WRSTR", 0, 0x0000, -4},
    {173, "PSHIS_S", 0, 0x0000, 2},
    {174, "PARITY", 0, 0x0000, -1},
    {175, "BUS_DEF", 0, 0x0000, -4},
    {176, "BUS_RD", 0, 0x0000, -7},
    {177, "BUS_WR", 0, 0x0000, -7},
    {178, "CRC16", 0, 0x0000, -7},
    {179, "CRC32", 0, 0x0000, -9},
    {180, "CMD_MODE", 0, 0x0000, -1},
    {181, "VALUE_I", 0, 0x0000, -6},  // as VALUE_F
    {182, "DSBL_INT", 0, 0x0000, 1},
    {183, "UPDATE_RTC", 0, 0x0000, -2},
    {184, "YIELD", 0, 0x0000, 0},
    {185, "HEAP_LIMIT", 0, 0x0000, -2},
    {186, "HEAP_SIZE", 0, 0x0000, -2},
    {187, "TASK_HEADROOM", 0, 0x0000, 0},
    {188, "SPI_OPEN_EX", 0, 0x0000, -4},
    {189, "Q_SPACE", 0, 0x0000, 0},
    {190, "PORT_MASK", 0, 0x0000, 0},
    {191, "ADDR", 1, 0x1000, 1},
    {192, "MICRO_TIME", 0, 0x0000, -2},
    {193, "MICRO_DELTA", 0, 0x0000, 2},
    {194, "MICRO_DELTA_EX", 0, 0x0000, 0},
    {195, "Q_FIND", 0, 0x0000, -1},
    {196, "Q_FIND_PAT", 0, 0x0000, -4},
    {197, "COM_CTRL", 0, 0x0000, -4},
    {0, "", 0, 0, 0},
};

// The rows by opcode, made once: every instruction of every procedure is decoded when
// its stack use is measured.
const VmOp* FindVmOp(uint32_t opcode) {
    static const std::array<const VmOp*, 256> byOpcode = [] {
        std::array<const VmOp*, 256> rows{};
        for (const VmOp* row = VmOpTable; row->mnemonic[0] != '\0'; ++row)
            if (row->opcode < rows.size() && !rows[row->opcode]) rows[row->opcode] = row;
        return rows;
    }();
    return opcode < byOpcode.size() ? byOpcode[opcode] : nullptr;
}

// Indexed like the opcodes: the stack-use walk looks up every system call it meets.
const VmSysCallRow* FindSysCall(uint32_t number) {
    static const std::array<const VmSysCallRow*, 256> byNumber = [] {
        std::array<const VmSysCallRow*, 256> rows{};
        for (const VmSysCallRow* row = VmSysCallTable; row->name[0] != '\0'; ++row)
            if (row->number < rows.size() && !rows[row->number]) rows[row->number] = row;
        return rows;
    }();
    if (number < byNumber.size()) return byNumber[number];
    for (const VmSysCallRow* row = VmSysCallTable; row->name[0] != '\0'; ++row)
        if (row->number == number) return row;
    return nullptr;
}

const char* SysDataName(uint32_t item) {
    static const char* const names[] = {
        "SerialNum", "CPUFreq",  "RTCFreq",     "RamSize",  "BootVer",   "FreeList",
        "HeapEnd",   "DeviceID", "SysHeadRoom", "HeapSize", "HeapLimit", "HeapHeadRoom",
    };
    return item < sizeof names / sizeof names[0] ? names[item] : nullptr;
}

const char* SizeSelectorName(uint32_t selector) {
    switch (selector) {
    case 0: return "S";
    case 1: return "B";
    case 2: return "W";
    case 4: return "D";
    default: return "";
    }
}

// Operand bytes that follow the opcode, from the row and, for SCALL and counted
// strings, from the bytes themselves (a byte beyond count reads as 0).
static size_t OperandLength(const VmInstrView& v, size_t count) {
    uint8_t next = count > 1 ? v.bytes[1] : 0;
    if (v.op == nullptr) return 0;
    if (v.op->operandFlags & VMF_STRING) return size_t(next) + 1;
    size_t n = v.op->operandBytes;
    if (v.op->operandFlags & VMF_SYSCALL && v.call != nullptr) n += v.call->operandBytes;
    return n;
}

bool DecodeVmInstr(const uint8_t* bytes, size_t count, VmInstrView& out) {
    out = VmInstrView{};
    if (bytes == nullptr || count == 0) return false;
    out.bytes = bytes;
    out.op = FindVmOp(bytes[0]);
    if (out.op != nullptr && out.op->operandFlags & VMF_SYSCALL && count > 1)
        out.call = FindSysCall(bytes[1]);
    out.length = 1 + OperandLength(out, count);
    out.available = out.length < count ? out.length : count;
    size_t valueBytes = out.length - 1 < 4 ? out.length - 1 : 4;
    for (size_t i = valueBytes; i-- > 0;) out.operand = out.operand << 8 | out.OperandByte(i);
    return true;
}
