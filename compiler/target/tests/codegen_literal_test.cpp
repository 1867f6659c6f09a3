// Literals and names as the code generators spell them in C and C++ text; the
// string literal is checked by the host C compiler.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "common/util/numbers.h"
#include "compiler/core/code.h"
#include "compiler/core/symbol.h"
#include "testing/support/process.h"
#include "compiler/target/codegen.h"

extern char** environ;

namespace {

std::string TextOf(const Code& code) {
    return std::string(reinterpret_cast<const char*>(code.data), code.length);
}

std::string Written(CodeGen& gen, const std::function<void(CodeGen&, Code*)>& write) {
    Code code(CodeTypeC);
    write(gen, &code);
    return TextOf(code);
}

TEST(CodeGenLiteral, IntegersAndTypedConstants) {
    Native_CodeGen gen;
    struct {
        std::function<void(CodeGen&, Code*)> write;
        const char* text;
    } cases[] = {
        {[](CodeGen& g, Code* c) { g.EmitInteger(70000, false, c, true); }, "70000L"},
        {[](CodeGen& g, Code* c) { g.EmitInteger(static_cast<uint32_t>(-70000), true, c, true); },
         "-70000L"},
        {[](CodeGen& g, Code* c) { g.EmitInteger(65535, false, c, true); }, "65535"},
        {[](CodeGen& g, Code* c) { g.EmitInteger(static_cast<uint32_t>(-32768), true, c, true); },
         "-32768"},
        {[](CodeGen& g, Code* c) { g.EmitInteger(0xFFFFFFFF, false, c, false); }, "4294967295"},
        {[](CodeGen& g, Code* c) { g.EmitInteger(0x80000000, true, c, true); }, "-2147483648L"},
        {[](CodeGen& g, Code* c) { g.EmitTypedConstant(0x1FF, 2, c); }, "255"},
        {[](CodeGen& g, Code* c) { g.EmitTypedConstant(0x13, 11, c); }, "19"},
        {[](CodeGen& g, Code* c) { g.EmitTypedConstant(0x8000, 3, c); }, "INT16_MIN"},
        {[](CodeGen& g, Code* c) { g.EmitTypedConstant(0x7FFF, 3, c); }, "32767"},
        {[](CodeGen& g, Code* c) { g.EmitTypedConstant(200, 31, c); }, "200"},
        {[](CodeGen& g, Code* c) { g.EmitTypedConstant(40000, 31, c); }, "40000U"},
        {[](CodeGen& g, Code* c) { g.EmitTypedConstant(70000, 31, c); }, "70000UL"},
        {[](CodeGen& g, Code* c) { g.EmitTypedConstant(5, 4, c); }, "5L"},
        {[](CodeGen& g, Code* c) { g.EmitTypedConstant(0x80000000, 4, c); }, "INT32_MIN"},
        {[](CodeGen& g, Code* c) { g.EmitTypedConstant(0x18000, 5, c); }, "32768U"},
        {[](CodeGen& g, Code* c) { g.EmitTypedConstant(0x7FFF, 5, c); }, "32767"},
        {[](CodeGen& g, Code* c) { g.EmitTypedConstant(0xFFFFFFFF, 4, c); }, "-1L"},
        {[](CodeGen& g, Code* c) { g.EmitTypedConstant(0x12345, 5, c); }, "9029"},
        {[](CodeGen& g, Code* c) { g.EmitTypedConstant(0x10002, 19, c); }, "2"},
        {[](CodeGen& g, Code* c) { g.EmitTypedConstant(7, 6, c); }, "7UL"},
        {[](CodeGen& g, Code* c) { g.EmitFloatBits(1.0, c); }, "0x3f800000"},
        {[](CodeGen& g, Code* c) { g.EmitFormatted(255, "0x%04x", c, true); }, "0x00ffL"},
        {[](CodeGen& g, Code* c) { g.EmitIndent(2, c); }, "\t\t"},
        {[](CodeGen& g, Code* c) { g.EmitString(reinterpret_cast<const uint8_t*>("a\"\\"), 3, c); },
         "VD_STRING(\"a\\\"\\\\\", 3)"},
        {[](CodeGen& g, Code* c) {
             g.EmitStringLiteral(reinterpret_cast<const uint8_t*>("A\n\xE9"), 3, c);
         },
         "\"A\\x0a\\xe9\""},
        {[](CodeGen& g, Code* c) { g.EmitStringLiteral(nullptr, 3, c); }, "\"\""},
        {[](CodeGen& g, Code* c) {
             g.EmitStringLiteral(reinterpret_cast<const uint8_t*>("?a?\?\?="), 6, c);
         },
         "\"?a?\\?\\?=\""},
    };
    for (const auto& c : cases) EXPECT_EQ(Written(gen, c.write), c.text);
}

TEST(CodeGenLiteral, BooleansFollowTheLanguage) {
    Native_CodeGen gen;
    auto both = [](CodeGen& g, Code* c) {
        g.EmitBoolean(true, c);
        g.EmitBoolean(false, c);
    };
    EXPECT_EQ(Written(gen, both), "VD_TRUEVD_FALSE");
    EXPECT_EQ(gen.SetMode(CodeTypeCpp), static_cast<uint32_t>(CodeTypeCpp));
    EXPECT_EQ(Written(gen, both), "truefalse");
    EXPECT_EQ(gen.SetMode(4), static_cast<uint32_t>(CodeTypeCpp));
    EXPECT_EQ(gen.SetMode(CodeTypeVm), static_cast<uint32_t>(CodeTypeCpp));
}

TEST(CodeGenLiteral, RealsThatCCannotSpellBecomeZero) {
    Native_CodeGen gen;
    auto real = [&](double value) {
        return Written(gen, [value](CodeGen& g, Code* c) { g.EmitReal(value, c); });
    };
    char zero[RealTextSize], half[RealTextSize];
    FormatReal(0.0, RealGeneralForm, zero);
    FormatReal(1.5, RealGeneralForm, half);
    EXPECT_EQ(real(std::numeric_limits<double>::infinity()), zero);
    EXPECT_EQ(real(-std::numeric_limits<double>::infinity()), zero);
    EXPECT_EQ(real(std::nan("")), zero);
    EXPECT_EQ(real(std::numeric_limits<double>::denorm_min()), zero);
    EXPECT_EQ(real(1.5), half);
}

// A literal gives the single-precision value back: seven digits where they do, up to nine
// where they would not (pi / 180 in seven decimals makes 180 degrees 3.141594 radians).
TEST(CodeGenLiteral, RealsReadBackAsTheSameSingle) {
    Native_CodeGen gen;
    auto real = [&](double value) {
        return Written(gen, [value](CodeGen& g, Code* c) { g.EmitReal(value, c); });
    };
    const double pi = 3.14159265358979323846;
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {3.141593, "3.141593"},
        {0.1, "0.1"},
        {1.0, "1.0"},
        {-2.5, "-2.5"},
        {1.0e7, "1.0E+7"},
        {pi / 180.0, "0.017453292"},
        {180.0 / pi, "57.29578"},
        {16777217.0, "16777216.0"},
        {1.0e-5 / 3.0, "3.3333333e-06"},
    };
    for (const auto& c : cases) {
        std::string text = real(c.value);
        EXPECT_EQ(text, c.text) << c.value;
        EXPECT_EQ(static_cast<float>(std::strtod(text.c_str(), nullptr)),
                  static_cast<float>(c.value))
            << text;
    }
}

TEST(CodeGenLiteral, SymbolsWithPrefixAndSuffix) {
    Native_CodeGen gen;
    Symbol symbol("count", 3, 0u);
    auto write = [&](CodeGen& g, Code* c) {
        g.EmitSymbolType(&symbol, c, "(", " ");
        g.EmitSymbolName(&symbol, c, nullptr, ")");
        g.EmitSymbolName(nullptr, c, "x", "y");
    };
    std::string type = Written(gen, [&](CodeGen&, Code* c) { symbol.EmitCType(&gen, c); });
    std::string name = Written(gen, [&](CodeGen&, Code* c) { symbol.EmitCName(&gen, c, 0); });
    EXPECT_EQ(Written(gen, write), "(" + type + " " + name + ")");
}

TEST(CodeGenLiteral, TqvmGeneratorWritesNoText) {
    TQVM_CodeGen gen;
    EXPECT_EQ(gen.SetMode(CodeTypeC), static_cast<uint32_t>(CodeTypeVm));
    Symbol symbol("count", 3, 0u);
    EXPECT_EQ(Written(gen,
                      [&](CodeGen& g, Code* c) {
                          g.EmitInteger(5, true, c, false);
                          g.EmitBoolean(true, c);
                          g.EmitStringLiteral(reinterpret_cast<const uint8_t*>("x"), 1, c);
                          g.EmitSymbolName(&symbol, c, "a", "b");
                          g.EmitReal(1.0, c);
                      }),
              "");
}

// Every byte value, each followed by a hex digit, must come out of the C
// compiler exactly as it went in.
TEST(CodeGenLiteral, StringLiteralsSurviveTheCCompiler) {
    const char digits[] = "0123456789abcdefABCDEF";
    std::string expected;
    Code program(CodeTypeC);
    program.Append("#include <stdio.h>\nstatic const char text[] =\n");
    Native_CodeGen gen;
    for (int byte = 0; byte < 256; byte++) {
        uint8_t pair[2] = {static_cast<uint8_t>(byte), static_cast<uint8_t>(digits[byte % 22])};
        expected.append(reinterpret_cast<const char*>(pair), 2);
        program.Append("\t");
        gen.EmitStringLiteral(pair, 2, &program);
        program.Append("\n");
    }
    // Runs of question marks before every trigraph character: a strict C or
    // C++11 compiler would turn "??=" into "#".
    std::string trigraphs = "?";
    for (char c : std::string("=/'()!<>-")) trigraphs += std::string("??") + c;
    trigraphs += "?";
    expected += trigraphs;
    program.Append("\t");
    gen.EmitStringLiteral(reinterpret_cast<const uint8_t*>(trigraphs.data()),
                          static_cast<uint32_t>(trigraphs.size()), &program);
    program.Append(
        ";\nint main(void) {\n\tfwrite(text, 1, sizeof text - 1, stdout);\n"
        "\treturn 0;\n}\n");

    // C as the native build compiles it, and C++ in its strict C++11 mode.
    for (const char* compiler : {"cc", "c++"}) {
        std::vector<std::string> command = {compiler, "-Wall", "-Werror"};
        if (compiler == std::string("c++"))
            command.insert(command.end(), {"-std=c++0x", "-x", "c++"});
        else
            command.push_back("-std=c11");
        vdtest::RunResult run = vdtest::BuildAndRun(TextOf(program), command);
        ASSERT_EQ(run.status, 0) << compiler << run.err;
        EXPECT_EQ(run.out, expected) << compiler;
    }
}

}  // namespace
