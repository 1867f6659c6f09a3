#include "compiler/output/vminstr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// Each opcode and system call number has its own row, found by its value, and
// the rows agree with the names the code generators emit.
TEST(VmTables, EveryValueHasItsRow) {
    for (uint32_t op = 0; op < 256; ++op) {
        const VmOp* row = FindVmOp(op);
        ASSERT_NE(row, nullptr) << op;
        EXPECT_EQ(row->opcode, op);
    }
    EXPECT_EQ(FindVmOp(256), nullptr);
    struct {
        VmOpcode op;
        const char* name;
        int16_t bytes;
        uint16_t flags;
        int32_t effect;
    } ops[] = {
        {BRA, "BRA", 2, VMF_RELATIVE, 0},
        {CALL, "CALL", 2, VMF_CALL, 0},
        {PSHI_S, "PSHI_S", 0, VMF_STRING, 2},
        {CMPLT_F, "CMPLT_F", 0, 0, -7},
        {PORT_CFG, "PORT_CFG", 3, VMF_PORTCFG, 0},
        {SCALL, "SCALL", 1, VMF_SYSCALL, 0},
        {HALT, "HALT", 0, 0, 0},
    };
    for (auto& o : ops) {
        const VmOp* row = FindVmOp(o.op);
        EXPECT_STREQ(row->mnemonic, o.name);
        EXPECT_EQ(row->operandBytes, o.bytes) << o.name;
        EXPECT_EQ(row->operandFlags, o.flags) << o.name;
        EXPECT_EQ(row->stackEffect, o.effect) << o.name;
    }
    for (uint32_t n = 0; n < 198; ++n) EXPECT_EQ(FindSysCall(n)->number, n);
    EXPECT_EQ(FindSysCall(198), nullptr);
    EXPECT_STREQ(FindSysCall(SC_PERS_READ)->name, "PERS_READ");
    EXPECT_STREQ(FindSysCall(SC_1W_GET)->name, "1W_GET");
    EXPECT_EQ(FindSysCall(SC_SYSDATA)->operandFlags, VMF_SYSDATA);
    EXPECT_EQ(FindSysCall(SC_ADDR)->stackEffect, 1);
}

// Lengths come from the row, the string's length byte or the system call; bytes
// that are not there are never read.
TEST(VmTables, DecodeLengths) {
    struct {
        std::vector<uint8_t> bytes;
        size_t length, available;
        uint32_t operand;
    } cases[] = {
        {{0x06}, 1, 1, 0},
        {{0x1C, 0x78, 0x56, 0x34, 0x12}, 5, 5, 0x12345678},
        {{0x1B, 0x34}, 3, 2, 0x34},  // cut off
        {{0x09, 0x03, 'a', 'b', 'c', 0x06}, 5, 5, 0x63626103},
        {{0x09, 0xFF, 'a'}, 257, 3, 0x61FF},  // string runs past the end
        {{0x09}, 2, 1, 0},                    // length byte missing
        {{0xFE, 0x91, 0x09}, 3, 3, 0x0991},   // SCALL SYSDATA item
        {{0xFE, 0x14}, 2, 2, 0x14},
        {{0xFE}, 2, 1, 0},
    };
    for (auto& c : cases) {
        VmInstrView v;
        ASSERT_TRUE(DecodeVmInstr(c.bytes.data(), c.bytes.size(), v));
        EXPECT_EQ(v.length, c.length) << int(c.bytes[0]);
        EXPECT_EQ(v.available, c.available) << int(c.bytes[0]);
        EXPECT_EQ(v.operand, c.operand) << int(c.bytes[0]);
    }
    VmInstrView v;
    EXPECT_FALSE(DecodeVmInstr(nullptr, 4, v));
    uint8_t nop = 0;
    EXPECT_FALSE(DecodeVmInstr(&nop, 0, v));
}
