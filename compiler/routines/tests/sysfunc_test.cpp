// The VM system routines: the table, making and generating a routine, and every routine
// with code checked by the TQVM code checker and run in the test interpreter.
// The rows and the bytecode keep their hand-made columns.
// clang-format off
#include "compiler/routines/sysfunc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/util/dtype.h"
#include "compiler/core/tests/model_fixture.h"
#include "compiler/output/tests/vmcheck.h"
#include "testing/support/bytes.h"
#include "testing/tqvm/tests/tqvmtest.h"

namespace {

class SysFuncTest : public ::testing::Test {
protected:
    Compiler compiler{"/opt/vandrel/vandrel"};
};

std::vector<uint8_t> CodeOf(const SysFuncRow& row)
{
    return std::vector<uint8_t>(row.code, row.code + row.length);
}

// A routine's bytes placed at an address: each fixup word rebased there, as the image
// writer does.
std::vector<uint8_t> Placed(const SysFuncRow& row, uint32_t address)
{
    std::vector<uint8_t> code = CodeOf(row);
    for (const char* p = row.fixups; *p != '\0';) {
        char* end = nullptr;
        size_t at = std::strtoul(p, &end, 10);
        uint32_t word = (code[at] | code[at + 1] << 8) + address;
        code[at] = uint8_t(word);
        code[at + 1] = uint8_t(word >> 8);
        p = *end == ',' ? end + 1 : end;
    }
    return code;
}

// Runs `main` with the routine placed behind it; "routine" names its address in `main`.
tqvm::RunResult RunPlaced(const char* name, const std::string& main)
{
    std::string text = tqvmtest::Boot(main + "\n  RET\nroutine:\n");
    for (uint8_t byte : Placed(*FindSysFuncRow(name), uint32_t(vmasm::Assemble(text).size())))
        text += "  DB " + std::to_string(byte) + "\n";
    return tqvmtest::RunCode(text);
}

// The console output of such a run, or its fault.
std::string RunWith(const char* name, const std::string& main)
{
    tqvm::RunResult r = RunPlaced(name, main);
    return r.status == tqvm::RunStatus::Ended ? r.console : "[" + r.fault + "]" + r.console;
}

} // namespace

TEST_F(SysFuncTest, TableRows)
{
    int32_t count = 0;
    std::vector<bool> ordinals(33, false);
    for (const SysFuncRow* row = SysFuncTable; row->name[0] != '\0'; ++row, ++count) {
        if (count > 0) {
            EXPECT_LT(SymCompare(row[-1].name, row->name, true), 0) << row->name;
        }
        ASSERT_LT(row->ordinal, 33);
        EXPECT_FALSE(ordinals[row->ordinal]) << row->name;
        ordinals[row->ordinal] = true;
        EXPECT_EQ(FindSysFuncRow(row->name), row);
    }
    EXPECT_EQ(count, 33);
    // The four rows whose bytes are given keep them.
    struct { const char* name; const char* bytes; } given[] = {
        {"$CStrPrefix", "23 FB FF FE 1A 24 F9 FF FE 16 FA F9 FF 07 03"},
        {"$objectIterator", "24 F4 FF 24 F6 FF D2 24 F4 FF 24 FA FF 36 27 F4 FF 0D F8 FF C8 24 F8 "
                            "FF 7D 03 E4 FF 07 08"},
        {"$vtblPtrInit", "24 F8 FF 7D 04 18 00 24 F4 FF 24 F6 FF 2D 24 F6 FF 24 FA FF 36 27 F6 FF "
                         "0D F8 FF C8 01 E1 FF 07 08"},
        {"$PortMask", "23 FB FF FE A2 26 FA FF 23 FA FF 7C 04 13 00 1B 23 00 1A 07 23 FA FF 6C "
                      "CA 82 36 1A 01 FE 59 26 FA FF 07 01 01 02 04 08 10 20 40 80"},
    };
    for (const auto& g : given)
        EXPECT_EQ(CodeOf(*FindSysFuncRow(g.name)), vdtest::HexBytes(g.bytes)) << g.name;
    EXPECT_STREQ(FindSysFuncRow("$PortMask")->fixups, "16");
}

// Bytes of the table a routine keeps behind its code.
size_t TableBytes(const std::string& name)
{
    if (name == "$PortMask")
        return 8;
    if (name == "$PBDTMF")
        return 64;
    return name == "$OpenPWM8" || name == "$PWM8" || name == "$ClosePWM8" ? 28 : 0;
}

bool Given(const std::string& name)
{
    return name == "$CStrPrefix" || name == "$objectIterator" || name == "$vtblPtrInit" ||
           name == "$PortMask";
}

// Every routine with code: sound control flow and stack discipline, its stack figure the
// one the walk finds, and every return removing exactly its parameter bytes.
TEST_F(SysFuncTest, CodePassesTheChecker)
{
    for (const SysFuncRow* row = SysFuncTable; row->name[0] != '\0'; ++row) {
        if (row->length == 0)
            continue;
        std::vector<uint8_t> code = CodeOf(*row);
        // Data behind the last return (a table) is not code.
        size_t end = code.size() - TableBytes(row->name);
        VmTestContext context;
        VmCheckOptions options;
        options.context = &context;
        // "$objectIterator" calls a method that takes its object (2 bytes) at offset 6.
        context.indirectCalls = {{6, -6, 0, false}};
        VmCheckResult result = CheckVmCode(code.data(), end, options);
        EXPECT_TRUE(result.Ok()) << row->name << ": " << (result.Ok() ? "" : result.problems[0]);
        // A figure never understates; the routines written here state exactly theirs.
        EXPECT_LE(result.maxDepth, row->stackUse) << row->name;
        if (!Given(row->name)) {
            EXPECT_EQ(result.maxDepth, row->stackUse) << row->name;
        }
        VmInstrView v;
        for (size_t at = 0; at < end && DecodeVmInstr(code.data() + at, end - at, v); at += v.length) {
            if (v.bytes[0] == RET || v.bytes[0] == RET_B || v.bytes[0] == RET_W) {
                EXPECT_EQ(int32_t(v.operand), row->paramBytes) << row->name << " at " << at;
            }
        }
    }
}

TEST_F(SysFuncTest, GetAndGenerate)
{
    EXPECT_EQ(SysFunc::Table(), nullptr);
    SysFunc* strNew = SysFunc::Get("$strnew", &compiler);
    ASSERT_NE(strNew, nullptr);
    EXPECT_STREQ(strNew->Name(), "$StrNew");
    EXPECT_EQ(SysFunc::Get("$StrNew", nullptr), strNew);
    EXPECT_EQ(SysFunc::Get("$NoSuchRoutine", &compiler), nullptr);
    EXPECT_EQ(SysFunc::Get("", &compiler), nullptr);
    EXPECT_EQ(strNew->GetBlock(), compiler.GetSystemModule());
    EXPECT_EQ(strNew->DataType(), DtypeStr);
    EXPECT_EQ(strNew->ParamBytes(), 2);
    EXPECT_EQ(strNew->StackUse(true), strNew->Row().stackUse + 2 + 4);

    // A routine asked for without a block still belongs to the system module.
    SysFunc* right = SysFunc::Get("$Right", nullptr);
    EXPECT_EQ(right->GetBlock(), compiler.GetSystemModule());
    EXPECT_EQ(SysFunc::Table()->Head(), strNew);

    SysFunc* mask = SysFunc::Get("$PortMask", &compiler);
    EXPECT_EQ(mask->EmitCode(nullptr, nullptr), 44u);
    EXPECT_EQ(mask->EmitCode(nullptr, nullptr), 44u);
    EXPECT_EQ(mask->CodeSize(), 44u);
    uint32_t major, minor, build;
    compiler.MinVersion(&major, &minor, &build);
    EXPECT_EQ(major * 10000 + minor * 100 + build, 10502u);
    // Placing rebases the table address at offset 16.
    mask->CodeBuffer()->SetBase(0x300);
    EXPECT_EQ(vdtest::Le16(CodeBytes(*mask->CodeBuffer()), 16), 0x323);

    // Generating the PWM routine records the fixup of its table address.
    SysFunc* open = SysFunc::Get("$OpenPWM8", &compiler);
    open->EmitCode(nullptr, nullptr);
    open->CodeBuffer()->SetBase(0x1000);
    EXPECT_EQ(vdtest::Le16(CodeBytes(*open->CodeBuffer()), 26),
              0x1000 + int(open->CodeSize()) - 28);
}

// StrReplace(text, find, replacement, start, ...): the result descriptor, the three texts
// in String temporaries of the caller, the numbers.
std::string Replace(const char* text, const char* find, const char* replacement, const char* rest)
{
    return std::string("ADDSP_B 12\n PSHI_W 0xE000\n CVTD_W\n PSHI_S \"") + text + "\"\n TMP_STR 0\n" +
           "PSHI_S \"" + find + "\"\n TMP_STR 4\n PSHI_S \"" + replacement + "\"\n TMP_STR 8\n PSHI_W " +
           rest + "\n CALL routine\n STK_STR\n SCALL OUTSTR\n FREER_STR 0\n FREER_STR 4\n FREER_STR 8";
}

TEST_F(SysFuncTest, StringRoutinesRun)
{
    struct { const char* name; std::string main; const char* out; } cases[] = {
        // Right(text, count): the result descriptor, the text in a temporary, the count.
        {"$Right", "ADDSP_B 4\n PSHI_W 0xE000\n CVTD_W\n PSHI_S \"Hello\"\n TMP_STR 0\n PSHI_W 3\n"
                   "CALL routine\n STK_STR\n SCALL OUTSTR\n FREER_STR 0", "llo"},
        {"$Right", "ADDSP_B 4\n PSHI_W 0xE000\n CVTD_W\n PSHI_S \"Hi\"\n TMP_STR 0\n PSHI_W 9\n"
                   "CALL routine\n STK_STR\n SCALL OUTSTR", "Hi"},
        {"$StrNew", "PSHI_W 0xE000\n CVTD_W\n PSHI_B 42\n PSHI_B 3\n CALL routine\n STK_STR\n"
                    "SCALL OUTSTR", "***"},
        {"$StrReplace", Replace("a-b-c", "-", "+", "1\n PSHI_W 0xFFFF\n PSHI_B 0"), "a+b+c"},
        {"$StrReplace", Replace("a-b-c", "-", "<>", "3\n PSHI_W 1\n PSHI_B 0"), "a-b<>c"},
        {"$StrReplace", Replace("aXbx", "x", "", "1\n PSHI_W 0xFFFF\n PSHI_B 255"), "ab"},
        {"$StrReplace", Replace("abc", "", "+", "1\n PSHI_W 0xFFFF\n PSHI_B 0"), "abc"},
        // From 0 the search starts at 1 (StrFind from 0 finds nothing).
        {"$StrReplace", Replace("a-b-c", "-", "+", "0\n PSHI_W 0xFFFF\n PSHI_B 0"), "a+b+c"},
        // In-place conversions into a String variable at 0x100, then printed.
        {"$CStrPrefix", "INIT_AN_STR 0x100\n PSHI_S \"42\"\n POPA_S 0x100\n PSHI_W 0x100\n PSHI_B 45\n"
                        "CALL routine\n PSHI_W 0x100\n SCALL OUTSTR", "-42"},
        {"$CStrDigits", "INIT_AN_STR 0x100\n PSHI_S \"42\"\n POPA_S 0x100\n PSHI_W 0x100\n PSHI_B 5\n"
                        "CALL routine\n PSHI_W 0x100\n SCALL OUTSTR", "00042"},
        {"$CStrDigits", "INIT_AN_STR 0x100\n PSHI_S \"12345\"\n POPA_S 0x100\n PSHI_W 0x100\n"
                        "PSHI_B 3\n CALL routine\n PSHI_W 0x100\n SCALL OUTSTR", "345"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunWith(c.name, c.main), c.out) << c.name << ": " << c.main;
}

// The number-to-text routines as CStrHex calls them: the result descriptor, the value,
// the addresses of both and the size; the value dropped, the result made a String.
TEST_F(SysFuncTest, ConversionRoutinesRun)
{
    auto call = [](const char* push, int size) {
        return std::string("PSHI_W 0xE000\n CVTD_W\n") + push + "\n PSHS_A " + std::to_string(-size - 4) +
               "\n PSHS_A " + std::to_string(-size - 2) + "\n PSHI_B " + std::to_string(size) +
               "\n CALL routine\n ADDSP_B " + std::to_string(-size) + "\n STK_STR\n SCALL OUTSTR";
    };
    struct { const char* name; const char* push; int size; const char* out; } cases[] = {
        {"$CStrHex", "PSHI_B 0xAB", 1, "ab"},
        {"$CStrHex", "PSHI_W 0x0102", 2, "0102"},
        {"$CStrHex", "PSHI_D 0xDEADBEEF", 4, "deadbeef"},
        {"$CStrHex2", "PSHI_W 0x000F", 2, "F"},
        {"$CStrHex2", "PSHI_D 0", 4, "0"},
        {"$CStrHex2", "PSHI_D 0x00ABC000", 4, "ABC000"},
        {"$CStrBin", "PSHI_B 5", 1, "101"},
        {"$CStrBin", "PSHI_W 0", 2, "0"},
        {"$CStrBin", "PSHI_W 0x8001", 2, "1000000000000001"},
        {"$CStrDec", "PSHI_B 200", 1, "200"},
        {"$CStrDec", "PSHI_W 65535", 2, "65535"},
        {"$CStrDec", "PSHI_D 4000000000", 4, "4000000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunWith(c.name, call(c.push, c.size)), c.out) << c.name << " " << c.push;
}

TEST_F(SysFuncTest, ValueRoutinesRun)
{
    // $StrToVal(text, ok): the result room, the text, the flag's address (0x120 or none).
    auto value = [](const char* text, bool withFlag) {
        return std::string("ADDSP_B 4\n PSHI_S \"") + text + "\"\n PSHI_W " + (withFlag ? "0x120" : "0") +
               "\n CALL routine\n SCALL CVTS_L\n SCALL OUTSTR" +
               (withFlag ? "\n PSHI_B 47\n SCALL OUTC\n PSHA_B 0x120\n SCALL CVTS_X\n SCALL OUTSTR" : "");
    };
    struct { const char* text; bool flag; const char* out; } cases[] = {
        {"  -&H1f", true, "-31/True"}, {"123abc", false, "123"}, {"0x10", false, "16"},
        {"&B101", false, "5"},         {"&o17", false, "15"},    {"+7", false, "7"},
        {"xyz", true, "0/False"},      {"", true, "0/False"},    {"4294967295", false, "-1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunWith("$StrToVal", value(c.text, c.flag)), c.out) << c.text;
}

TEST_F(SysFuncTest, MemoryRoutinesRun)
{
    // Bytes "hello" at 0x200 and "hellO" at 0x210, set by the code itself.
    const std::string setup =
        "PSHI_S \"hello\"\n POPA_D 0x1F0\n" // a descriptor copy is not needed: poke the bytes
        "PSHI_D 0x6C6C6568\n POPA_D 0x200\n PSHI_B 0x6F\n POPA_B 0x204\n PSHI_B 0\n POPA_B 0x205\n"
        "PSHI_D 0x6C6C6568\n POPA_D 0x210\n PSHI_B 0x4F\n POPA_B 0x214\n";
    auto print = [](const char* convert) { return std::string("\n SCALL ") + convert + "\n SCALL OUTSTR"; };
    struct { const char* name; std::string main; const char* out; } cases[] = {
        {"$MemIdx", "ADDSP_B 2\n PSHI_W 0x200\n PSHI_W 5\n PSHI_B 108\n PSHI_B 0\n CALL routine" +
                    print("CVTS_W"), "2"},
        {"$MemIdx", "ADDSP_B 2\n PSHI_W 0x200\n PSHI_W 5\n PSHI_B 120\n PSHI_B 0\n CALL routine" +
                    print("CVTS_W"), "65535"},
        {"$MemIdx", "ADDSP_B 2\n PSHI_W 0x200\n PSHI_W 5\n PSHI_B 104\n PSHI_B 255\n CALL routine" +
                    print("CVTS_W"), "1"},
        {"$StrIdx", "ADDSP_B 2\n PSHI_W 0x200\n PSHI_W 10\n PSHI_B 0\n CALL routine" + print("CVTS_W"),
         "5"},
        {"$BlockCompare", "ADDSP_B 1\n PSHI_W 0x200\n PSHI_W 0x210\n PSHI_W 4\n CALL routine" +
                          print("CVTS_X"), "True"},
        {"$BlockCompare", "ADDSP_B 1\n PSHI_W 0x200\n PSHI_W 0x210\n PSHI_W 5\n CALL routine" +
                          print("CVTS_X"), "False"},
        // The boot code starts with LODSP (0x10) and the word 0x0400: find the 4 of it.
        {"$ProgMemIdx", "ADDSP_B 2\n PSHI_D 0\n PSHI_W 8\n PSHI_B 4\n PSHI_B 0\n CALL routine" +
                        print("CVTS_W"), "2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunWith(c.name, setup + c.main), c.out) << c.name << ": " << c.main;
}

TEST_F(SysFuncTest, CrcRoutinesRun)
{
    // "123456789" at 0x200; the catalogued check values of four CRC forms.
    const std::string setup = "PSHI_D 0x34333231\n POPA_D 0x200\n PSHI_D 0x38373635\n POPA_D 0x204\n"
                              "PSHI_B 0x39\n POPA_B 0x208\n";
    struct { const char* name; const char* args; const char* convert; const char* out; } cases[] = {
        {"$CRC16", "ADDSP_B 2\n PSHI_W 0x200\n PSHI_W 9\n PSHI_W 0x8005\n PSHI_W 0\n PSHI_B 0", "CVTS_W",
         "65256"},  // 0xFEE8
        {"$CRC16", "ADDSP_B 2\n PSHI_W 0x200\n PSHI_W 9\n PSHI_W 0x8005\n PSHI_W 0\n PSHI_B 1", "CVTS_W",
         "47933"},  // 0xBB3D
        {"$CRC32", "ADDSP_B 4\n PSHI_W 0x200\n PSHI_W 9\n PSHI_D 0x04C11DB7\n PSHI_D 0xFFFFFFFF\n PSHI_B 1",
         "CVTS_D", "873187033"},  // 0x340BC6D9, the complement of 0xCBF43926
        {"$CRC32", "ADDSP_B 4\n PSHI_W 0x200\n PSHI_W 9\n PSHI_D 0x04C11DB7\n PSHI_D 0xFFFFFFFF\n PSHI_B 0",
         "CVTS_D", "58124007"},  // 0x0376E6E7
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunWith(c.name, setup + c.args + "\n CALL routine\n SCALL " + c.convert +
                                                "\n SCALL OUTSTR"),
                  c.out)
            << c.name << " " << c.args;
}

TEST_F(SysFuncTest, PinRoutinesRun)
{
    auto trace = [](const char* name, const std::string& main) {
        tqvm::RunResult r = RunPlaced(name, main);
        return r.status == tqvm::RunStatus::Ended ? tqvm::PinTrace(r.pins) : r.fault;
    };
    // Pin B1 (137): made an output (driven low); toggled (made an output, then inverted)
    // twice; driven high and turned round to a pulled-up input and back.
    EXPECT_EQ(trace("$PinOutput", "PSHI_B 137\n CALL routine"), "0 137 0\n");
    EXPECT_EQ(trace("$PinToggle", "PSHI_B 137\n CALL routine\n PSHI_B 137\n CALL routine"),
              "0 137 0\n0 137 1\n0 137 0\n");
    EXPECT_EQ(trace("$PinReverse", "PSHI_B 137\n PSHI_B 1\n PUTPIN\n PSHI_B 137\n CALL routine\n"
                                   "PSHI_B 137\n CALL routine"),
              "0 137 1\n0 137 P\n0 137 1\n");
    // PULSOUT inverts a low pin for 10 ms: 9216 pulse timer units, 5.12 ticks of the clock.
    EXPECT_EQ(trace("$PBPulseOut", "PSHI_B 137\n PSHI_D 0x3C23D70A\n CALL routine"),
              "0 137 1\n5 137 0\n");
    // PWM for 100 ms: 51.2, cut to 51, ticks of the clock.
    EXPECT_EQ(trace("$PBPWM", "PSHI_B 137\n PSHI_B 200\n PSHI_B 100\n CALL routine"),
              "0 137 1\n51 137 Z\n");
    // DTMFOUT with the tones 1 and # (11), on 200 and off 50 ms (102.4 and 25.6 ticks):
    // the pin sounds twice.
    EXPECT_EQ(trace("$PBDTMF", "ADDSP_B 4\n PSHI_B 1\n SCALL STRCHR\n PSHI_B 11\n SCALL STRCHR\n"
                               "SCALL STRCAT\n POPR_S 0\n PSHI_B 137\n PSHI_W 200\n PSHI_W 50\n"
                               "PSHR_A 0\n CALL routine\n FREER_STR 0"),
              "0 137 1\n102 137 0\n127 137 1\n229 137 0\n");
    EXPECT_EQ(RunWith("$PBCount", "ADDSP_B 2\n PSHI_B 137\n PSHI_W 100\n CALL routine\n"
                                            "SCALL CVTS_W\n SCALL OUTSTR"),
              "0");
}

// PWM through the timer registers: the Boolean result, then the registers the routine set.
TEST_F(SysFuncTest, PwmRoutinesRun)
{
    auto show = [](const char* result, std::initializer_list<const char*> loads) {
        std::string text = std::string("\n SCALL ") + result + "\n SCALL OUTSTR";
        for (const char* load : loads)
            text += std::string("\n PSHI_B 32\n SCALL OUTC\n ") + load + "\n SCALL " +
                    (load[5] == 'W' ? "CVTS_W" : "CVTS_B") + "\n SCALL OUTSTR";
        return text;
    };
    struct { const char* name; std::string main; const char* out; } cases[] = {
        // 1 kHz on channel 1: 14746 counts at the prescaler 1; pin D5 an output.
        {"$OpenPWM", "ADDSP_B 1\n PSHI_B 1\n PSHI_D 0x447A0000\n PSHI_B 0\n CALL routine" +
                     show("CVTS_X", {"PSHA_W 0x86", "PSHA_B 0x80", "PSHA_B 0x81", "PSHA_B 0x2A"}),
         "True 14745 130 25 32"},
        // 10 Hz needs the prescaler 64 (clock select 3).
        {"$OpenPWM", "ADDSP_B 1\n PSHI_B 2\n PSHI_D 0x41200000\n PSHI_B 0\n CALL routine" +
                     show("CVTS_X", {"PSHA_W 0x86", "PSHA_B 0x80", "PSHA_B 0x81"}),
         "True 23039 34 27"},
        {"$OpenPWM", "ADDSP_B 1\n PSHI_B 3\n PSHI_D 0x447A0000\n PSHI_B 0\n CALL routine" +
                     show("CVTS_X", {}), "False"},
        {"$PWM", "PSHI_W 14745\n POPA_W 0x86\n ADDSP_B 1\n PSHI_B 2\n PSHI_W 2500\n CALL routine" +
                 show("CVTS_X", {"PSHA_W 0x8A"}), "True 3686"},
        {"$PWM", "ADDSP_B 1\n PSHI_B 1\n PSHI_W 10001\n CALL routine" + show("CVTS_X", {}), "False"},
        {"$ClosePWM", "PSHI_B 0xA2\n POPA_B 0x80\n PSHI_B 0x19\n POPA_B 0x81\n ADDSP_B 1\n"
                      "PSHI_B 1\n CALL routine" + show("CVTS_X", {"PSHA_B 0x80", "PSHA_B 0x81"}),
         "True 34 25"},
        {"$ClosePWM", "PSHI_B 0x82\n POPA_B 0x80\n PSHI_B 0x19\n POPA_B 0x81\n ADDSP_B 1\n"
                      "PSHI_B 1\n CALL routine" + show("CVTS_X", {"PSHA_B 0x80", "PSHA_B 0x81"}),
         "True 2 0"},
        // 8-bit: channel 3 is timer 2's A output on pin D7.
        {"$OpenPWM8", "ADDSP_B 1\n PSHI_B 3\n PSHI_D 0x447A0000\n PSHI_B 0\n CALL routine" +
                      show("CVTS_X", {"PSHA_B 0xB0", "PSHA_B 0xB1", "PSHA_B 0x2A"}),
         "True 131 4 128"},
        {"$OpenPWM8", "ADDSP_B 1\n PSHI_B 2\n PSHI_D 0x46FA0000\n PSHI_B 0\n CALL routine" +
                      show("CVTS_X", {"PSHA_B 0x44", "PSHA_B 0x45", "PSHA_B 0x24"}),
         "True 35 1 16"},
        {"$PWM8", "ADDSP_B 1\n PSHI_B 3\n PSHI_W 2500\n CALL routine" + show("CVTS_X", {"PSHA_B 0xB3"}),
         "True 63"},
        {"$ClosePWM8", "PSHI_B 0x83\n POPA_B 0xB0\n PSHI_B 4\n POPA_B 0xB1\n ADDSP_B 1\n"
                       "PSHI_B 3\n CALL routine" + show("CVTS_X", {"PSHA_B 0xB0", "PSHA_B 0xB1"}),
         "True 3 0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunWith(c.name, c.main), c.out) << c.name << ": " << c.main;
}

TEST_F(SysFuncTest, PortRoutinesRun)
{
    // Pin D5 (128 + 3 * 8 + 5): its registers lie at 0x29 (input), 0x2A, 0x2B; its mask is 0x20.
    EXPECT_EQ(RunWith("$PortAddr", "ADDSP_B 2\n PSHI_B 157\n PSHI_B 1\n CALL routine\n"
                                             "SCALL CVTS_W\n SCALL OUTSTR\n ADDSP_B 2\n PSHI_B 157\n"
                                             "PSHI_B 0\n CALL routine\n SCALL CVTS_W\n SCALL OUTSTR"),
              "4243");
    EXPECT_EQ(RunWith("$PortMask", "ADDSP_B 1\n PSHI_B 157\n CALL routine\n"
                                             "SCALL CVTS_B\n SCALL OUTSTR"),
              "32");
}
