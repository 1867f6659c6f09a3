// Assignment and initialization statements inside a procedure: the messages of targets
// that cannot be assigned and of values that do not fit, the increment forms, and the
// TQVM code and C text of stores and initial values.
#include <memory>
#include <string>

#include "compiler/model/constant.h"
#include "compiler/model/variable.h"
#include "compiler/routines/parameter.h"
#include "compiler/routines/procblock.h"
#include "compiler/routines/procedure.h"
#include "compiler/tree/assign.h"
#include "compiler/tree/binary.h"
#include "compiler/tree/tests/expr_fixture.h"

namespace {

// Lets a test build one assignment or initial value at a time inside a single Sub of the module
// and compare what it yields as messages, TQVM bytes and C text. Variables get fixed addresses, so
// the operand bytes of a store can be written out by hand. A statement is first added to the Sub's
// body, then goes through Ready, and only then to Vm or C, since both generate from the checked
// tree. Tests of messages stop after the check and read Errors. The tests share the module, the
// Sub and the two generators of the base class.
class AssignTest : public ExprTest {
protected:
    // This initializer runs after the base class is built and before the constructor body, so main
    // already exists here and proc can be added as a symbol below.
    Procedure* proc = new Procedure("work", DtypeSub, main, 0);

    AssignTest() {
        compiler.SetTargetDevice(1, nullptr, nullptr);
        compiler.SetCodeType(0);
        main->AddSymbol(proc, false);
        main->SetOptimizeBits(OptConstantFolding, 0);
        main->SetOptimizeBits(OptStringPooling, 1);
    }

    Block* Body() { return proc->Body(); }

    // A module variable at a static address.
    Variable* Global(const char* name, int32_t type, uint32_t address) {
        auto* v = new Variable(name, type, main);
        main->AddSymbol(v, false);
        EXPECT_EQ(v->Check(), 0);
        v->SetStorageClass(StorageStatic);
        // The address shows up in expected code low byte first: 0x120 becomes the operand bytes
        // 0x20, 0x01.
        v->SetAddress(address, false);
        v->MarkUsed();
        return v;
    }

    // A local of the procedure at a frame offset.
    Variable* Local(const char* name, int32_t type, uint32_t offset) {
        // The cast is unchecked, so it relies on NewVariable handing back a Variable for a plain
        // name in a procedure body.
        auto* v = static_cast<Variable*>(Body()->NewVariable(name, type, nullptr, 0));
        EXPECT_EQ(v->Check(), 0);
        v->SetAddress(offset, false);
        v->MarkUsed();
        return v;
    }

    ExprTerm* Ref(const char* name) {
        return ExprTerm::NewName(Body(), name, nullptr, false, true);
    }

    ExprTerm* Num(int32_t value) { return ExprTerm::NewConstant(Body(), DtypeIntegral, value); }

    StmtAssign* Assign(ExprTerm* target, Expression* value, uint32_t line = 9) {
        // Target and value get the statement's line too, so that a message raised on either names
        // the same source line. Both are dereferenced here, which is why tests with a missing side
        // construct StmtAssign themselves.
        auto* statement = new StmtAssign(Body(), target, value);
        target->SetLine(line);
        value->SetLine(line);
        Body()->AddStatement(statement, line);
        return statement;
    }

    // The statement checked and past the first flow pass, as code generation finds it.
    template <typename S>
    S* Ready(S* statement, int32_t errors = 0) {
        // The expectation does not stop the test, so the flow pass runs even after a failed check
        // or one with expected errors. Errors() is evaluated only when the comparison fails, which
        // leaves expected messages for the test to read afterwards.
        EXPECT_EQ(statement->Check(), errors) << Errors();
        statement->SetFlow(0);
        return statement;
    }

    // The messages of the source lines (the target's notices left out).
    std::string Errors() {
        std::string text = Messages(), lines;
        for (size_t at = 0; at < text.size();) {
            size_t end = text.find('\n', at);
            // The end moves past the newline so that a kept line retains it; a last line without
            // one runs to the end of the text.
            end = end == std::string::npos ? text.size() : end + 1;
            if (text.compare(at, 5, "/src/") == 0) lines += text.substr(at, end - at);
            at = end;
        }
        return lines;
    }

    // The code of an expression on its own.
    Bytes ValueCode(Expression* e, int32_t type) {
        // The expression is deleted on return, so pass a fresh one and not a node that already
        // belongs to a statement. Types are inferred first because no statement check does it
        // here.
        std::unique_ptr<Expression> owned(e);
        e->InferType(0);
        return VmCode(e, type);
    }

    Bytes Vm(Statement* statement) {
        Code code(CodeTypeVm);
        statement->GenerateCode(&vmgen, &code);
        return CodeBytes(code);
    }

    std::string C(Statement* statement) {
        Code code(CodeTypeC);
        // The generator is put in C mode on each call, so a test may ask for the bytes and the
        // text of the same statement in turn.
        cgen.SetMode(CodeTypeC);
        statement->GenerateCode(&cgen, &code);
        return TextOf(code);
    }
};

TEST_F(AssignTest, StoresConvertTheValueToTheTarget) {
    Global("x", DtypeInt, 0x120);
    Global("y", DtypeInt, 0x122);
    Local("n", DtypeLong, 4);
    StmtAssign* plain = Ready(Assign(Ref("x"), Ref("y")));
    // The value's bytes come from generating the same read on its own, so this test pins down only
    // the store that follows them.
    Bytes expected = ValueCode(Ref("y"), DtypeInt);
    expected.insert(expected.end(), {POPA_W, 0x20, 0x01});
    EXPECT_TRUE(VmCodeIs(Vm(plain), expected, VmFragment(0, 0)));
    EXPECT_EQ(C(plain), "\tvv_x = vv_y;\n");
    StmtAssign* local = Ready(Assign(Ref("n"), Num(7)));
    // The literal is wanted as a Long, so it is pushed as four bytes although 7 would fit in one,
    // and the C text carries the L suffix.
    Bytes seven = ValueCode(Num(7), DtypeLong);
    seven.insert(seven.end(), {POPR_D, 4, 0});
    EXPECT_TRUE(VmCodeIs(Vm(local), seven, VmFragment(0, 0)));
    EXPECT_EQ(C(local), "\tvv_n = 7L;\n");
    EXPECT_FALSE(plain->IsIncrementForm());
    EXPECT_EQ(Capture([&](FILE* f) { plain->Dump(f, 2); }), "  Assign x = y\n");
}

// A concatenation becomes one sum of strings in the first flow pass.
TEST_F(AssignTest, ConcatenationsAreStoredAsOneSum) {
    Global("s", DtypeStr, 0x130);
    Global("t", DtypeStr, 0x132);
    // The tree is (t & t) & "!". The TQVM code joins from the left, with one SCALL after the
    // second operand and one after the third, while the C text nests from the right.
    auto* value = new ExprBinary(OpConcat, new ExprBinary(OpConcat, Ref("t"), Ref("t"), Body(), 0),
                                 ExprTerm::NewString(Body(), "!", true), Body(), 0);
    StmtAssign* joined = Ready(Assign(Ref("s"), value));
    ASSERT_EQ(joined->Value()->Kind(), ExprKindSum);
    Bytes expected = ValueCode(Ref("t"), DtypeStr);
    const Bytes load = expected;
    expected.insert(expected.end(), load.begin(), load.end());
    expected.insert(expected.end(), {SCALL, 22});
    const Bytes bang = ValueCode(ExprTerm::NewString(Body(), "!", true), DtypeStr);
    expected.insert(expected.end(), bang.begin(), bang.end());
    expected.insert(expected.end(), {SCALL, 22, POPA_S, 0x30, 0x01});
    EXPECT_TRUE(VmCodeIs(Vm(joined), expected, VmFragment(0, 0)));
    EXPECT_EQ(C(joined),
              "\tvdStrCopy(&vv_s, vdStrCat(vv_t, vdStrCat(vv_t, VD_STRING(\"!\", 1))));\n");
}

TEST_F(AssignTest, TheTargetPlusOrMinusOneStepsInPlace) {
    Global("x", DtypeInt, 0x120);
    Local("n", DtypeLong, 4);
    StmtAssign* up = Ready(Assign(Ref("x"), new ExprBinary(OpAdd, Ref("x"), Num(1), Body(), 0)));
    EXPECT_TRUE(up->IsIncrementForm());
    EXPECT_TRUE(VmCodeIs(Vm(up), Bytes{INCA_W, 0x20, 0x01}, VmFragment(0, 0)));
    // An Integer steps by its wrapping sum; C's ++ would overflow.
    EXPECT_EQ(C(up), "\tvv_x = (int16_t)((unsigned)vv_x + 1);\n");
    // Unsigned arithmetic wraps in C, 65535 stepping to 0, so the plain ++ form is enough here.
    Global("u", DtypeUInt, 0x122);
    StmtAssign* unsignedUp =
        Ready(Assign(Ref("u"), new ExprBinary(OpAdd, Ref("u"), Num(1), Body(), 0)));
    EXPECT_EQ(C(unsignedUp), "\tvv_u++;\n");
    StmtAssign* down = Ready(Assign(Ref("n"), new ExprBinary(OpSub, Ref("n"), Num(1), Body(), 0)));
    EXPECT_TRUE(down->IsDecrementForm());
    // The module variable above is stepped by one instruction holding its address; the local's
    // frame address is pushed first, offset 4 as two bytes, and DECI_D takes no operand.
    EXPECT_TRUE(VmCodeIs(Vm(down), Bytes{PSHR_A, 4, 0, DECI_D}, VmFragment(0, 0)));
    // Another variable plus one is an ordinary store.
    Local("m", DtypeLong, 8);
    StmtAssign* other = Ready(Assign(Ref("n"), new ExprBinary(OpAdd, Ref("m"), Num(1), Body(), 0)));
    EXPECT_FALSE(other->IsIncrementForm());
}

TEST_F(AssignTest, TargetsThatCannotBeAssignedAreExplained) {
    Global("x", DtypeInt, 0x120);
    Variable* counter = Global("i", DtypeInt, 0x124);
    counter->SetLoopIndex(true);
    ExprTerm* three = ExprTerm::NewConstant(main, DtypeIntegral, 3);
    main->AddSymbol(new Constant("Limit", DtypeByte, three, main), false);
    Parameter* text = proc->AddParameter("text", DtypeStr, PassByVal, false, nullptr);
    text->SetStateFlag(false);
    // The expected number is what Check returns, not a count of source lines: this statement gives
    // 2 but contributes one line to Errors().
    Ready(Assign(Ref("i"), Num(1), 11), 2);
    Ready(Assign(Ref("Limit"), Num(1), 12), 2);
    Ready(Assign(Ref("x"), ExprTerm::NewString(Body(), "seven", true), 13), 1);
    EXPECT_EQ(Errors(),
              "/src/main.bas:11: Error: cannot assign to a For loop control variable \"i\" with "
              "Option Strict\n"
              "/src/main.bas:12: Error: cannot assign to constant \"Limit\"\n"
              "/src/main.bas:13: Error: assignment type conflict; left:Integer, right:String\n");
    // This one is only checked, without the flow pass. The comparison below expects its message
    // alone, so it depends on the earlier Errors() call having used up the first three.
    StmtAssign* parameter = Assign(Ref("text"), ExprTerm::NewString(Body(), "a", true), 14);
    parameter->Check();
    EXPECT_EQ(Errors(),
              "/src/main.bas:14: Error: cannot assign to String parameter \"text\" passed ByVal\n");
}

TEST_F(AssignTest, MissingPartsAreInternalErrors) {
    auto* noTarget = new StmtAssign(Body(), nullptr, Num(1));
    Body()->AddStatement(noTarget, 3);
    EXPECT_EQ(InternalErrorOf([&] { noTarget->Check(); }), "missing LHS reference for assignment");
    auto* noValue = new StmtAssign(Body(), Ref("x"), nullptr);
    Body()->AddStatement(noValue, 4);
    EXPECT_EQ(InternalErrorOf([&] { noValue->Check(); }), "missing RHS expression for assignment");
    // Outside a procedure a statement has no context.
    auto* loose = new StmtAssign(main, Ref("x"), Num(1));
    // The statement is placed in the module itself instead of the procedure body, with both sides
    // present, so the missing procedure is what gets reported.
    main->AddStatement(loose, 5);
    EXPECT_EQ(InternalErrorOf([&] { loose->Check(); }), "missing procedure for statement");
}

TEST_F(AssignTest, InitialValuesOfLocals) {
    Local("n", DtypeInt, 6);
    auto* values = new ObjPtrList;
    values->Add(Num(300));
    auto* init = new StmtVarInit(Body(), Ref("n"), values);
    Body()->AddStatement(init, 8);
    Ready(init);
    // 300 is 0x012C, pushed as 0x2C, 0x01, and the store then names frame offset 6.
    EXPECT_TRUE(VmCodeIs(Vm(init), Bytes{PSHI_W, 0x2C, 0x01, POPR_W, 6, 0}, VmFragment(0, 0)));
    EXPECT_EQ(C(init), "\tvv_n = 300;\n");
    EXPECT_EQ(Capture([&](FILE* f) { init->Dump(f, 0); }).find(" = 300\n") != std::string::npos,
              true);

    // Each value of an array is stored in its element at start.
    DimRecord three;
    // One dimension, 0 to 2, makes three Byte elements, but only two values are given below. The
    // stores go to offsets 10 and 11, and the element at 12 gets none.
    three.count = 1;
    three.lowBounds[0].number = 0;
    three.highBounds[0].number = 2;
    auto* row = static_cast<Variable*>(Body()->NewVariable("row", DtypeByte, &three, 0));
    ASSERT_EQ(row->Check(), 0);
    row->SetAddress(10, false);
    row->MarkUsed();
    auto* rowValues = new ObjPtrList;
    rowValues->Add(Num(1));
    rowValues->Add(Num(2));
    auto* rowInit = new StmtVarInit(Body(), Ref("row"), rowValues);
    Body()->AddStatement(rowInit, 9);
    Ready(rowInit);
    EXPECT_TRUE(VmCodeIs(Vm(rowInit), Bytes{PSHI_B, 1, POPR_B, 10, 0, PSHI_B, 2, POPR_B, 11, 0},
                         VmFragment(0, 0)));
    EXPECT_EQ(Capture([&](FILE* f) { rowInit->Dump(f, 0); }).find("(0 to 2) = { 1, 2 }\n") !=
                  std::string::npos,
              true);

    // Without initial values a plain variable needs no statement.
    Variable* bare = Local("bare", DtypeInt, 8);
    auto* none = new StmtVarInit(Body(), bare);
    Body()->AddStatement(none, 9);
    Ready(none);
    // After the check and the flow pass the statement no longer names a variable, and generating
    // it must still work and add no bytes.
    EXPECT_EQ(none->GetVariable(), nullptr);
    EXPECT_TRUE(Vm(none).empty());
}

}  // namespace
