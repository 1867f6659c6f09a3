// The compiler's helper procedures: the table of names by key, made once per key for
// TQVM code only, and the bytecode of each helper.
#include "compiler/routines/helperproc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/core/tests/model_fixture.h"
#include "compiler/model/usertype.h"
#include "compiler/routines/parameter.h"
#include "compiler/target/codegen.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Assembles a listing written as the helper table writes it: "36 -6" an opcode with a
// 16-bit operand, "26 b0" one with a byte, "23" an opcode alone; "L:" and "X:" mark the
// loop start and the forward target, "3 L" and "4 X" branch to them (displacement from
// the end of the branch); "E000" pushes the long constant 0xE000; "5 @" and "2 @" call
// or jump to a routine not yet placed (operand 0).
Bytes Assemble(const std::string& listing) {
    Bytes out;
    Code e000;
    e000.EmitPushLongE000();
    size_t loop = 0, exitBranch = 0;
    std::stringstream steps(listing);
    std::string step;
    auto word = [&](uint32_t v) {
        out.push_back(v & 0xFF);
        out.push_back((v >> 8) & 0xFF);
    };
    while (std::getline(steps, step, ';')) {
        std::stringstream parts(step);
        std::string op, operand;
        parts >> op >> operand;
        if (op == "L:") {
            loop = out.size();
        } else if (op == "X:") {
            uint32_t d = static_cast<uint32_t>(out.size() - (exitBranch + 3));
            out[exitBranch + 1] = d & 0xFF;
            out[exitBranch + 2] = (d >> 8) & 0xFF;
        } else if (op == "E000") {
            out.insert(out.end(), e000.data, e000.data + e000.Size());
        } else {
            size_t at = out.size();
            out.push_back(static_cast<uint8_t>(std::stoi(op)));
            if (operand == "L")
                word(static_cast<uint32_t>(loop - (at + 3)));
            else if (operand == "X")
                exitBranch = at, word(0);
            else if (operand == "@")
                word(0);
            else if (!operand.empty() && operand[0] == 'b')
                out.push_back(static_cast<uint8_t>(std::stoi(operand.substr(1), nullptr, 0)));
            else if (!operand.empty())
                word(static_cast<uint32_t>(std::stoi(operand, nullptr, 0)));
        }
    }
    return out;
}

Bytes CodeBytes(Procedure* p) {
    Code* code = p->CodeBuffer();
    return Bytes(code->data, code->data + code->Size());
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
    for (int32_t key : {0, 11, 13, -1}) EXPECT_EQ(compiler.FindHelperProc(&vm, key), nullptr) << key;
}

// The listings are the helper table's, in its own notation.
TEST_F(HelperProcTest, BytecodeOfEachHelper) {
    const struct {
        int32_t key;
        const char* name;
        const char* listing;
    } helpers[] = {
        {1, "$copyAdjustAddr", "36 -6; 23; 36 -12; 54; 39 -12; 36 -14; 54; 39 -14; 7 b2"},
        {2, "$initAllocStr", "E000; 36 -6; 46; 7 b2"},
        {3, "$initAllocStrN",
         "L:; E000; 36 -8; 23; 27 4; 54; 39 -8; 46; 13 -6; 200; 36 -6; 125; 3 L; 7 b4"},
        {4, "$assignAllocStrN",
         "L:; 36 -8; 250 -10; 13 -6; 200; 36 -6; 125; 4 X; 37 -10; 24; 27 4; 23; 55; 40 -10; "
         "1 L; X:; 7 b6"},
        {5, "$initBoundedStr", "36 -8; 36 -6; 26 b0; 254 b115; 7 b4"},
        {6, "$initBoundedStrN", "36 -10; 37 -8; 62; 26 b0; 254 b115; 7 b6"},
        {7, "$initFixedStr",
         "36 -8; 36 -6; 26 b32; 254 b115; 36 -6; 206; 206; 27 0xFF00; 112; 36 -8; 45; 7 b4"},
        {8, "$initFixedStrN",
         "36 -10; 37 -8; 62; 26 b32; 254 b115; L:; 36 -8; 206; 206; 27 0xFF00; 112; 36 -10; "
         "23; 36 -8; 54; 39 -10; 45; 13 -6; 200; 36 -6; 125; 3 L; 7 b6"},
        {9, "$freeAllocStr",
         "36 -6; 203; 41; 26 b0xE0; 160; 4 X; 36 -6; 203; 203; 42; 254 b155; X:; 7 b2"},
        {10, "$freeAllocStrN",
         "L:; 13 -6; 200; 36 -6; 125; 4 X; 36 -8; 23; 27 4; 54; 39 -8; 5 @; 1 L; X:; 7 b4"},
    };
    for (const auto& h : helpers) {
        Procedure* helper = compiler.FindHelperProc(&vm, h.key);
        ASSERT_NE(helper, nullptr) << h.key;
        EXPECT_STREQ(helper->Name(), h.name);
        Bytes expected = Assemble(h.listing);
        EXPECT_EQ(CodeBytes(helper), expected) << h.name;
        // The closing return instruction is not counted.
        EXPECT_EQ(helper->CodeSize(), expected.size() - 2) << h.name;
        EXPECT_EQ(helper->EmitCode(&vm, helper->CodeBuffer()), expected.size() - 2) << h.name;
        EXPECT_EQ(helper->CodeBuffer()->Size(), expected.size()) << "generated twice: " << h.name;
    }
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

TEST_F(HelperProcTest, ReverseIteratorJumpsIntoSystemRoutine) {
    EXPECT_EQ(InternalErrorOf([&] { compiler.FindHelperProc(&vm, HelperRevObjIterator); }),
              "missing system routine \"$objectIterator\"");
    Compiler other{"/opt/vandrel/vandrel"};
    auto* iterator = new Procedure("$objectIterator", 12, other.GetSystemModule(), 0);
    ASSERT_TRUE(other.GetSystemModule()->GetSymTab(true, SymTabModule)->Add(iterator));
    Procedure* helper = other.FindHelperProc(&vm, HelperRevObjIterator);
    ASSERT_NE(helper, nullptr);
    Bytes expected =
        Assemble("37 -8; 62; 36 -6; 102 b23; 39 -6; 54; 36 -12; 54; 39 -12; 2 @");
    EXPECT_EQ(CodeBytes(helper), expected);
    EXPECT_EQ(helper->CodeSize(), expected.size());  // the jump is counted
    EXPECT_TRUE(iterator->IsReferenced());
    EXPECT_TRUE(helper->StackUseKnown());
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
