// The predefined constants a module's source can test: the compiler's constants (the
// version and the -D definitions), the option constants whose values follow the
// settings, the pin constants and the marker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/util/dtype.h"
#include "compiler/core/compiler.h"
#include "compiler/core/module.h"
#include "compiler/core/symtab.h"
#include "compiler/driver/argsource.h"
#include "compiler/driver/predefined.h"
#include "compiler/driver/runsettings.h"
#include "compiler/front/sourcereader.h"
#include "compiler/target/devtables.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"

namespace {

// Each test starts from a new compiler set to device 1 and VM code, with one module named "m".
// Tests call DefineModuleConstants to fill a SourceReader and then look constants up by name
// through Value and Text.
class PredefinedTest : public testing::Test {
protected:
    PredefinedTest() : compiler(VANDREL_BIN_DIR "/vandrel") {
        compiler.SetTargetDevice(1, nullptr, nullptr);
        compiler.SetCodeType(CodeTypeVm);
        module = compiler.NewModule("m", "m.bas");
    }

    // The value of a constant the module's reader holds.
    ExprTerm* Value(SourceReader& reader, const char* name) {
        // The expectation records a missing constant but lets the test go on, so the result can be
        // null. It is also null for a constant that exists without a value.
        Constant* constant = reader.FindDefine(name);
        EXPECT_NE(nullptr, constant) << name;
        return constant ? constant->GetValue() : nullptr;
    }

    std::string Text(SourceReader& reader, const char* name) {
        ExprTerm* term = Value(reader, name);
        return term && term->Text() ? std::string(term->Text(), term->TextLength()) : "<none>";
    }

    // Applies command-line arguments to the compiler as the entry does.
    int Arguments(std::vector<std::string> words) {
        // A program name goes in first, as in a real argument vector. The insertion must come
        // before the pointers are taken, since it can move the strings that argv points into.
        words.insert(words.begin(), "vandrel");
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        RunSettings settings;
        settings.compiler = &compiler;
        ArgSource source(static_cast<int>(argv.size()), argv.data(), &settings, stderr);
        return source.Process();
    }

    Compiler compiler;
    Module* module;
};

TEST_F(PredefinedTest, VersionConstantsAndTheMarker) {
    SourceReader reader;
    compiler.DefineModuleConstants(module, &reader);
    // The value packs the version as major * 65536 + minor * 256 + build: 4 * 65536 + 3 * 256 + 14
    // = 262926, which agrees with the "4.3.14" below.
    EXPECT_EQ(262926u, Value(reader, "Version.Value")->Word());
    EXPECT_EQ(DtypeULong, Value(reader, "Version.Value")->DataType());
    EXPECT_EQ("4.3.14", Text(reader, "Version.String"));
    EXPECT_EQ(3u, Value(reader, "Version.Minor")->Word());
    EXPECT_EQ(1u, Value(reader, "__vandrel")->Word());
    EXPECT_EQ(DtypeIntegral, reader.FindDefine("__vandrel")->DataType());
    // Copies live in the module; the compiler's own constants are system-defined.
    EXPECT_EQ(module, reader.FindDefine("Version.Major")->GetBlock());
    EXPECT_TRUE(compiler.ConstantsTable()->Lookup("Version.Major")->IsSystemDefined());
}

TEST_F(PredefinedTest, OptionConstantsFollowTheSettingsWhenAsked) {
    SourceReader reader;
    compiler.DefineModuleConstants(module, &reader);
    EXPECT_EQ("TQVM", Text(reader, "Option.TargetCode"));
    EXPECT_EQ("", Text(reader, "Option.NativeCodeType"));
    EXPECT_EQ("TQ24", Text(reader, "Option.TargetDevice"));
    EXPECT_EQ(DtypeBool, Value(reader, "Option.TargetIsTQ")->DataType());
    // Only the low byte of the Boolean is compared.
    EXPECT_EQ(1u, Value(reader, "Option.TargetIsTQ")->Word() & 0xFF);
    EXPECT_EQ(0u, Value(reader, "Option.Base")->Word());
    EXPECT_STREQ("option constant", reader.FindDefine("Option.Base")->KindName());

    // This constant is defined but has no value here, so the lookup succeeds while GetValue gives
    // null and PushValue reports false.
    Constant* classType = reader.FindDefine("Option.ClassType");
    ASSERT_NE(nullptr, classType);
    EXPECT_EQ(nullptr, classType->GetValue());
    ValueStack stack;
    stack.Init(2);
    EXPECT_FALSE(classType->PushValue(&stack));

    // The same constants answer from the settings of the moment.
    compiler.SetTargetDevice(LookupDeviceName("TQ24n"), nullptr, nullptr);
    compiler.SetCodeType(CodeTypeCpp);
    module->SetArrayBase(1);
    EXPECT_EQ("Native", Text(reader, "Option.TargetCode"));
    EXPECT_EQ("C++", Text(reader, "Option.NativeCodeType"));
    EXPECT_EQ(1u, Value(reader, "Option.Base")->Word());

    // A value given to an option constant is refused.
    Constant* base = reader.FindDefine("Option.Base");
    base->SetValue(ExprTerm::NewUnsignedLong(module, 9), true);
    EXPECT_EQ(1u, base->GetValue()->Word());
}

TEST_F(PredefinedTest, PinConstantsNameTargetPins) {
    // The constants are built directly, without a reader. The device has no pin "Q.9", so that one
    // yields null.
    PinConstant pin("C.7", module);
    PinConstant none("Q.9", module);
    EXPECT_EQ(0, pin.Check());
    EXPECT_EQ(nullptr, none.GetValue());
    uint32_t major, minor, build;
    // The minimum version is read before and after the first successful GetValue, to show that a
    // plain pin number leaves it alone.
    compiler.MinVersion(&major, &minor, &build);
    EXPECT_EQ(1u, minor);
    ASSERT_NE(nullptr, pin.GetValue());
    EXPECT_EQ(0u, pin.GetValue()->Word() & 0x80);
    compiler.MinVersion(&major, &minor, &build);
    EXPECT_EQ(1u, minor) << "a pin number needs no newer machine";

    compiler.SetPortPinEncoding(true);
    // With port-pin encoding, bit 7 marks the form, the port index is multiplied by 8 and the bit
    // number is added: C is port 2, so C.7 gives 128 + 16 + 7 = 151. The same object gave a plain
    // number above, so the value follows the current setting. Asking for it in this form raises
    // the minimum version to 1.5.0.
    EXPECT_EQ(0x80u + 2 * 8 + 7, pin.GetValue()->Word());
    EXPECT_EQ(DtypeByte, pin.GetValue()->DataType());
    compiler.MinVersion(&major, &minor, &build);
    EXPECT_EQ(1u, major);
    EXPECT_EQ(5u, minor);
    EXPECT_EQ(0u, build);
    EXPECT_STREQ("pin constant", pin.KindName());
}

// -D and -U change the constants every module after them gets; a module that was given
// a copy keeps it.
TEST_F(PredefinedTest, DefineAndUndefineOptions) {
    // Process still returns 0 although Count is defined twice. The forms cover a hexadecimal
    // number, a real, a quoted string, a bare word taken as a string, and a name alone, which gets
    // the value 1. A built-in constant can be undefined too.
    ASSERT_EQ(0, Arguments({"-DCount=0x10", "-DRatio=2.5", "-DTitle=\"Hi there\"", "-DWord=abc",
                            "-DFlag", "-DCount=99", "-UVersion.Major"}));
    SourceReader first;
    compiler.DefineModuleConstants(module, &first);
    EXPECT_EQ(16u, Value(first, "Count")->Word()) << "a second definition is refused";
    EXPECT_EQ(DtypeULong, Value(first, "Count")->DataType());
    EXPECT_EQ(DtypeSng, Value(first, "Ratio")->DataType());
    EXPECT_DOUBLE_EQ(2.5, Value(first, "Ratio")->Real());
    EXPECT_EQ("Hi there", Text(first, "Title"));
    EXPECT_EQ("abc", Text(first, "Word"));
    EXPECT_EQ(1u, Value(first, "Flag")->Word());
    EXPECT_EQ(nullptr, first.FindDefine("Version.Major"));

    ASSERT_EQ(0, Arguments({"-UCount"}));
    SourceReader second;
    compiler.DefineModuleConstants(module, &second);
    EXPECT_EQ(nullptr, second.FindDefine("Count"));
    EXPECT_EQ(16u, Value(first, "Count")->Word());
}

// An empty name, a null string and a name already in the table each give null. Removing an unknown
// or null name leaves the table as it was.
TEST_F(PredefinedTest, ConstantsTableRefusals) {
    EXPECT_EQ(nullptr, compiler.DefineIntConstant("", 1, DtypeInt));
    EXPECT_EQ(nullptr, compiler.DefineStrConstant("S", nullptr));
    EXPECT_EQ(nullptr, compiler.DefineIntConstant("Version.Value", 1, DtypeInt));
    compiler.RemoveConstant("NoSuchName");
    compiler.RemoveConstant(nullptr);
    EXPECT_NE(nullptr, compiler.ConstantsTable()->Lookup("Version.Value"));
}

}  // namespace
