// The compiler's helper procedures: the table of names by key, made once per key for
// TQVM code only, and the bytecode of each helper.
#include "compiler/routines/helperproc.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "compiler/core/tests/model_fixture.h"
#include "compiler/model/usertype.h"
#include "compiler/output/vminstr.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/routines/parameter.h"
#include "compiler/routines/sysfunc.h"
#include "compiler/target/codegen.h"
#include "testing/tqvm/tests/tqvmtest.h"

namespace {

// Frame bytes an instruction reads or writes: a slot that holds a pointer for the
// indirect forms and the address form, else the width its name ends in.
int32_t FrameWidth(const VmInstrView& v) {
    const std::string name = v.op->mnemonic;
    if (name.find("IR_") != std::string::npos || name.ends_with("_A")) return 2;
    return name.ends_with("_B") ? 1 : name.ends_with("_D") ? 4 : 2;
}

// The helper's own parameters: the run of frame bytes just below the return link
// (offset -4) that its code reads or writes.
int32_t ParameterBytes(const Bytes& code) {
    std::set<int32_t> touched;
    VmInstrView v;
    for (size_t at = 0; at < code.size() && DecodeVmInstr(code.data() + at, code.size() - at, v);
         at += v.length) {
        if (!v.op || !(v.op->operandFlags & VMF_FRAME)) continue;
        const auto offset = static_cast<int16_t>(v.operand);
        for (int32_t i = 0; i < FrameWidth(v); i++) touched.insert(offset + i);
    }
    int32_t bytes = 0;
    while (touched.count(-5 - bytes)) bytes++;
    return bytes;
}

// A stand-in for the image writer: the single string release helper placed at 0.
VmTestContext ReleasePlacedAtZero(Procedure* release) {
    const Bytes code = CodeBytes(*release->CodeBuffer());
    VmTestContext placed;
    placed.procs = {{0, "", release->Name(), -VmCallFrame - code.back(), 0}};
    return placed;
}

class HelperProcTest : public testing::Test {
protected:
    Compiler compiler{"/opt/vandrel/vandrel"};
    TQVM_CodeGen vm;
    Native_CodeGen c;
};

TEST_F(HelperProcTest, MadeOnceForVmCodeOnly) {
    Procedure* first = compiler.FindHelperProc(&vm, HelperInitAllocStr);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->Name(), "$initAllocStr");
    EXPECT_EQ(first->DataType(), 12);
    EXPECT_EQ(first->GetModule(), compiler.GetSystemModule());
    EXPECT_STREQ(first->CPrefix(), "");
    EXPECT_EQ(compiler.FindHelperProc(&vm, HelperInitAllocStr), first);
    EXPECT_EQ(compiler.HelperTable()->Lookup("$initAllocStr"), first);
    c.mode = CodeTypeCpp;
    for (CodeGen* gen : {static_cast<CodeGen*>(&c), static_cast<CodeGen*>(nullptr)})
        EXPECT_EQ(compiler.FindHelperProc(gen, HelperInitAllocStr), nullptr);
    for (int32_t key : {0, 11, 13, -1})
        EXPECT_EQ(compiler.FindHelperProc(&vm, key), nullptr) << key;
}

// Each helper is sound code: every branch lands on an instruction, every return
// finds the stack as the helper found it, and the closing RET_B removes exactly the
// parameter bytes the helper uses. The closing return is not counted in its size.
TEST_F(HelperProcTest, EachHelperIsSoundCode) {
    const struct {
        int32_t key;
        const char* name;
    } helpers[] = {
        {1, "$copyAdjustAddr"},  {2, "$initAllocStr"},   {3, "$initAllocStrN"},
        {4, "$assignAllocStrN"}, {5, "$initBoundedStr"}, {6, "$initBoundedStrN"},
        {7, "$initFixedStr"},    {8, "$initFixedStrN"},  {9, "$freeAllocStr"},
        {10, "$freeAllocStrN"},
    };
    const VmTestContext placed =
        ReleasePlacedAtZero(compiler.FindHelperProc(&vm, HelperFreeAllocStr));
    for (const auto& h : helpers) {
        Procedure* helper = compiler.FindHelperProc(&vm, h.key);
        ASSERT_NE(helper, nullptr) << h.key;
        EXPECT_STREQ(helper->Name(), h.name);
        const Bytes code = CodeBytes(*helper->CodeBuffer());
        ASSERT_GE(code.size(), 2u) << h.name;
        VmCheckOptions options;
        options.context = &placed;
        options.returnDepth = 0;
        VmCheckResult checked = CheckVmCode(code.data(), code.size(), options);
        EXPECT_TRUE(checked.Ok()) << h.name << ": " << checked.problems[0];
        EXPECT_EQ(code[code.size() - 2], RET_B) << h.name;
        EXPECT_EQ(code.back(), ParameterBytes(code)) << h.name;
        EXPECT_EQ(helper->CodeSize(), code.size() - 2) << h.name;
        EXPECT_EQ(helper->EmitCode(&vm, helper->CodeBuffer()), code.size() - 2) << h.name;
        EXPECT_EQ(helper->CodeBuffer()->Size(), code.size()) << "generated twice: " << h.name;
    }
}

// A bounded string, or an array of them, is set up by filling it with zeros: an empty
// string with no capacity recorded, the form TQ devices take.
TEST_F(HelperProcTest, BoundedStringsAreFilledWithZeros) {
    const struct {
        int32_t key;
        Bytes code;
    } helpers[] = {
        {HelperInitBoundedStr,
         {PSHR_W, 0xF8, 0xFF, PSHR_W, 0xFA, 0xFF, PSHI_B, 0, SCALL, SC_MEMSET, RET_B, 4}},
        {HelperInitBoundedStrN,
         {PSHR_W, 0xF6, 0xFF, PSHR_D, 0xF8, 0xFF, MUL_W, PSHI_B, 0, SCALL, SC_MEMSET, RET_B, 6}},
    };
    for (const auto& h : helpers)
        EXPECT_EQ(CodeBytes(*compiler.FindHelperProc(&vm, h.key)->CodeBuffer()), h.code) << h.key;
}

// "$freeAllocStrN" calls "$freeAllocStr" for each string: the callee is recorded, and
// the call's operand is patched when the callee is placed.
TEST_F(HelperProcTest, ArrayReleaseCallsSingleRelease) {
    Procedure* array = compiler.FindHelperProc(&vm, HelperFreeAllocStrN);
    Procedure* single = compiler.FindHelperProc(&vm, HelperFreeAllocStr);
    ASSERT_NE(array, nullptr);
    EXPECT_TRUE(array->Calls().Contains(single));
    CodeRef* ref = array->CodeBuffer()->symbolReferences;
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->symbol, single);
    EXPECT_EQ(array->CodeBuffer()->ByteAt(ref->offset - 1), 5);  // CALL
}

// Run in the test interpreter, the array release calls the single release for each of
// the n strings (a stand-in at its address prints the string's address).
TEST_F(HelperProcTest, ArrayReleaseFreesEachString) {
    Procedure* array = compiler.FindHelperProc(&vm, HelperFreeAllocStrN);
    Procedure* single = compiler.FindHelperProc(&vm, HelperFreeAllocStr);
    const std::string standIn =
        "  PSHR_W -6\n  SCALL CVTS_W\n  SCALL OUTSTR\n  PSHI_S \" \"\n  SCALL OUTSTR\n"
        "  RET_B 2\n";
    auto program = [&](int count, uint32_t release) {
        return vmasm::Assemble(tqvmtest::Boot("  PSHI_W 0x100\n  PSHI_W " + std::to_string(count) +
                                              "\n  CALL " + std::to_string(release) + "\n  RET\n" +
                                              standIn));
    };
    const auto end = static_cast<uint32_t>(program(0, 0).size());
    single->PlaceAt(end - static_cast<uint32_t>(vmasm::Assemble(standIn).size()));
    array->PlaceAt(end);
    array->CodeBuffer()->ApplySymbolRefs();
    for (const auto& [count, released] :
         std::vector<std::pair<int, std::string>>{{0, ""}, {1, "256 "}, {3, "256 260 264 "}}) {
        tqvm::Image image;
        image.code = program(count, end);
        const Bytes code = CodeBytes(*array->CodeBuffer());
        image.code.insert(image.code.end(), code.begin(), code.end());
        const tqvm::RunResult result = tqvm::Run(image);
        EXPECT_EQ(result.status, tqvm::RunStatus::Ended) << result.fault;
        EXPECT_EQ(result.console, released) << count << " strings";
    }
}

TEST_F(HelperProcTest, ReverseIteratorJumpsIntoSystemRoutine) {
    Procedure* helper = compiler.FindHelperProc(&vm, HelperRevObjIterator);
    ASSERT_NE(helper, nullptr);
    // It ends in a jump to the routine, which returns for it; the jump is counted.
    const Bytes code = CodeBytes(*helper->CodeBuffer());
    VmTestContext placed;
    placed.procs = {{0, "", "$objectIterator", 0, 0}};
    VmCheckOptions options;
    options.context = &placed;
    VmCheckResult checked = CheckVmCode(code.data(), code.size(), options);
    EXPECT_TRUE(checked.Ok()) << checked.problems[0];
    ASSERT_GE(code.size(), 3u);
    EXPECT_EQ(code[code.size() - 3], JMP);
    EXPECT_EQ(helper->CodeSize(), code.size());
    Procedure* iterator = SysFunc::Get("$objectIterator", compiler.GetSystemModule());
    EXPECT_TRUE(iterator->IsReferenced());
    // It runs on in the routine's frame: the routine's stack use is its own.
    EXPECT_TRUE(helper->StackUseKnown());
    EXPECT_EQ(helper->StackUse(false), iterator->StackUse(false));
}

TEST_F(HelperProcTest, KindWithoutCodeIsInternalError) {
    HelperProc helper("$none", 12, compiler.GetSystemModule(), 11);
    EXPECT_EQ(InternalErrorOf([&] { helper.EmitCode(&vm, helper.CodeBuffer()); }),
              "missing helper proc code");
    EXPECT_EQ(helper.EmitCode(&c, helper.CodeBuffer()), 0u);  // C output has no code
}

// Structure and class helpers take their object by reference, the first one in front.
TEST_F(HelperProcTest, ObjectParameters) {
    Module* main = compiler.NewModule("Main", "/src/Main.bas");
    auto* type = static_cast<UserType*>(main->DeclareEnum("Shape", false));
    HelperProc helper("$copyShape", 12, main, 0);
    Parameter* src = helper.AddObjectParameter("src", type, false, false);
    Parameter* self = helper.AddObjectParameter("_this", type, true, true);
    ASSERT_NE(src, nullptr);
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(helper.GetParam(0), self);
    EXPECT_EQ(helper.GetParam(1), src);
    for (Parameter* p : {src, self}) {
        EXPECT_EQ(p->DeclaredPassing(), PassByRef);
        EXPECT_EQ(p->DataType(), type->DataType());
        EXPECT_EQ(p->GetUserType(false), type);
        EXPECT_FALSE(p->HasDefault());
    }
    EXPECT_TRUE(self->IsArrayParam());
    EXPECT_EQ(helper.AddObjectParameter("SRC", type, false, false), nullptr);  // name taken
}

// A symbol asks for a helper by key; the helper is kept when its block drops
// unreferenced code.
TEST_F(HelperProcTest, TypeHelperOfSymbol) {
    compiler.SetTargetDevice(1, nullptr, nullptr);
    compiler.SetCodeType(CodeTypeVm);
    Module* main = compiler.NewModule("Main", "/src/Main.bas");
    main->SetOptimizeBits(OptUnreferencedCode, 0);
    KindSym owner("x", SymVariable, main);
    Procedure* helper = owner.GetTypeHelperProc(compiler.GetCodeGen(), HelperCopyAdjustAddr);
    ASSERT_NE(helper, nullptr);
    EXPECT_STREQ(helper->Name(), "$copyAdjustAddr");
    EXPECT_TRUE(helper->IsReferenced());
    EXPECT_TRUE(helper->IsKept());
    EXPECT_EQ(owner.GetTypeHelperProc(compiler.GetCodeGen(), 11), nullptr);
}

}  // namespace
