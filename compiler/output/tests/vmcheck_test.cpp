/*
 * Runs the bytecode checker over short hand-written byte strings and compares its verdicts with
 * expected ones, including the exact wording of the first problem. Whole procedures, deepest stack
 * use, fragments and the gtest assertion built on the checker are covered in turn. The tables use
 * a null problem text for code that must pass. Since only the first problem is compared, the
 * expected texts also depend on the order in which the checker follows its paths.
 */
#include "compiler/output/tests/vmcheck.h"
#include "testing/support/bytes.h"
#include "testing/support/messages.h"

#include <gtest/gtest.h>

// Hand-made procedures at 0100; a procedure without parameters is placed at 0200.
TEST(VmCheck, Procedures) {
    VmTestContext placed;
    // The net change of -4 is the call frame alone, as there are no parameters, so a call leaves
    // the caller's depth as it was.
    placed.procs = {{0x0200, "", "Other", -4, 6}};
    // In the unbalanced if, the branch at 0102 goes to 0105 + 6 = 010b, and the other arm pushes
    // two bytes and jumps to 010d. That jump is queued last and walked first, so 010d already has
    // depth 2 when the arm at 010b arrives with 1.
    struct {
        const char* what;
        const char* bytes;
        bool context;
        std::optional<int32_t> returnDepth;
        const char* problem;
    } cases[] = {
        {"straight line", "1A 05 12 06", false, {}, nullptr},
        {"if and else meet at one depth",
         "1A 01 04 05 00 1A 07 01 02 00 1A 08 12 06",
         false,
         {},
         nullptr},
        {"locals and a counted return", "0E 04 1A 01 12 07 02", false, 4, nullptr},
        {"loop back", "1A 03 16 03 FC FF 12 06", false, {}, nullptr},
        {"call and tail jump to a placed procedure", "05 00 02 02 00 02", true, {}, nullptr},
        {"exit jump to the return", "1A 01 04 03 00 1A 02 12 06", false, {}, nullptr},
        {"jump into an instruction",
         "1B 00 00 01 FB FF",
         false,
         {},
         "0103: branch to 0101, inside an instruction"},
        {"jump outside", "02 00 02", false, {}, "0100: branch to 0200, outside the code"},
        {"branch before the code",
         "1A 01 03 F0 FF 06",
         false,
         {},
         "0102: branch to 00f5, outside the code"},
        {"unbalanced if",
         "1A 01 04 06 00 1B 07 00 01 02 00 1A 08 12 06",
         false,
         {},
         "010d: stack depth 1 from 010b, 2 on another path"},
        {"returns at two depths",
         "1A 01 04 01 00 06 1A 02 06",
         false,
         {},
         "0108: return at stack depth 1, expected 0"},
        {"return above the locals", "0E 04 1A 01 07 02", false, 4,
         "0104: return at stack depth 5, expected 4"},
        {"runs off the end", "1A 05 12", false, {}, "0102: path runs off the end of the code"},
        {"cut off", "1A 05 1B 00", false, {}, "0102: instruction cut off by the end of the code"},
        {"call of an unknown procedure",
         "05 00 03 06",
         true,
         {},
         "0100: call of 0300, not a known procedure"},
        {"call without a context",
         "05 00 02 06",
         false,
         {},
         "0100: call of 0200, not a known procedure"},
        {"pops below the start", "12 06", false, {}, "0100: stack depth -1 below the start"},
    };
    for (auto& c : cases) {
        std::vector<uint8_t> code = vdtest::HexBytes(c.bytes);
        VmCheckOptions options;
        // A start other than 0 tells addresses from offsets: messages and absolute targets must
        // include the 0x0100.
        options.address = 0x0100;
        options.context = c.context ? &placed : nullptr;
        options.returnDepth = c.returnDepth;
        VmCheckResult result = CheckVmCode(code.data(), code.size(), options);
        if (c.problem == nullptr) {
            // The streamed text is evaluated only when the expectation fails, and then there is a
            // first problem to read.
            EXPECT_TRUE(result.Ok()) << c.what << ": " << result.problems[0];
        } else {
            // This has to be an ASSERT: going on with an empty list would read a problem that does
            // not exist.
            ASSERT_FALSE(result.Ok()) << c.what;
            EXPECT_EQ(result.problems[0], c.problem) << c.what;
        }
    }
}

// The deepest point counts what placed callees put on the stack.
TEST(VmCheck, MaxDepth) {
    VmTestContext placed;
    // The net change of -6 is the frame of 4 and two parameter bytes, which the first instruction
    // pushes.
    placed.procs = {{0x0200, "", "Other", -6, 10}};
    std::vector<uint8_t> code = vdtest::HexBytes("1B 01 00 05 00 02 06");
    VmCheckOptions options;
    options.address = 0x0100;
    options.context = &placed;
    VmCheckResult result = CheckVmCode(code.data(), code.size(), options);
    EXPECT_TRUE(result.Ok());
    // Two parameter bytes, the call frame of 4 and the callee's own 10 make 16.
    EXPECT_EQ(result.maxDepth, 16);
}

// Stretches of procedures: running past the end is the way out, at one depth.
TEST(VmCheck, Fragments) {
    // In the case where if and else leave by the end, the jump at 7 goes to 10 + 2 = 12, the size
    // of the code, which counts as a way out. The branch past the end has 4 bytes and aims at 3 +
    // 2 = 5, one too far.
    struct {
        const char* what;
        const char* bytes;
        int32_t entry;
        // When empty, the first way out sets the depth the others must match.
        std::optional<int32_t> exit;
        const char* problem;
        // Compared only in cases that pass; in the others the value is not looked at.
        int32_t leaves;
    } cases[] = {
        {"a value pushed", "1B 05 00", 0, 2, nullptr, 2},
        {"a store takes what it finds", "27 06 00", 2, 0, nullptr, 0},
        {"a store without a value", "27 06 00", 0, {}, "0000: stack depth -2 below the start", 0},
        {"if and else leave by the end", "1A 01 04 05 00 1A 07 01 02 00 1A 08", 0, {}, nullptr, 1},
        {"ways out at two depths",
         "1A 01 04 02 00 1A 02",
         0,
         {},
         "0005: leaves at stack depth 1, expected 0",
         0},
        {"the wrong depth left", "1A 05", 0, 2, "0000: leaves at stack depth 1, expected 2", 2},
        {"nothing at all", "", 3, 3, nullptr, 3},
        {"a branch past the end",
         "01 02 00 00",
         0,
         {},
         "0000: branch to 0005, outside the code",
         0},
    };
    for (auto& c : cases) {
        std::vector<uint8_t> code = vdtest::HexBytes(c.bytes);
        // The fragment's address is 0, so problem addresses equal offsets into the bytes. The
        // empty string checks that code without a single byte leaves with its entry depth, 3.
        VmCheckResult result = CheckVmCode(code.data(), code.size(), VmFragment(c.entry, c.exit));
        if (c.problem == nullptr) {
            EXPECT_TRUE(result.Ok()) << c.what << ": " << result.problems[0];
            EXPECT_EQ(result.exitDepth, c.leaves) << c.what;
        } else {
            ASSERT_FALSE(result.Ok()) << c.what;
            EXPECT_EQ(result.problems[0], c.problem) << c.what;
        }
    }
}

// The assertion names the bytes and the checker's findings.
TEST(VmCheck, CodeIsAssertion) {
    // As a fragment these bytes may end without a return; under the default options the same bytes
    // would be refused for running off the end.
    EXPECT_TRUE(VmCodeIs({0x1A, 0x05}, {0x1A, 0x05}, VmFragment()));
    // The checker's findings are absent because the byte comparison fails first.
    EXPECT_EQ(std::string(VmCodeIs({0x1A, 0x05}, {0x1A, 0x06}, VmFragment()).message()),
              "generated 1A 05\nexpected  1A 06");
    // Matching bytes are not enough: the default options treat them as a whole procedure starting
    // with an empty stack, so taking a byte off is refused.
    EXPECT_EQ(std::string(VmCodeIs({0x12}, {0x12}).message()),
              "the checker refuses 12:\n  0000: stack depth -1 below the start");
}
