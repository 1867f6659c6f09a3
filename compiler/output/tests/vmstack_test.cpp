/*
 * Pins down what VmStackUse reports for a stretch of VM bytes: the net stack change as its result,
 * the greatest depth and an uncertain flag through references. The first test holds fixed
 * sequences against expected figures, the second holds single instructions against DecodeVmInstr
 * and VmStackStep, and the last moves the stretch's bounds. A context supplies the figures of
 * called code; a null pointer leaves them out.
 */
#include "compiler/output/vmstack.h"

#include <gtest/gtest.h>

#include <vector>

#include "compiler/output/tests/vmcheck.h"
#include "compiler/output/vmopcodes.h"
#include "testing/support/bytes.h"
#include "testing/support/messages.h"

// A procedure at 0200 that takes 2 bytes of parameters and uses 10 bytes, and an
// indirect call at offset 3 whose targets take none and use 8.
static VmTestContext Calls() {
    VmTestContext context;
    // Net -6 is the 2 parameter bytes plus 4 for the return address and the caller's frame base.
    context.procs = {{0x0200, "", "Sub", -6, 10}};
    // Offset 3 is the opcode right after a three-byte PSHI_W; a NOP between them makes the call
    // unrecorded.
    context.indirectCalls = {{3, -4, 8, false}};
    return context;
}

// The direct call peaks at 1 pushed + 4 for the return address and frame base + 10 in the callee =
// 15, and nets 1 + 4 - 6 = -1. An indirect call's peak still includes its address: 2 + 4 + 8 = 14.
// ADDSP_W replaces the net with its operand, hence -8 and not -6 after a two-byte push.
TEST(VmStackUse, Walk) {
    struct {
        const char* what;
        const char* bytes;
        bool context;
        int32_t net, max;
        bool uncertain;
    } cases[] = {
        {"push, push, add", "1A 05 1A 03 35", false, 1, 2, false},
        {"return", "06", false, -4, 0, false},
        {"return with a byte count", "07 06", false, -10, 0, false},
        {"return with a word count", "08 00 01", false, -260, 0, false},
        {"ADDSP_B opens space", "0E 0A 12", false, 9, 10, false},
        {"ADDSP_W ends the walk", "0F F8 FF 1A 01", false, -8, 0, false},
        {"ADDSP_W after pushes", "1B 00 00 0F F8 FF 1A 01", false, -8, 2, false},
        {"ADDSP_W leaves strings out", "09 01 41 0F 10 00", false, 16, 2, false},
        {"counted string counts twice", "09 02 41 42", false, 2, 4, false},
        {"string address counts as a string", "0A 00 02", false, 2, 4, false},
        {"SEL S", "D1 00", false, -3, 0, false},
        {"SEL B", "D1 01", false, -2, 0, false},
        {"SEL W", "D1 02", false, -3, 0, false},
        {"SEL D", "D1 04", false, -5, 0, false},
        {"SEL unknown", "D1 03", false, 0, 0, false},
        {"PERS_READ adds the count", "1A 04 FE 5B", false, 2, 2, false},
        {"PROG_READ adds the count", "1B 04 00 FE 59", false, 3, 3, false},
        {"PERS_WRITE removes it", "1B 04 00 FE 5C", false, -5, 2, false},
        {"TASK_START_EX removes it", "1A 02 FE 9C", false, -9, 1, false},
        {"SYSDATA long item", "FE 91 09", false, 2, 2, false},
        {"SYSDATA word item", "FE 91 03", false, -2, 0, false},
        {"other system call", "FE 14", false, 0, 0, false},
        {"ADDR", "FE BF 00", false, 1, 1, false},
        {"unknown system call", "FE C8", false, 0, 0, false},
        {"call with callee figures", "1A 00 05 00 02", true, -1, 15, false},
        {"call of an unknown address", "05 00 09", true, 4, 4, false},
        {"call without a compiler", "1A 00 05 00 02", false, 1, 1, false},
        {"indirect call", "1B 00 00 D2", true, 0, 14, false},
        {"indirect call not recorded", "1B 00 00 00 D3", true, 2, 6, true},
        {"indirect call without a compiler", "1B 00 00 D2", false, 4, 6, true},
        {"cut-off instruction ends it", "1A 05 1B 00", false, 1, 1, false},
        {"cut-off address push ends it", "1A 05 1E 00", false, 1, 1, false},
    };
    VmTestContext calls = Calls();
    for (auto& c : cases) {
        std::vector<uint8_t> code = vdtest::HexBytes(c.bytes);
        int32_t max = -1;
        // Both outputs start at values the row doesn't expect, so a walk that leaves one unwritten
        // fails.
        bool uncertain = !c.uncertain;
        int32_t net = VmStackUse(code.data(), code.size(), c.context ? &calls : nullptr, 0,
                                 code.size(), max, uncertain);
        EXPECT_EQ(net, c.net) << c.what;
        EXPECT_EQ(max, c.max) << c.what;
        EXPECT_EQ(uncertain, c.uncertain) << c.what;
    }
}

// Every opcode walks as its decoded instruction steps: the walk's shortcut for plain
// instructions must give what the full step gives.
TEST(VmStackUse, EveryOpcodeAsItsDecodedStep) {
    VmTestContext calls = Calls();
    for (uint32_t opcode = 0; opcode < 256; opcode++) {
        // The longest instruction these bytes can form takes 5 of the 8, such as PSHI_S with three
        // characters.
        const uint8_t code[8] = {static_cast<uint8_t>(opcode), 3, 1, 2, 0, 0, 0, 0};
        VmInstrView v;
        ASSERT_TRUE(DecodeVmInstr(code, sizeof code, v));
        // ADDSP_W ends the walk with its operand as the net, so it is not held against a step.
        if (!v.Complete() || code[0] == ADDSP_W) continue;
        VmStackState state;
        VmStackStep(v, 0, &calls, state);
        int32_t max = -1;
        bool uncertain = false;
        EXPECT_EQ(VmStackUse(code, v.length, &calls, 0, v.length, max, uncertain), state.depth)
            << opcode;
        // The step counts strings apart, while the walk adds 2 to max for each: PSHI_S gives 2 + 2
        // = 4.
        EXPECT_EQ(max, state.maxDepth + 2 * static_cast<int32_t>(state.strings)) << opcode;
    }
}

// The stretch is cut to its count and the buffer's end; nothing to walk gives 0.
TEST(VmStackUse, Range) {
    std::vector<uint8_t> code = vdtest::HexBytes("1A 05 1B 00 00 12");
    int32_t max;
    bool uncertain;
    // Count 100 is cut to the 4 bytes left: PSHI_W adds 2, DROP_B takes 1.
    EXPECT_EQ(VmStackUse(code.data(), code.size(), nullptr, 2, 100, max, uncertain), 1);
    EXPECT_EQ(max, 2);
    // Count 4 ends inside PSHI_W, so only the PSHI_B before it counts.
    EXPECT_EQ(VmStackUse(code.data(), code.size(), nullptr, 0, 4, max, uncertain), 1);
    EXPECT_EQ(VmStackUse(code.data(), code.size(), nullptr, 6, 1, max, uncertain), 0);
    EXPECT_EQ(VmStackUse(code.data(), code.size(), nullptr, 0, 0, max, uncertain), 0);
    EXPECT_EQ(VmStackUse(nullptr, 0, nullptr, 0, 5, max, uncertain), 0);
    EXPECT_EQ(max, 0);
    EXPECT_FALSE(uncertain);
}
