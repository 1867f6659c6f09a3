#include "compiler/output/disasm.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "compiler/output/tests/vmcheck.h"
#include "testing/support/bytes.h"
#include "testing/support/messages.h"

// Procedures placed at 0200 (plain) and 0300 (a member of a class).
static VmTestContext Placed() {
    VmTestContext context;
    context.procs = {{0x0200, "", "Main", 0, 0}, {0x0300, "Clock", "Tick", 0, 0}};
    return context;
}

TEST(Disassembler, OneLinePerOperandKind) {
    struct {
        uint32_t address;
        const char* bytes;
        bool placed;
        const char* line;
    } cases[] = {
        // immediates in hex and decimal; 4-byte ones also read as a Single when finite
        {0x0010, "1A 05", false, "0010 1a05        PSHI_B         0x05 (5)"},
        {0x0000, "06", false, "0000 06          RET"},
        {0x0000, "07 04", false, "0000 0704        RET_B          0x04 (4)"},
        {0x0000, "1B 34 12", false, "0000 1b3412      PSHI_W         0x1234 (4660)"},
        {0x0000, "1C 00 00 80 3F", false,
         "0000 1c0000803f  PSHI_D         0x3f800000 (1065353216, 1.0)"},
        {0x0000, "1C 00 00 20 C0", false,
         "0000 1c000020c0  PSHI_D         0xc0200000 (3223322624, -2.5)"},
        {0x0000, "1C F9 02 15 50", false,
         "0000 1cf9021550  PSHI_D         0x501502f9 (1343554297, 1e+10)"},
        {0x0000, "1C 00 00 C0 7F", false,
         "0000 1c0000c07f  PSHI_D         0x7fc00000 (2143289344)"},
        {0x0000, "1C 00 00 80 7F", false,
         "0000 1c0000807f  PSHI_D         0x7f800000 (2139095040)"},
        {0x0000, "1C 00 00 00 00", false, "0000 1c00000000  PSHI_D         0x00000000 (0, 0.0)"},
        // signed, frame- and stack-relative
        {0x0000, "0E FC", false, "0000 0efc        ADDSP_B        -4"},
        {0x0000, "0F 00 FF", false, "0000 0f00ff      ADDSP_W        -256"},
        {0x0000, "24 04 00", false, "0000 240400      PSHR_W         bp+4"},
        {0x0000, "26 FA FF", false, "0000 26faff      POPR_B         bp-6"},
        {0x0000, "0B 02 00", false, "0000 0b0200      PSHS_A         sp+2"},
        // absolute and relative targets; relative ones wrap at 64 KB
        {0x0000, "02 34 12", false, "0000 023412      JMP            1234"},
        {0x0000, "E4 00 02", false, "0000 e40002      INCA_B         0200"},
        {0x0100, "01 FE FF", false, "0100 01feff      BRA            0101"},
        {0xFFF0, "03 20 00", false, "fff0 032000      BRA_T          0013"},
        // addresses above 64 KB keep all their digits; the columns move with them
        {0x12345, "1A 05", false, "12345 1a05        PSHI_B         0x05 (5)"},
        // calls by procedure name when placed
        {0x0000, "05 00 02", true, "0000 050002      CALL           Main (0200)"},
        {0x0000, "05 00 03", true, "0000 050003      CALL           Clock::Tick (0300)"},
        {0x0000, "05 00 04", true, "0000 050004      CALL           0400"},
        {0x0000, "05 00 02", false, "0000 050002      CALL           0200"},
        // counted strings: unprintable characters as dots, bytes beyond five below
        {0x0000, "09 03 41 42 43", false, "0000 0903414243  PSHI_S         \"ABC\""},
        {0x0000, "09 04 01 41 7F 80", false,
         "0000 090401417f  PSHI_S         \".A\x7f.\"\n     80"},
        {0x0000, "09 0C 48 65 6C 6C 6F 2C 20 77 6F 72 6C 64", false,
         "0000 090c48656c  PSHI_S         \"Hello, world\"\n     6c6f2c2077\n     6f726c64"},
        {0x0000, "09 00", false, "0000 0900        PSHI_S         \"\""},
        // port configuration: driven pins 0/1, pulled-up P, tri-state T
        {0x0000, "D0 02 F0 0F", false, "0000 d002f00f    PORT_CFG       PortC:\"0000PPPP\""},
        {0x0000, "D0 00 A5 0F", false, "0000 d000a50f    PORT_CFG       PortA:\"0T0TP1P1\""},
        {0x0000, "D0 1A 00 00", false, "0000 d01a0000    PORT_CFG       unk:\"TTTTTTTT\""},
        // size selector, written onto the mnemonic
        {0x0000, "D1 02", false, "0000 d102        SELW"},
        {0x0000, "D1 00", false, "0000 d100        SELS"},
        {0x0000, "D1 03", false, "0000 d103        SEL"},
        // system calls and their operands
        {0x0000, "FE 91 09", false, "0000 fe9109      SCALL          SYSDATA.HeapSize"},
        {0x0000, "FE 91 20", false, "0000 fe9120      SCALL          SYSDATA.32"},
        {0x0000, "FE BF 01", false, "0000 febf01      SCALL          ADDR.DDR"},
        {0x0000, "FE BF 07", false, "0000 febf07      SCALL          ADDR.7"},
        {0x0000, "FE 14", false, "0000 fe14        SCALL          SQRT"},
        {0x0000, "FE C8", false, "0000 fec8        SCALL          unknown"},
    };
    VmTestContext placed = Placed();
    for (auto& c : cases) {
        std::vector<uint8_t> bytes = vdtest::HexBytes(c.bytes);
        vdtest::CaptureStream out;
        size_t length = DisassembleInstruction(bytes.data(), bytes.size(), c.address, out.File(),
                                               c.placed ? &placed : nullptr);
        EXPECT_EQ(out.Text(), std::string(c.line) + "\n") << c.bytes;
        EXPECT_EQ(length, bytes.size()) << c.bytes;
    }
}

// An instruction cut off by the end of the bytes shows what is there and takes
// those bytes only, so that no walk reads on.
TEST(Disassembler, CutOffInstructions) {
    struct {
        const char* bytes;
        const char* line;
    } cases[] = {
        {"09 0A 41 42", "0000 090a4142    PSHI_S         \"AB\""},
        {"09 FF 41 42 43 44 45", "0000 09ff414243  PSHI_S         \"ABCDE\"\n     4445"},
        {"09", "0000 09          PSHI_S         \"\""},
        {"1B 34", "0000 1b34        PSHI_W"},
        {"FE 91", "0000 fe91        SCALL"},
    };
    for (auto& c : cases) {
        std::vector<uint8_t> bytes = vdtest::HexBytes(c.bytes);
        vdtest::CaptureStream out;
        EXPECT_EQ(DisassembleInstruction(bytes.data(), bytes.size(), 0, out.File(), nullptr),
                  bytes.size());
        EXPECT_EQ(out.Text(), std::string(c.line) + "\n") << c.bytes;
    }
    vdtest::CaptureStream out;
    EXPECT_EQ(DisassembleInstruction(nullptr, 0, 0, out.File(), nullptr), 0u);
    EXPECT_EQ(out.Text(), "");
}

// A range is numbered from its address and ends where the range ends, even inside
// an instruction.
TEST(Disassembler, Range) {
    std::vector<uint8_t> code = vdtest::HexBytes("00 1A 05 1B 00 01 12 06");
    vdtest::CaptureStream out;
    DisassembleRange(code.data(), code.size(), 1, 4, 0x0400, out.File(), nullptr);
    EXPECT_EQ(out.Text(),
              "0400 1a05        PSHI_B         0x05 (5)\n"
              "0402 1b00        PSHI_W\n");
    vdtest::CaptureStream all;
    DisassembleRange(code.data(), code.size(), 6, 100, 0x0406, all.File(), nullptr);
    EXPECT_EQ(all.Text(), "0406 12          DROP_B\n0407 06          RET\n");
    vdtest::CaptureStream none;
    DisassembleRange(code.data(), code.size(), 8, 1, 0, none.File(), nullptr);
    DisassembleRange(nullptr, 0, 0, 1, 0, none.File(), nullptr);
    EXPECT_EQ(none.Text(), "");
}
