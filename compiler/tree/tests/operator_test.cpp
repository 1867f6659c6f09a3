// Unary and binary operator nodes: type messages beside their causes, constant folding
// per operator and type, identity rewriting, and the TQVM code and C text of operator
// forms through the real code generators; C text compiled and run by the host compiler.
#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>

#include "common/util/strings.h"
#include "testing/support/files.h"
#include "testing/support/process.h"
#include "compiler/model/variable.h"
#include "compiler/tree/binary.h"
#include "compiler/tree/tests/expr_fixture.h"
#include "compiler/tree/unary.h"

namespace {

// The runtime's inline shifts and signed divisions, as its header defines them, for the C
// text built on the host.
std::string RuntimeArithmetic() {
    // The slice runs from the marker comment up to, but not including, the declaration of vdPowI.
    // Both marker texts must stay in the header in this order. If the first is gone the result is
    // empty, and the C programs built below lack the division and remainder helpers that their
    // expressions call.
    const std::string header = vdtest::ReadText(VANDREL_SOURCE_DIR "/runtime/include/vandrel.h");
    const size_t from = header.find("// Shifts by any count");
    const size_t to = header.find("int32_t vdPowI(", from);
    return from == std::string::npos ? std::string() : header.substr(from, to - from);
}

// The runtime's values of a Bit and of a Nibble computed in a wider C type.
std::string RuntimeSubByteValues() {
    // The slice ends after the line that defines VD_NIB_VAL, with its newline (to + 1), so the
    // text that follows starts on a line of its own. Each macro search depends on the header's
    // order: VD_BIT_VAL must come first. A VD_NIB_VAL definition continued over several lines
    // would be cut after its first.
    const std::string header = vdtest::ReadText(VANDREL_SOURCE_DIR "/runtime/include/vandrel.h");
    const size_t from = header.find("#define VD_BIT_VAL(");
    const size_t to = header.find('\n', header.find("#define VD_NIB_VAL(", from));
    return from == std::string::npos ? std::string() : header.substr(from, to + 1 - from);
}

// A value known only at run time: a frame variable of a type. TQVM code loads it from
// its frame offset, C text names it; both convert it to the wanted type.
class Probe : public Expression {
public:
    Probe(Block* block, const char* name, int32_t type, uint32_t offset)
        : Expression(block, type), name(name), offset(offset) {}

    Expression* Clone(bool) const override { return new Probe(*this); }
    // The name alone decides; type and offset are ignored. Two separate nodes called "x" therefore
    // count as one variable, which the identities for x - x or x = x need. Different variables in
    // one tree must be given different names.
    bool SameAs(Expression* other) override {
        auto* probe = dynamic_cast<Probe*>(other);
        return probe && probe->name == name;
    }
    // The type is fixed by the constructor, so there is nothing to look up and no failure to
    // report.
    int32_t InferType(int32_t) override { return 0; }
    char* ToString(char* text, uint32_t) override { return StrAppendN(text, name.c_str()); }
    // The plain load goes into a Code of its own first, in the same form (TQVM or C) as the
    // target. EmitTypeConversion then writes it to the target along with whatever conversion the
    // wanted type asks for.
    void GenerateCode(CodeGen* gen, int32_t wanted, Code* code, uint32_t) override {
        Code load(code->codeType);
        if (code->codeType == CodeTypeVm) {
            uint32_t width = VmWidth(dataType);
            // The width of the type picks the load: one byte, two bytes, or four for what remains.
            // The offset follows as a word, low byte first, so offset 4 shows up in the expected
            // code as 4, 0.
            load.EmitOpWord(width == 1 ? PSHR_B : width == 2 ? PSHR_W : PSHR_D, offset);
        } else {
            load.Append(name.c_str());
        }
        // DtypeAny means that the caller has no preference, so the variable's own type is passed
        // as the target.
        EmitTypeConversion(gen, code, dataType, wanted == DtypeAny ? dataType : wanted, &load);
    }

private:
    std::string name;
    uint32_t offset;
};

// An operator node, the type wanted of it, and its expected C text.
struct TextCase {
    // The loop that runs the case deletes the node after comparing its text, so a node must not
    // appear in two cases.
    Expression* node;
    int32_t wanted;
    const char* text;
};

// Nodes are built with Var, Untyped, Unary and Binary in the block main, and then handed to one
// stage at a time: the check, folding, simplifying or a code generator. A parent owns its
// operands, so a test deletes only the root of a tree.
class OperatorTest : public ExprTest {
protected:
    // Each call makes a new node, so one variable can appear at several places of a tree without
    // being shared. The default offset 4 suits a single operand; a second one needs its own offset
    // to be told apart in TQVM code.
    Probe* Var(const char* name, int32_t type, uint32_t offset = 4) {
        return new Probe(main, name, type, offset);
    }

    // The sign is kept apart from the value: -5 is built as the constant 5 and then marked by
    // NegateConst(). Tests of sign handling depend on this form, which differs from handing a
    // negative number to NewInteger.
    ExprTerm* Untyped(double value) {
        ExprTerm* term = ExprTerm::NewConstant(main, DtypeIntegral, std::fabs(value));
        if (value < 0) term->NegateConst();
        return term;
    }

    ExprUnary* Unary(int32_t op, Expression* operand, uint32_t line = 7) {
        auto* node = new ExprUnary(op, operand, main, 0);
        node->SetLine(line);
        return node;
    }

    ExprBinary* Binary(int32_t op, Expression* left, Expression* right, uint32_t line = 7) {
        auto* node = new ExprBinary(op, left, right, main, 0);
        node->SetLine(line);
        return node;
    }

    // Checks the node; answers the messages it gave.
    std::string CheckMessages(Expression* e, int32_t mode = 0) {
        // The messages are read before the diagnostics are released, and released so that the next
        // node is compared with its own messages only. Several tests check a whole table of nodes
        // within one fixture. The mode is passed on to Check(): 0 for a plain value, 2 where an
        // address is wanted.
        e->Check(mode, 0);
        std::string text = MessageLines();
        compiler.Diagnostics().Release();
        return text;
    }

    // The constant value as a dump text, or "-" when it does not fold.
    static std::string Folded(Expression* e, int32_t wanted = DtypeAny) {
        // With 1 as the second argument the result belongs to the caller and is deleted here.
        // Results of GetConstValue() called without that argument stay with the node, and the
        // tests below do not delete them.
        ExprTerm* value = e->GetConstValue(wanted, 1);
        if (!value) return "-";
        std::string text = Dump(value);
        delete value;
        return text;
    }

    // The tree is taken by reference because simplifying can replace the root. The caller must go
    // on with, and delete, the new root and not the pointer it started with. The bracketed dump
    // shows how the operands are grouped, which a plain dump would hide.
    std::string Simplified(Expression*& e, int32_t wanted = DtypeAny) {
        e = SimplifyExpr(e, wanted);
        return Dump(e, DumpBrackets);
    }
};

// ---- Unary nodes ----

TEST_F(OperatorTest, UnaryTypeMessages) {
    // The bare number 24 is an operator without a source symbol, hence "UnknownOp" in its message.
    // OpTo is no unary operator at all, so it ends in an internal error and not in a message about
    // the operand's type.
    struct Case {
        int32_t op;
        int32_t type;
        const char* messages;
    } cases[] = {
        {OpNot, DtypeSng,
         "/src/main.bas:7: Error: operator NOT requires an integral or Boolean operand\n"},
        {OpNot, DtypeBool, ""},
        {OpNot, DtypeLong, ""},
        {OpSub, DtypeStr, "/src/main.bas:7: Error: operator - requires a numeric operand\n"},
        {OpAdd, DtypeBool, "/src/main.bas:7: Error: operator + requires a numeric operand\n"},
        {OpSub, DtypeSng, ""},
        {24, DtypeSng,
         "/src/main.bas:7: Error: operator UnknownOp requires a numeric or boolean operand\n"},
        {OpTo, DtypeInt,
         "/src/main.bas:7: Internal Error: typecheck failed, unary operator \"To\"\n"},
    };
    for (const Case& c : cases) {
        ExprUnary* node = Unary(c.op, Var("v", c.type));
        EXPECT_EQ(CheckMessages(node), c.messages) << c.op << "/" << c.type;
        // An empty message doubles as the sign of success: its first character is then the
        // terminating zero, and the node must have its operand's type. After a message the type
        // must be DtypeNull.
        EXPECT_EQ(node->DataType(), c.messages[0] ? DtypeNull : c.type);
        delete node;
    }

    // Mode 2 asks for something with an address. The operand alone would be a variable, but its
    // negation is a computed value, so the check refuses it although the types are fine.
    ExprUnary* address = Unary(OpSub, Var("v", DtypeInt));
    EXPECT_EQ(CheckMessages(address, 2),
              "/src/main.bas:7: Error: cannot take the address of an expression\n");
    delete address;

    // The second argument works the other way round from what one may expect: 0 switches the
    // option on, 1 switches it off. With strict checking on, Not of a signed Integer is refused,
    // while the table above accepted Not of a Long.
    main->SetOptimizeBits(OptStrict, 0);
    ExprUnary* signedNot = Unary(OpNot, Var("v", DtypeInt));
    EXPECT_EQ(CheckMessages(signedNot),
              "/src/main.bas:7: Error: operator NOT requires an unsigned or Boolean operand\n");
    delete signedNot;

    // In this language Not also takes a String operand and gives a String. The strict option set
    // above is still on and does not interfere.
    main->SetLanguage(LangPBasic);
    ExprUnary* text = Unary(OpNot, Var("s", DtypeStr));
    EXPECT_EQ(CheckMessages(text), "");
    EXPECT_EQ(text->DataType(), DtypeStr);
    delete text;
}

// The type follows from the operator: 20 gives Long, 21 and 23 UnsignedInteger, 22 Byte, 24
// UnsignedLong, and 25 cuts an UnsignedLong to UnsignedInteger. OpIncrement keeps its operand's
// type and OpNonZero gives Boolean.
TEST_F(OperatorTest, CompilerBuiltNodesHaveTheirResultTypes) {
    struct Case {
        int32_t op;
        int32_t operandType;
        int32_t type;
    } cases[] = {
        {20, DtypeSng, DtypeLong},         {21, DtypeSng, DtypeUInt},
        {22, DtypeSng, DtypeByte},         {23, DtypeByte, DtypeUInt},
        {24, DtypeBool, DtypeULong},       {25, DtypeULong, DtypeUInt},
        {OpIncrement, DtypeInt, DtypeInt}, {OpNonZero, DtypeLong, DtypeBool},
    };
    for (const Case& c : cases) {
        ExprUnary* node = Unary(c.op, Var("v", c.operandType));
        // The type is read before the check runs, so it must have been set when the node was
        // constructed. Code that inserts such nodes after the checking stage relies on that.
        EXPECT_EQ(node->DataType(), c.type) << c.op;
        EXPECT_EQ(CheckMessages(node), "") << c.op;
        delete node;
    }
}

TEST_F(OperatorTest, UnaryFolding) {
    // This is -5 held as 5 with the negative mark, so that folding its negation has to deal with
    // the mark and not just with the bits.
    ExprTerm* marked = ExprTerm::NewInteger(main, 5);
    marked->NegateConst();
    // Results are cut to the width of the result type. Not of Byte 15 is 240, minus Byte 1 is 255,
    // and 300.0 to Byte is 300 - 256 = 44. Of 0x12345 the low word 0x2345 = 9029 remains. The
    // negation of -32768 wraps back to itself, and -2.7 loses its fraction towards zero, giving
    // -2. A "-" means that the node must stay unfolded, as for Not of a Single.
    struct Case {
        int32_t op;
        ExprTerm* value;
        const char* folded;
    } cases[] = {
        {OpNot, ExprTerm::NewBoolean(main, 1), "False"},
        {OpNot, ExprTerm::NewConstant(main, DtypeSng, 1.5), "-"},
        {OpNot, ExprTerm::NewByte(main, 0x0F), "240"},
        {OpNot, ExprTerm::NewInteger(main, 0), "-1"},
        {OpSub, ExprTerm::NewByte(main, 1), "255"},
        {OpSub, marked, "5"},
        {OpSub, ExprTerm::NewInteger(main, -32768), "-32768"},
        {OpSub, ExprTerm::NewConstant(main, DtypeSng, 2.5), "-2.5"},
        {OpAdd, ExprTerm::NewConstant(main, DtypeSng, 2.5), "2.5"},
        {OpIncrement, ExprTerm::NewByte(main, 255), "0"},
        {OpDecrement, ExprTerm::NewUnsignedInteger(main, 0), "65535"},
        {OpNonZero, ExprTerm::NewLong(main, 0), "False"},
        {OpNonZero, ExprTerm::NewByte(main, 7), "True"},
        {OpParen, ExprTerm::NewString(main, "ab", true), "\"ab\""},
        {20, ExprTerm::NewConstant(main, DtypeSng, -2.7), "-2"},
        {22, ExprTerm::NewConstant(main, DtypeSng, 300.0), "44"},
        {22, ExprTerm::NewByte(main, 3), "-"},
        {23, ExprTerm::NewByte(main, 200), "200"},
        {24, ExprTerm::NewBoolean(main, 1), "4294967295"},
        {25, ExprTerm::NewUnsignedLong(main, 0x12345), "9029"},
    };
    for (const Case& c : cases) {
        ExprUnary* node = Unary(c.op, c.value);
        // The constant belongs to the node once the node is built, so its dump for the failure
        // text has to be made before the node is deleted.
        EXPECT_EQ(Folded(node), c.folded) << c.op << " " << Dump(c.value);
        delete node;
    }
}

// Negation must clear the mark as well as give the value 5. If the mark stayed, the result would
// be read as -5 again. The generated code shows the outcome: a plain push of the word 5.
TEST_F(OperatorTest, NegatingANegativeConstantClearsItsSign) {
    ExprTerm* five = ExprTerm::NewInteger(main, 5);
    five->NegateConst();
    ExprUnary* node = Unary(OpSub, five);
    ASSERT_NE(node->GetConstValue(), nullptr);
    EXPECT_FALSE(node->GetConstValue()->IsNegativeConst());
    EXPECT_TRUE(VmCodeIs(VmCode(node, DtypeInt), Bytes({PSHI_W, 5, 0}), VmFragment()));
    delete node;
}

// The negation moves into the comparison by taking the opposite operator: = becomes <>, >= becomes
// <. Pairs that cancel, such as Not Not x or an increment of a decrement, vanish with both nodes.
// The last case has nothing to cancel and must come back as it was.
TEST_F(OperatorTest, UnaryIdentities) {
    struct Case {
        Expression* tree;
        const char* simplified;
    } cases[] = {
        {Unary(OpNot, Binary(OpEq, Var("a", DtypeInt), Var("b", DtypeInt))), "[a] <> [b]"},
        {Unary(OpNot, Binary(OpGe, Var("a", DtypeInt), Var("b", DtypeInt))), "[a] < [b]"},
        {Unary(OpSub, Binary(OpSub, Var("a", DtypeInt), Var("b", DtypeInt))), "[a] - [b]"},
        {Unary(OpNot, Unary(OpNot, Var("x", DtypeByte))), "x"},
        {Unary(OpSub, Unary(OpSub, Var("x", DtypeInt))), "x"},
        {Unary(OpIncrement, Unary(OpDecrement, Var("x", DtypeInt))), "x"},
        {Unary(OpAdd, Var("x", DtypeInt)), "x"},
        {Unary(OpNot, Var("x", DtypeInt)), " Not [x]"},
    };
    // The negated subtraction comes out with its operands swapped.
    for (Case& c : cases) {
        std::string text = Simplified(c.tree);
        // The table's "[a] - [b]" is only a marker for this branch and not the expected text: -(a
        // - b) must become b - a. With a = 5 and b = 2 both give -3.
        if (std::string(c.simplified) == "[a] - [b]")
            EXPECT_EQ(text, "[b] - [a]");
        else
            EXPECT_EQ(text, c.simplified);
        delete c.tree;
    }

    // With 1 the identities are switched off, and the same tree that became a <> b above must now
    // keep its Not.
    main->SetOptimizeBits(OptUseIdentities, 1);
    Expression* kept = Unary(OpNot, Binary(OpEq, Var("a", DtypeInt), Var("b", DtypeInt)));
    EXPECT_EQ(Simplified(kept), " Not [[a] = [b]]");
    EXPECT_EQ(Dump(kept), "Not a = b");
    delete kept;
}

// The operation is done in the operand's own type and the conversion follows. Not of Byte 15
// wanted as Integer is 240 widened; widening first would give -16. A Bit or a Nibble sits in a
// byte, so COM_B, NEG_B or INC_B disturbs its upper bits and a mask must clear them. Negating a
// Bit needs no code: modulo 2, -1 is 1 and -0 is 0.
TEST_F(OperatorTest, UnaryVmCode) {
    struct Case {
        int32_t op;
        int32_t type;
        int32_t wanted;
        // Operator 20 wanted as Single converts to Long and back again. Both steps are needed,
        // since the trip through Long is what drops the fraction: 2.7 becomes 2.0. Operator 23
        // likewise goes through its own result type, a word, before it is widened to Long.
        Bytes code;
    } cases[] = {
        {OpNot, DtypeBit, DtypeAny, {PSHR_B, 4, 0, COM_B, MASK_T}},
        {OpNot, DtypeBool, DtypeBool, {PSHR_B, 4, 0, COM_B}},
        {OpNot, DtypeInt, DtypeAny, {PSHR_W, 4, 0, COM_W}},
        {OpNot, DtypeByte, DtypeInt, {PSHR_B, 4, 0, COM_B, CVTI_B}},
        {OpSub, DtypeLong, DtypeAny, {PSHR_D, 4, 0, NEG_L}},
        {OpSub, DtypeNibble, DtypeAny, {PSHR_B, 4, 0, NEG_B, MASK_N}},
        {OpSub, DtypeBit, DtypeAny, {PSHR_B, 4, 0}},
        {OpSub, DtypeSng, DtypeAny, {PSHR_D, 4, 0, NEG_F}},
        {OpIncrement, DtypeByte, DtypeAny, {PSHR_B, 4, 0, INC_B}},
        {OpDecrement, DtypeULong, DtypeAny, {PSHR_D, 4, 0, DEC_D}},
        {OpIncrement, DtypeNibble, DtypeAny, {PSHR_B, 4, 0, INC_B, MASK_N}},
        {OpNonZero, DtypeInt, DtypeAny, {PSHR_W, 4, 0, CVTX_W}},
        {OpNonZero, DtypeLong, DtypeAny, {PSHR_D, 4, 0, CVTX_D}},
        {22, DtypeSng, DtypeAny, {PSHR_D, 4, 0, CVTB_F}},
        {20, DtypeSng, DtypeSng, {PSHR_D, 4, 0, CVTL_F, CVTF_L}},
        {23, DtypeByte, DtypeLong, {PSHR_B, 4, 0, CVTW_B, CVTD_W}},
        {OpParen, DtypeInt, DtypeAny, {PSHR_W, 4, 0}},
    };
    for (const Case& c : cases) {
        ExprUnary* node = Unary(c.op, Var("v", c.type));
        EXPECT_TRUE(VmCodeIs(VmCode(node, c.wanted), c.code, VmFragment()))
            << c.op << "/" << c.type;
        delete node;
    }

    // Neither node has been checked, so the wrong operand type gets as far as the generator. There
    // it must stop with an internal error that names the source line, and not produce code for a
    // type it has no instruction for.
    ExprUnary* text = Unary(OpSub, Var("s", DtypeStr));
    EXPECT_EQ(InternalErrorOf([&] { VmCode(text, DtypeAny); }),
              "unexpected type for negation operator, \"/src/main.bas\" line 7");
    delete text;
    ExprUnary* real = Unary(OpIncrement, Var("r", DtypeSng));
    EXPECT_EQ(InternalErrorOf([&] { VmCode(real, DtypeAny); }),
              "unexpected type for increment operator, \"/src/main.bas\" line 7");
    delete real;
}

// Unlike a Probe, this operand is a named symbol with a static address, so the node goes through
// name lookup and the generator's own bit access. The address 0x123 is pushed low byte first, as
// 0x23, 0x01. The complement is then masked to one bit, as for a Bit from the frame.
TEST_F(OperatorTest, NotOfARealBitVariable) {
    auto* flag = new BitVariable("flag", DtypeBit, main);
    flag->SetStorageClass(StorageStatic);
    flag->SetAddress(0x123, false);
    main->AddSymbol(flag, false);
    ExprTerm* term = ExprTerm::NewName(main, "flag", nullptr, false, true);
    ExprUnary* node = Unary(OpNot, term);
    // The order is that of real compilation: the types of the tree are inferred first, then
    // checked. The Probe tests can skip this step because their types are known from the start.
    EXPECT_EQ(node->InferType(0), 0);
    EXPECT_EQ(CheckMessages(node), "");
    EXPECT_EQ(node->DataType(), DtypeBit);
    EXPECT_TRUE(VmCodeIs(VmCode(node, DtypeAny),
                         Bytes({PSHI_W, 0x23, 0x01, PSHIS_T, 0x01, COM_B, MASK_T}), VmFragment()));
    delete node;
}

TEST_F(OperatorTest, UnaryCText) {
    ExprTerm* minus5 = ExprTerm::NewInteger(main, 5);
    minus5->NegateConst();
    // Constant folding is off, so that the negation of a constant reaches the C generator as an
    // operation and is not replaced by its result.
    main->SetOptimizeBits(OptConstantFolding, 1);
    // This test is the operand of a Not below. The two nodes must come out as the single macro
    // VD_INV_BOOL(x), without a separate VD_BOOL inside.
    ExprUnary* test = Unary(OpNonZero, Var("x", DtypeInt));
    ExprUnary* flagged = Unary(OpNonZero, Var("x", DtypeInt));
    // The flag asks for a proper Boolean value. Without it a nonzero test may come out as the bare
    // operand, as in the last case, which is enough for a C condition but is not a normalised
    // value.
    flagged->SetBoolValue(true);
    ExprUnary* increment = Unary(OpIncrement, Var("x", DtypeInt));
    // The cast already encloses the sum, so asking for parentheses must not add a second pair to
    // the expected text.
    increment->SetParenthesise(true);
    // Signed negations and steps are computed in an unsigned type and cast back, because signed
    // overflow is undefined in C while unsigned arithmetic wraps. The negation of the lowest Long
    // is such a case. A Byte is promoted to int by C, so -x must be cut to uint8_t before it is
    // widened: for x = 1 that gives 255, not -1.
    TextCase cases[] = {
        {Unary(OpNot, Var("b", DtypeBool)), DtypeBool, "vdNot8(b)"},
        {Unary(OpNot, Var("b", DtypeBool)), DtypeAny, "vdNot8(b)"},
        {Unary(OpNot, test), DtypeBool, "VD_INV_BOOL(x)"},
        {Unary(OpNot, Var("x", DtypeInt)), DtypeInt, "vdNotI(x)"},
        {Unary(OpNot, Var("x", DtypeLong)), DtypeLong, "vdNotL(x)"},
        {Unary(OpSub, minus5), DtypeInt, "(int16_t)(-(unsigned)-5)"},
        {Unary(OpSub, Var("x", DtypeLong)), DtypeLong, "(int32_t)(-(uint32_t)x)"},
        {Unary(OpSub, Var("x", DtypeULong)), DtypeULong, "-x"},
        {Unary(OpSub, Var("x", DtypeByte)), DtypeInt, "(int16_t)((uint8_t)(-x))"},
        {Unary(OpNot, Var("x", DtypeUInt)), DtypeUInt, "(uint16_t)(~x)"},
        {Unary(22, Var("s", DtypeSng)), DtypeByte, "(uint8_t)s"},
        {Unary(23, Var("b", DtypeByte)), DtypeLong, "(int32_t)((uint16_t)b)"},
        {increment, DtypeInt, "(int16_t)((unsigned)x + 1)"},
        {Unary(OpDecrement, Var("x", DtypeInt)), DtypeInt, "(int16_t)((unsigned)x - 1)"},
        {flagged, DtypeBool, "VD_BOOL(x)"},
        {Unary(OpNonZero, Var("x", DtypeByte)), DtypeBool, "x"},
    };
    for (TextCase& c : cases) {
        EXPECT_EQ(CText(c.node, c.wanted), c.text) << Dump(c.node);
        delete c.node;
    }
}

TEST_F(OperatorTest, UnaryDumpTexts) {
    ExprUnary* increment = Unary(OpIncrement, Var("i", DtypeInt));
    ExprUnary* paren = Unary(OpParen, Var("i", DtypeInt));
    // A node without its operand can exist, so dumping, asking for the operator and simplifying
    // must cope with the null pointer. Its operator reads as 0, which has no name, and simplifying
    // hands back the same node.
    ExprUnary* empty = new ExprUnary(OpSub, nullptr, main, 0);
    EXPECT_EQ(Dump(increment), "i + 1");
    EXPECT_EQ(Dump(paren, DumpBrackets), "(i)");
    EXPECT_EQ(Dump(empty, DumpBrackets), " UnknownOp [<null>]");
    EXPECT_EQ(empty->Operator(), 0);
    EXPECT_EQ(SimplifyExpr(empty, DtypeAny), empty);
    delete increment;
    delete paren;
    delete empty;
}

// ---- Binary nodes: types ----

TEST_F(OperatorTest, BinaryTypeMessages) {
    // A node that fails has type 0 afterwards. The last five cases pass: a comparison gives
    // Boolean, and ^ takes the type of its left operand, so Integer ^ Single is Integer. Booleans
    // can be joined by And but not ordered by <.
    struct Case {
        int32_t op;
        int32_t left;
        int32_t right;
        const char* messages;
        int32_t type;
    } cases[] = {
        {OpEq, DtypeInt, DtypeStr,
         "/src/main.bas:7: Error: operator = type mismatch; left: Integer, right: String\n", 0},
        {OpLt, DtypeBool, DtypeBool,
         "/src/main.bas:7: Error: operator < requires non-Boolean operands of the same type; "
         "left: Boolean, right: Boolean\n",
         0},
        {OpAnd, DtypeSng, DtypeSng,
         "/src/main.bas:7: Error: operator And requires integral or boolean operands\n", 0},
        {OpConcat, DtypeStr, DtypeInt,
         "/src/main.bas:7: Error: operator & requires two string operands\n", 0},
        {OpSub, DtypeBool, DtypeBool,
         "/src/main.bas:7: Error: operator - type conflict;  left: Boolean, right: Boolean\n", 0},
        {OpIntDiv, DtypeInt, DtypeLong,
         "/src/main.bas:7: Error: operator \\ type conflict;  left: Integer, right: Long\n", 0},
        {OpIntDiv, DtypeSng, DtypeSng,
         "/src/main.bas:7: Error: operator \\ requires two integral operands of the same type\n",
         0},
        {OpDiv, DtypeInt, DtypeInt,
         "/src/main.bas:7: Error: operator / requires two Single operands\n", 0},
        {OpPow, DtypeStr, DtypeInt,
         "/src/main.bas:7: Error: operator ^ requires the left operand to be either integral or "
         "Single\n",
         0},
        {OpSub, DtypeStr, DtypeStr,
         "/src/main.bas:7: Error: operator - type conflict;  left: String, right: String\n", 0},
        {OpMod, DtypeStr, DtypeStr,
         "/src/main.bas:7: Error: operator Mod type conflict;  left: String, right: String\n", 0},
        {OpEq, DtypeInt, DtypeInt, "", DtypeBool},
        {OpAdd, DtypeStr, DtypeStr, "", DtypeStr},
        {OpDiv, DtypeSng, DtypeSng, "", DtypeSng},
        {OpPow, DtypeInt, DtypeSng, "", DtypeInt},
        {OpAnd, DtypeBool, DtypeBool, "", DtypeBool},
    };
    for (const Case& c : cases) {
        ExprBinary* node = Binary(c.op, Var("a", c.left), Var("b", c.right));
        EXPECT_EQ(CheckMessages(node), c.messages) << c.op;
        EXPECT_EQ(node->DataType(), c.type) << c.op;
        delete node;
    }
    // "+" of two strings is a concatenation.
    ExprBinary* joined = Binary(OpAdd, Var("a", DtypeStr), Var("b", DtypeStr));
    // No check has run on this node, so the operator must have been changed already in the
    // constructor. Later stages therefore meet OpConcat and not an OpAdd over strings.
    EXPECT_EQ(joined->Operator(), OpConcat);
    delete joined;
}

TEST_F(OperatorTest, LanguageModesChangeTheBinaryRules) {
    // The product and the Mod at the end use the same operand types. The product is refused under
    // the plain rules of this language, whereas an untyped constant as right operand is accepted.
    main->SetLanguage(LangBasicX);
    ExprBinary* product = Binary(OpMul, Var("a", DtypeULong), Var("b", DtypeULong));
    EXPECT_EQ(CheckMessages(product),
              "/src/main.bas:7: Error: operator * is invalid for UnsignedLong operands\n");
    ExprBinary* scaled = Binary(OpMul, Var("a", DtypeULong), Untyped(3));
    EXPECT_EQ(CheckMessages(scaled), "");
    ExprBinary* power = Binary(OpPow, Var("a", DtypeInt), Var("b", DtypeSng));
    EXPECT_EQ(CheckMessages(power),
              "/src/main.bas:7: Error: operator ^ requires the left operand to be Single\n");
    ExprBinary* exponent = Binary(OpPow, Var("a", DtypeSng), Var("b", DtypeStr));
    EXPECT_EQ(CheckMessages(exponent),
              "/src/main.bas:7: Error: ^ requires the right operand to be numeric\n");
    ExprBinary* logic = Binary(OpOr, Var("a", DtypeInt), Var("b", DtypeInt));
    EXPECT_EQ(CheckMessages(logic),
              "/src/main.bas:7: Error: operator Or requires unsigned or boolean operands\n");
    // From here on the extended arithmetic is on, and UnsignedLong operands pass. It has to follow
    // the checks above, whose messages depend on its being off.
    main->SetOptimizeBits(OptExtendedArithmetic, 0);
    ExprBinary* extended = Binary(OpMod, Var("a", DtypeULong), Var("b", DtypeULong));
    EXPECT_EQ(CheckMessages(extended), "");
    for (Expression* e : {product, scaled, power, exponent, logic, extended}) delete e;
}

TEST_F(OperatorTest, UntypedConstantsTakeTheOtherOperandsType) {
    ExprBinary* compare = Binary(OpLt, Var("x", DtypeInt), Untyped(5));
    EXPECT_EQ(CheckMessages(compare), "");
    // The check gives the constant the type of the variable beside it, so later stages find two
    // operands of one type.
    EXPECT_EQ(compare->Right()->DataType(), DtypeInt);
    // This node is not checked, so its constant is still untyped and each call decides afresh:
    // Integer when an Integer is wanted, otherwise the Byte of the variable.
    ExprBinary* sum = Binary(OpAdd, Var("x", DtypeByte), Untyped(1));
    int32_t left, right;
    sum->OperandTypes(DtypeInt, left, right);
    EXPECT_EQ(right, DtypeInt);
    sum->OperandTypes(DtypeAny, left, right);
    EXPECT_EQ(right, DtypeByte);  // no wanted type: the other operand's
    EXPECT_EQ(sum->GetType(DtypeAny, false), DtypeByte);
    delete compare;
    delete sum;
}

// IsIncrementOf and IsDecrementOf ask about a particular variable object, so this test needs a
// symbol in main and terms that name it; a Probe has no such object behind it.
TEST_F(OperatorTest, StructuralEqualityAndStepsOfAVariable) {
    auto* n = new BitVariable("n", DtypeByte, main);
    main->AddSymbol(n, false);
    // The name has to be resolved by InferType() before the term can be compared with the
    // variable.
    auto Named = [&](const char* name) {
        ExprTerm* term = ExprTerm::NewName(main, name, nullptr, false, true);
        term->InferType(0);
        return term;
    };
    // The negative one is 1 with the negative mark, so the step test must look at the mark and not
    // only at the value.
    auto One = [&](bool negative) {
        ExprTerm* one = ExprTerm::NewInteger(main, 1);
        if (negative) one->NegateConst();
        return one;
    };
    // Subtracting -1 counts as an increment and adding -1 as a decrement. For a sum the constant
    // may stand on either side, but 1 - n is no step of n: with n = 5 it gives -4. A step of 2 is
    // neither.
    struct Case {
        Expression* node;
        bool increment;
        bool decrement;
    } steps[] = {
        {Binary(OpAdd, Named("n"), One(false)), true, false},
        {Binary(OpAdd, One(false), Named("n")), true, false},
        {Binary(OpSub, Named("n"), One(true)), true, false},
        {Binary(OpSub, Named("n"), One(false)), false, true},
        {Binary(OpAdd, One(true), Named("n")), false, true},
        {Binary(OpAdd, Named("n"), ExprTerm::NewInteger(main, 2)), false, false},
        {Binary(OpSub, One(false), Named("n")), false, false},
        {Unary(OpIncrement, Named("n")), true, false},
        {Unary(OpDecrement, Named("n")), false, true},
    };
    for (Case& c : steps) {
        EXPECT_EQ(c.node->IsIncrementOf(n), c.increment) << Dump(c.node);
        EXPECT_EQ(c.node->IsDecrementOf(n), c.decrement) << Dump(c.node);
        delete c.node;
    }

    // Each call builds a new leaf, because the two trees of a pair are deleted separately and must
    // not share nodes.
    auto A = [&]() { return Var("a", DtypeInt); };
    auto B = [&]() { return Var("b", DtypeInt); };
    // A comparison equals its mirror image, so a < b is the same as b > a, and a sum equals the
    // sum with its operands exchanged. A difference does not: 5 - 2 is 3 but 2 - 5 is -3.
    struct Pair {
        Expression* one;
        Expression* other;
        bool same;
    } pairs[] = {
        {Binary(OpLt, A(), B()), Binary(OpGt, B(), A()), true},
        {Binary(OpGe, A(), B()), Binary(OpLe, B(), A()), true},
        {Binary(OpAdd, A(), B()), Binary(OpAdd, B(), A()), true},
        {Binary(OpSub, A(), B()), Binary(OpSub, B(), A()), false},
        {Binary(OpLt, A(), B()), Binary(OpLt, B(), A()), false},
        {Unary(OpNot, A()), Unary(OpNot, A()), true},
        {Unary(OpNot, A()), Unary(OpSub, A()), false},
    };
    for (Pair& p : pairs) {
        EXPECT_EQ(p.one->SameAs(p.other), p.same) << Dump(p.one) << " / " << Dump(p.other);
        delete p.one;
        delete p.other;
    }
}

// ---- Binary nodes: folding ----

TEST_F(OperatorTest, BinaryFolding) {
    // These helpers fix the type of each constant, and with it the width in which folding wraps.
    auto B = [&](uint32_t v) { return ExprTerm::NewByte(main, v); };
    auto I = [&](int32_t v) { return ExprTerm::NewInteger(main, v); };
    auto L = [&](int32_t v) { return ExprTerm::NewLong(main, v); };
    auto UL = [&](uint32_t v) { return ExprTerm::NewUnsignedLong(main, v); };
    auto S = [&](double v) { return ExprTerm::NewConstant(main, DtypeSng, v); };
    auto T = [&](const char* s) { return ExprTerm::NewString(main, s, true); };
    auto Bool = [&](bool v) { return ExprTerm::NewBoolean(main, v); };
    struct Case {
        int32_t op;
        ExprTerm* left;
        ExprTerm* right;
        // Strings compare by character code, so "B" (66) is below "a" (97), and a string is below
        // a longer one that it begins. UnsignedLong 0xFFFFFFFF is not below 1, whereas Integer -1
        // is.
        const char* folded;
    } cases[] = {
        {OpAdd, B(200), B(100), "44"},
        {OpAdd, I(32767), I(1), "-32768"},
        {OpSub, B(0), B(1), "255"},
        {OpMul, L(0x10000), L(0x10000), "0"},
        {OpMul, S(1.5), S(2), "3.0"},
        {OpIntDiv, I(-7), I(2), "-3"},
        {OpIntDiv, I(7), I(0), "-"},
        {OpIntDiv, L(INT32_MIN), L(-1), "-2147483648"},
        {OpIntDiv, UL(0xFFFFFFFF), UL(2), "2147483647"},
        {OpMod, I(7), I(-2), "1"},
        {OpMod, I(-7), I(2), "-1"},
        {OpMod, I(7), I(0), "-"},
        {OpMod, S(7.5), S(2), "1.5"},
        {OpDiv, S(1), S(4), "0.25"},
        {OpDiv, S(-1), S(0), "&.&"},
        {OpPow, I(2), I(10), "1024"},
        {OpPow, S(2), S(0.5), "1.41421"},
        {OpAnd, B(0xF0), B(0x3C), "48"},
        {OpXor, Bool(true), Bool(true), "False"},
        {OpOr, Bool(false), Bool(true), "True"},
        {OpEq, I(-1), I(-1), "True"},
        {OpLt, I(-1), I(1), "True"},
        {OpLt, UL(0xFFFFFFFF), UL(1), "False"},
        {OpGe, S(1.5), S(1.5), "True"},
        {OpLt, T("ab"), T("abc"), "True"},
        {OpLt, T("B"), T("a"), "True"},
        {OpNe, T("ab"), T("ab"), "False"},
        {OpEq, Bool(true), Bool(false), "False"},
        {OpLt, I(1), S(2), "-"},
        {OpConcat, T("ab"), T("cd"), "\"abcd\""},
    };
    for (const Case& c : cases) {
        // The description is put together first because the node takes over both operands.
        std::string what = Dump(c.left) + " " + OperatorName(c.op) + " " + Dump(c.right);
        ExprBinary* node = new ExprBinary(c.op, c.left, c.right, main, 0);
        // The operator is tested first, so the right operand is read as a real only for a
        // division, whose operands are Singles here. The dump of the infinite result is the "&.&"
        // of the table.
        if (c.op == OpDiv && c.right->Real() == 0) {
            // A zero divisor gives the IEEE result.
            ASSERT_NE(node->GetConstValue(), nullptr);
            EXPECT_TRUE(std::isinf(node->GetConstValue()->Real()));
        }
        std::string folded = Folded(node);
        // The square root of 2 has no exact value, so only its first seven characters are compared
        // and the digits after them are left open.
        if (std::string(c.folded) == "1.41421")
            EXPECT_EQ(folded.substr(0, 7), c.folded) << what;
        else
            EXPECT_EQ(folded, c.folded) << what;
        delete node;
    }
}

// The signs must take part in the comparison: by magnitude alone, -5 < 3 would read as 5 < 3 and
// be False.
TEST_F(OperatorTest, UntypedConstantsFoldWithTheirSigns) {
    ExprBinary* less = Binary(OpLt, Untyped(-5), Untyped(3));
    EXPECT_EQ(Folded(less), "True");
    ExprBinary* sum = Binary(OpAdd, Untyped(200), Untyped(100));
    // Without a wanted type the sum of untyped constants keeps its full value 300. When a Byte is
    // wanted the same node gives 44, so a result for one type must not be reused for another.
    EXPECT_EQ(Folded(sum), "300");
    EXPECT_EQ(Folded(sum, DtypeByte), "44");
    ExprBinary* power = Binary(OpPow, Untyped(2), Untyped(-1));
    // Untyped whole numbers give a whole result: 2 to the power -1 is 0.5 and folds to 0.
    EXPECT_EQ(Folded(power), "0");
    // A negation folded from an untyped operand is negative too; negated twice, positive.
    ExprBinary* negated = Binary(OpLt, Unary(OpSub, Untyped(2)), Untyped(0));
    EXPECT_EQ(Folded(negated), "True");
    // Were the negated 1 read as a large unsigned number, it would be above 5 and this would fold
    // to True.
    ExprBinary* above = Binary(OpGt, Unary(OpSub, Untyped(1)), Untyped(5));
    EXPECT_EQ(Folded(above), "False");
    ExprBinary* twice = Binary(OpGt, Unary(OpSub, Unary(OpSub, Untyped(2))), Untyped(0));
    EXPECT_EQ(Folded(twice), "True");
    delete negated;
    delete above;
    delete twice;
    delete less;
    delete sum;
    delete power;
}

TEST_F(OperatorTest, ConcatenationIsLimitedTo255Characters) {
    // Two strings of 200 characters would join to 400. The result must be cut to 255 and still
    // fold, so the value is not null.
    std::string half(200, 'x');
    ExprBinary* node = Binary(OpConcat, ExprTerm::NewString(main, half.c_str(), true),
                              ExprTerm::NewString(main, half.c_str(), true));
    ExprTerm* value = node->GetConstValue();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->TextLength(), 255);
    // The text is compared by its length and not up to a terminating zero.
    EXPECT_EQ(std::string(value->Text(), 255), std::string(255, 'x'));
    delete node;
}

// ---- Binary nodes: identities ----

TEST_F(OperatorTest, IdentitiesGiveConstants) {
    // The variable has no known value, so a constant can come only from an identity.
    auto X = [&](int32_t type) { return Var("x", type); };
    // Some results follow from the range of the type: no Integer is below -32768 and no Byte is
    // below 0 or above 255. Others hold for any integer x: x - x is 0, x Mod 1 is 0, x And Not x
    // is 0 and x ^ 0 is 1.
    struct Case {
        Expression* tree;
        const char* value;
    } cases[] = {
        {Binary(OpLt, X(DtypeInt), ExprTerm::NewInteger(main, -32768)), "False"},
        {Binary(OpGe, X(DtypeInt), ExprTerm::NewInteger(main, -32768)), "True"},
        {Binary(OpGe, X(DtypeByte), ExprTerm::NewByte(main, 0)), "True"},
        {Binary(OpGt, X(DtypeByte), ExprTerm::NewByte(main, 255)), "False"},
        {Binary(OpLt, ExprTerm::NewByte(main, 255), X(DtypeByte)), "False"},
        {Binary(OpEq, X(DtypeInt), X(DtypeInt)), "True"},
        {Binary(OpSub, X(DtypeInt), X(DtypeInt)), "0"},
        {Binary(OpMul, X(DtypeLong), ExprTerm::NewLong(main, 0)), "0"},
        {Binary(OpMod, X(DtypeInt), ExprTerm::NewInteger(main, 1)), "0"},
        {Binary(OpAnd, X(DtypeByte), Unary(OpNot, X(DtypeByte))), "0"},
        {Binary(OpXor, X(DtypeByte), X(DtypeByte)), "0"},
        {Binary(OpPow, X(DtypeInt), ExprTerm::NewInteger(main, 0)), "1"},
    };
    for (Case& c : cases) {
        std::string before = Dump(c.tree);
        // Simplifying comes first and may put a new root in place of the old one. The result is
        // then folded, and the value is read from that root.
        c.tree = SimplifyExpr(c.tree, DtypeAny);
        EXPECT_TRUE(c.tree->Fold(DtypeAny, 0)) << before;
        ASSERT_NE(c.tree->GetConstValue(), nullptr) << before;
        EXPECT_EQ(Dump(c.tree->GetConstValue()), c.value) << before;
        delete c.tree;
    }
}

// 1 Mod x is 0 for x = 1 or -1: it is no identity, only a constant x folds it.
TEST_F(OperatorTest, OneModXFoldsOnlyWithAConstant) {
    Expression* open = SimplifyExpr(Binary(OpMod, ExprTerm::NewInteger(main, 1), Var("x", DtypeInt)),
                                    DtypeAny);
    // With x = 2 the remainder is 1, so treating 1 Mod x as 0 would give wrong results. The node
    // has to be computed at run time.
    EXPECT_FALSE(open->Fold(DtypeAny, 0));
    delete open;
    for (int32_t divisor : {1, -1}) {
        Expression* known = SimplifyExpr(
            Binary(OpMod, ExprTerm::NewInteger(main, 1), ExprTerm::NewInteger(main, divisor)),
            DtypeAny);
        ASSERT_NE(known->GetConstValue(), nullptr);
        EXPECT_EQ(Dump(known->GetConstValue()), "0") << divisor;
        delete known;
    }
}

// A real may be infinite or NaN: x / x, x - x, x = x, 0 * x and x Mod x are no constants
// on reals. 0 ^ x is 1 for x = 0, and 1 \ (a \ b) is not b \ a on integers.
TEST_F(OperatorTest, IdentitiesThatDoNotHoldStayOpen) {
    // A single default name makes both operands the same variable. Without that the trees would
    // stay open for the wrong reason.
    auto F = [&](const char* name = "f") { return Var(name, DtypeSng); };
    Expression* trees[] = {
        Binary(OpDiv, F(), F()),
        Binary(OpSub, F(), F()),
        Binary(OpEq, F(), F()),
        Binary(OpMul, ExprTerm::NewConstant(main, DtypeSng, 0.0), F()),
        Binary(OpMod, F(), F()),
        Binary(OpPow, ExprTerm::NewInteger(main, 0), Var("x", DtypeInt)),
        Binary(OpIntDiv, ExprTerm::NewInteger(main, 1),
               Binary(OpIntDiv, Var("a", DtypeInt), Var("b", DtypeInt))),
    };
    for (Expression*& tree : trees) {
        const std::string before = Dump(tree);
        tree = SimplifyExpr(tree, DtypeAny);
        EXPECT_FALSE(tree->Fold(DtypeAny, 0)) << before;
        // Staying unfolded is not enough. The dump must match the one taken before simplifying, so
        // that no partial rewrite slips through.
        EXPECT_EQ(Dump(tree), before);
        delete tree;
    }
}

TEST_F(OperatorTest, IdentitiesRewriteTheTree) {
    auto X = [&](const char* name = "x", int32_t type = DtypeInt) { return Var(name, type); };
    auto I = [&](int32_t v) { return ExprTerm::NewInteger(main, v); };
    // In the dumps " ? " is the nonzero test and " ++ " the increment. For an unsigned value 0 < u
    // is the nonzero test, and x = 0 is its negation. Xor with -1, all bits set, is Not x. Two
    // complements joined by And become one complement over Or, which saves an operation, and under
    // Xor they cancel. The last case has no identity and must keep its shape.
    struct Case {
        Expression* tree;
        const char* simplified;
    } cases[] = {
        {Binary(OpEq, X(), I(0)), " Not [ ? [x]]"},
        {Binary(OpNe, I(0), X()), " ? [x]"},
        {Binary(OpEq, X("b", DtypeBool), ExprTerm::NewBoolean(main, 0)), " Not [b]"},
        {Binary(OpNe, X("b", DtypeBool), ExprTerm::NewBoolean(main, 0)), "b"},
        {Binary(OpLt, ExprTerm::NewByte(main, 0), X("u", DtypeByte)), " ? [u]"},
        {Binary(OpAdd, X(), I(1)), " ++ [x]"},
        {Binary(OpAdd, I(0), X()), "x"},
        {Binary(OpSub, X(), I(-1)), " ++ [x]"},
        {Binary(OpSub, I(0), X()), " - [x]"},
        {Binary(OpAdd, X("a"), Unary(OpSub, X("b"))), "[a] - [b]"},
        {Binary(OpSub, X("a"), Unary(OpSub, X("b"))), "[a] + [b]"},
        {Binary(OpMul, I(-1), X()), " - [x]"},
        {Binary(OpIntDiv, X(), I(1)), "x"},
        {Binary(OpAnd, Unary(OpNot, X("a")), Unary(OpNot, X("b"))), " Not [[a] Or [b]]"},
        {Binary(OpXor, Unary(OpNot, X("a")), Unary(OpNot, X("b"))), "[a] Xor [b]"},
        {Binary(OpXor, X(), I(-1)), " Not [x]"},
        {Binary(OpPow, X(), I(1)), "x"},
        {Binary(OpAdd, X("a"), X("b")), "[a] + [b]"},
    };
    for (Case& c : cases) {
        std::string before = Dump(c.tree);
        // The text of the tree before the rewrite is kept for the failure message, since the
        // original tree no longer exists at this point.
        EXPECT_EQ(Simplified(c.tree), c.simplified) << before;
        delete c.tree;
    }
}

TEST_F(OperatorTest, ReorderPutsConstantsTogether) {
    // 2 + (3 + x) folds its constants into one: (2 + 3) + x.
    main->SetOptimizeBits(OptUseIdentities, 1);
    // Adding is associative and commutative in wrapping arithmetic, so the regrouping does not
    // change the result. It brings the two constants into one node that can be folded, leaving one
    // addition for run time.
    Expression* tree = Binary(OpAdd, ExprTerm::NewInteger(main, 2),
                              Binary(OpAdd, ExprTerm::NewInteger(main, 3), Var("x", DtypeInt)));
    EXPECT_EQ(Simplified(tree), "[[2] + [3]] + [x]");
    ExprBinary* node = static_cast<ExprBinary*>(tree);
    // The cast holds only because the simplified root is still a binary node. The dump shows the
    // two constants as separate leaves, while the value of the node above them is already 5.
    ASSERT_NE(node->Left()->GetConstValue(), nullptr);
    EXPECT_EQ(node->Left()->GetConstValue()->Word(), 5u);
    delete tree;
    // x - (y * z) keeps its operands in their places.
    Expression* difference =
        Binary(OpSub, Var("x", DtypeInt), Binary(OpMul, Var("y", DtypeInt), Var("z", DtypeInt)));
    // Subtraction does not commute. With x = 10, y = 2 and z = 3 the result is 4; exchanged
    // operands would give -4.
    EXPECT_EQ(Simplified(difference), "[x] - [[y] * [z]]");
    delete difference;
}

TEST_F(OperatorTest, ReorderReachesAnOperandItsParentRearranged) {
    // ((p * q) + (r + s)) + -t: the outer sum moves -t into the inner one, which then
    // holds a product and a negation. The inner sum must be reordered again, putting the
    // negation first; left as it was, it would become (p * q) - t.
    main->SetOptimizeBits(OptUseIdentities, 1);
    auto V = [&](const char* name) { return Var(name, DtypeInt); };
    Expression* tree =
        Binary(OpAdd, Binary(OpAdd, Binary(OpMul, V("p"), V("q")), Binary(OpAdd, V("r"), V("s"))),
               Unary(OpSub, V("t")));
    // The value is kept: with p = 2, q = 3, r = 4, s = 5 and t = 1 the original is (6 + 9) - 1 =
    // 14 and the new tree is (-1 + 6) + 9 = 14.
    EXPECT_EQ(Simplified(tree), "[[ - [t]] + [[p] * [q]]] + [[r] + [s]]");
    delete tree;
    // 1 + (2 + (x + 3)): each level hands its constant down until all three meet.
    Expression* sum = Binary(OpAdd, ExprTerm::NewInteger(main, 1),
                             Binary(OpAdd, ExprTerm::NewInteger(main, 2),
                                    Binary(OpAdd, V("x"), ExprTerm::NewInteger(main, 3))));
    // The constants must end up in one subtree without the variable. Only then does the left
    // operand fold, to 1 + (2 + 3) = 6; had one stayed beside x, a second addition would remain.
    EXPECT_EQ(Simplified(sum), "[[1] + [[2] + [3]]] + [x]");
    ExprTerm* constant = static_cast<ExprBinary*>(sum)->Left()->GetConstValue();
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(constant->Word(), 6u);
    delete sum;
}

// ---- Binary nodes: TQVM code ----

TEST_F(OperatorTest, BinaryVmCode) {
    auto B = [&](uint32_t v) { return ExprTerm::NewByte(main, v); };
    auto L = [&](int32_t v) { return ExprTerm::NewLong(main, v); };
    auto X = [&](int32_t type, uint32_t offset = 4) { return Var("x", type, offset); };
    // The second operand sits at offset 8, clear of a four-byte value at offset 4, and is
    // recognised by 8, 0 in the code.
    auto Y = [&](int32_t type) { return Var("y", type, 8); };
    // Both rewriting steps are off, so the short forms expected below are choices of the code
    // generator itself, made on the tree exactly as it was built.
    main->SetOptimizeBits(OptUseIdentities | OptExpressionOrder, 1);
    struct Case {
        Expression* node;
        int32_t wanted;
        Bytes code;
    } cases[] = {
        {Binary(OpAdd, X(DtypeByte), B(1)), DtypeByte, {PSHR_B, 4, 0, INC_B}},
        {Binary(OpSub, X(DtypeByte), B(255)), DtypeByte, {PSHR_B, 4, 0, INC_B}},
        {Binary(OpAdd, X(DtypeByte), B(3)), DtypeByte, {PSHR_B, 4, 0, PSHI_B, 3, ADD_B}},
        {Binary(OpAdd, X(DtypeLong), L(3)), DtypeLong, {PSHR_D, 4, 0, INC_D, INC_D, INC_D}},
        {Binary(OpAdd, L(-2), X(DtypeLong)), DtypeLong, {PSHR_D, 4, 0, DEC_D, DEC_D}},
        {Binary(OpMul, X(DtypeUInt), ExprTerm::NewUnsignedInteger(main, 8)),
         DtypeUInt,
         {PSHR_W, 4, 0, PSHI_B, 3, SHL_W}},
        {Binary(OpMul, X(DtypeInt), ExprTerm::NewInteger(main, 2)),
         DtypeInt,
         {PSHR_W, 4, 0, DUP_W, ADD_W}},
        // Only unsigned values are divided by shifting: a shift rounds a negative one down.
        {Binary(OpIntDiv, X(DtypeULong), ExprTerm::NewUnsignedLong(main, 4)),
         DtypeULong,
         {PSHR_D, 4, 0, PSHI_B, 2, SHR_D}},
        {Binary(OpIntDiv, X(DtypeLong), L(4)), DtypeLong, {PSHR_D, 4, 0, PSHI_B, 4, CVTD_B, DIV_L}},
        {Binary(OpEq, X(DtypeInt), X(DtypeInt)), DtypeBool, {PSHR_W, 4, 0, DUP_W, CMPEQ_I}},
        {Binary(OpLt, X(DtypeULong), Y(DtypeULong)),
         DtypeBool,
         {PSHR_D, 4, 0, PSHR_D, 8, 0, CMPLT_D}},
        {Binary(OpGe, X(DtypeEnum), Y(DtypeEnum)),
         DtypeBool,
         {PSHR_W, 4, 0, PSHR_W, 8, 0, CMPGE_W}},
        {Binary(OpLt, X(DtypeStr), Y(DtypeStr)),
         DtypeBool,
         {PSHR_W, 4, 0, PSHR_W, 8, 0, SCALL, 23, PSHI_W, 0, 0, CMPLT_I}},
        {Binary(OpConcat, X(DtypeStr), Y(DtypeStr)),
         DtypeStr,
         {PSHR_W, 4, 0, PSHR_W, 8, 0, SCALL, 22}},
        {Binary(OpAnd, X(DtypeByte), B(15)), DtypeByte, {PSHR_B, 4, 0, MASK_N}},
        // A Bit's or a Nibble's sum, difference or product keeps its bits.
        {Binary(OpAdd, X(DtypeBit), Y(DtypeBit)),
         DtypeBit,
         {PSHR_B, 4, 0, PSHR_B, 8, 0, ADD_B, MASK_T}},
        {Binary(OpMul, X(DtypeNibble), Y(DtypeNibble)),
         DtypeNibble,
         {PSHR_B, 4, 0, PSHR_B, 8, 0, MUL_B, MASK_N}},
        {Binary(OpSub, X(DtypeNibble), Untyped(1)), DtypeNibble, {PSHR_B, 4, 0, DEC_B, MASK_N}},
        {Binary(OpSub, X(DtypeSng), Y(DtypeSng)), DtypeSng, {PSHR_D, 4, 0, PSHR_D, 8, 0, SUB_F}},
        {Binary(OpAdd, X(DtypeByte), Y(DtypeByte)),
         DtypeInt,
         {PSHR_B, 4, 0, PSHR_B, 8, 0, ADD_B, CVTI_B}},
        {Binary(OpIntDiv, B(7), B(0)), DtypeByte, {PSHI_B, 7, PSHI_B, 0, DIV_B}},
        {Binary(OpPow, X(DtypeInt), ExprTerm::NewInteger(main, 2)),
         DtypeInt,
         {PSHR_W, 4, 0, DUP_W, MUL_W}},
        {Binary(OpPow, X(DtypeSng), Y(DtypeInt)),
         DtypeSng,
         {PSHR_D, 4, 0, PSHR_W, 8, 0, CVTF_I, SCALL, 19}},
    };
    for (Case& c : cases) {
        EXPECT_TRUE(VmCodeIs(VmCode(c.node, c.wanted), c.code, VmFragment())) << Dump(c.node);
        delete c.node;
    }
}

// MOD_I gives a remainder with the sign of the dividend, so ABS_I has to follow: -7 Mod 2 leaves
// -1 and becomes 1.
TEST_F(OperatorTest, BasicXRemainderIsMadePositive) {
    main->SetLanguage(LangBasicX);
    ExprBinary* node = Binary(OpMod, Var("a", DtypeInt), Var("b", DtypeInt, 6));
    EXPECT_TRUE(VmCodeIs(VmCode(node, DtypeInt), Bytes({PSHR_W, 4, 0, PSHR_W, 6, 0, MOD_I, ABS_I}),
                         VmFragment()));
    delete node;
}

TEST_F(OperatorTest, CodeOfNodesThatCannotBeGenerated) {
    ExprBinary* half = new ExprBinary(OpAdd, Var("x", DtypeInt), nullptr, main, 0);
    EXPECT_EQ(half->Operator(), 0);
    EXPECT_EQ(half->Left(), nullptr);
    EXPECT_EQ(InternalErrorOf([&] { VmCode(half, DtypeInt); }),
              "missing operand, \"/src/main.bas\" line 0");
    // The product of two strings would be refused by the check. The check is skipped here to show
    // that the generator stops by itself.
    ExprBinary* text = Binary(OpMul, Var("a", DtypeStr), Var("b", DtypeStr));
    EXPECT_EQ(InternalErrorOf([&] { VmCode(text, DtypeAny); }),
              "unexpected binary operator, \"/src/main.bas\" line 7");
    delete half;
    delete text;
}

// ---- Binary nodes: C text ----

TEST_F(OperatorTest, BinaryCText) {
    // With identities and folding off, the C text shows each operator as it was written, apart
    // from what the generator itself shortens.
    main->SetOptimizeBits(OptUseIdentities | OptConstantFolding, 1);
    ExprBinary* inner = Binary(OpAdd, Var("a", DtypeInt), Var("b", DtypeInt));
    ExprBinary* flagged = Binary(OpEq, Var("a", DtypeInt), Var("b", DtypeInt));
    // The flag asks for the comparison as a Boolean value, which is why VD_BOOL is wrapped round
    // it. The unflagged comparisons below come out bare.
    flagged->SetBoolValue(true);
    ExprBinary* strings = Binary(OpGt, Var("s1", DtypeStr), Var("s2", DtypeStr));
    strings->SetBoolValue(true);
    ExprBinary* truths = Binary(OpNe, Var("p", DtypeBool), Var("q", DtypeBool));
    truths->SetBoolValue(true);
    // The C text joins these with & and |, which work on bits. Bare operands would go wrong: 1 & 2
    // is 0 although both are nonzero. Each test must therefore be made a proper Boolean first,
    // even though no flag was set on it.
    ExprBinary* tests = Binary(OpAnd, Unary(OpNonZero, Var("a", DtypeInt)),
                               Binary(OpOr, Unary(OpNonZero, Var("b", DtypeInt)),
                                      Binary(OpLt, Var("a", DtypeInt), Var("b", DtypeInt))));
    // The constant -1 is held as 1 with the negative mark. The generator must still recognise it
    // as all bits set and write the Xor as a complement.
    ExprTerm* minusOne = ExprTerm::NewInteger(main, 1);
    minusOne->NegateConst();
    // In the nested product one cast to int16_t round the whole is enough, since the inner sum
    // stays unsigned. The product of two UnsignedIntegers also needs the (unsigned): uint16_t is
    // promoted to int, and 65535 * 65535 = 4294836225 does not fit a signed 32-bit int. Two Bytes
    // need no such cast, as 510 fits, only the cut back to uint8_t.
    TextCase cases[] = {
        {strings, DtypeBool, "VD_BOOL(vdStrCmp(s1, s2, VD_FALSE) > 0)"},
        {truths, DtypeBool, "VD_BOOL(p != q)"},
        {tests, DtypeBool, "VD_BOOL(a) & (VD_BOOL(b) | VD_BOOL(a < b))"},
        {Binary(OpLt, Var("s1", DtypeStr), Var("s2", DtypeStr)), DtypeBool,
         "vdStrCmp(s1, s2, VD_FALSE) < 0"},
        {Binary(OpMul, inner, Var("c", DtypeInt)), DtypeInt, "(int16_t)(((unsigned)a + b) * c)"},
        {Binary(OpAdd, Var("a", DtypeByte), Var("b", DtypeByte)), DtypeByte, "(uint8_t)(a + b)"},
        {Binary(OpMul, Var("a", DtypeUInt), Var("b", DtypeUInt)), DtypeUInt,
         "(uint16_t)((unsigned)a * b)"},
        {Binary(OpAdd, Var("a", DtypeULong), Var("b", DtypeULong)), DtypeULong, "a + b"},
        {Binary(OpMod, Var("r", DtypeSng), Var("q", DtypeSng)), DtypeSng, "fmod(r, q)"},
        {Binary(OpPow, Var("a", DtypeInt), Var("b", DtypeInt)), DtypeInt, "vdPowI(a, b)"},
        {Binary(OpPow, Var("a", DtypeUInt), Var("b", DtypeInt)), DtypeUInt, "vdPowUI(a, b)"},
        {Binary(OpPow, Var("a", DtypeSng), Var("b", DtypeSng)), DtypeSng, "pow(a, b)"},
        {flagged, DtypeBool, "VD_BOOL(a == b)"},
        {Binary(OpIntDiv, Var("a", DtypeLong), Var("b", DtypeLong)), DtypeLong, "vdDivL(a, b)"},
        {Binary(OpMod, Var("a", DtypeInt), ExprTerm::NewInteger(main, 7)), DtypeInt, "vdModI(a, 7)"},
        {Binary(OpXor, Var("a", DtypeByte), Var("b", DtypeByte)), DtypeInt, "(int16_t)(a ^ b)"},
        {Binary(OpXor, minusOne, Var("a", DtypeLong)), DtypeLong, "vdNotL(a)"},
        {Binary(OpNe, Var("a", DtypeByte), Var("b", DtypeByte)), DtypeBool, "a != b"},
    };
    for (TextCase& c : cases) {
        EXPECT_EQ(CText(c.node, c.wanted), c.text) << Dump(c.node);
        delete c.node;
    }
}

TEST_F(OperatorTest, ConcatenationSentToTheConsoleSendsEachPart) {
    // Pooling is off, so that the literals stand in the text itself.
    main->SetOptimizeBits(OptStringPooling, 1);
    ExprBinary* joined = Binary(OpConcat, ExprTerm::NewString(main, "ab", true),
                                ExprTerm::NewString(main, "c", true));
    Code out(CodeTypeC);
    // The answer true means that the parts have been written out and nothing is left to send. No
    // joined string has to be built first.
    EXPECT_TRUE(joined->GenerateOutputCode(&cgen, &out, 0));
    EXPECT_EQ(TextOf(out), "vdSendPStrN(VD_PSTR(\"ab\"), 2);\nvdSendPStrN(VD_PSTR(\"c\"), 1);\n");
    Code vm(CodeTypeVm);
    // False means that nothing special was done and the caller must send the value in the ordinary
    // way. That is the answer for TQVM code, and for a node that is no concatenation, even with
    // the C generator.
    EXPECT_FALSE(joined->GenerateOutputCode(&vmgen, &vm, 0));
    ExprBinary* sum = Binary(OpAdd, Var("a", DtypeInt), Var("b", DtypeInt));
    EXPECT_FALSE(sum->GenerateOutputCode(&cgen, &out, 0));
    delete joined;
    delete sum;
}

// ---- C text through the host C compiler ----

// The C text of a node over two Integer variables must compute what folding the same
// operator over the same two constants gives.
TEST_F(OperatorTest, CTextComputesWhatFoldingGives) {
    // Folding is off for the C text, but GetConstValue() still computes the value of the constant
    // tree, which is what the program's output is compared with.
    main->SetOptimizeBits(OptUseIdentities | OptConstantFolding, 1);
    struct Case {
        int32_t op;
        int32_t a;
        int32_t b;
    } cases[] = {
        {OpIntDiv, -7, 2},  {OpMod, 7, -2},    {OpMod, -7, 2},      {OpIntDiv, -32768, -1},
        {OpSub, -32768, 1}, {OpMul, 300, 300}, {OpAnd, -1, 0x5A5A}, {OpXor, 0x0F0F, -1},
        {OpAdd, 32767, 1},  {OpLt, -1, 1},     {OpGe, 5, 5},
    };
    std::ostringstream file;
    // The runtime's arithmetic is pasted in before main, so that the helpers named by the C text
    // are defined where it uses them.
    file << "#include <stdint.h>\n#include <stdio.h>\n" << RuntimeArithmetic() << "int main(void) {\n";
    std::string expected;
    for (const Case& c : cases) {
        ExprBinary* node = Binary(c.op, Var("a", DtypeInt), Var("b", DtypeInt));
        ExprBinary* constant =
            Binary(c.op, ExprTerm::NewInteger(main, c.a), ExprTerm::NewInteger(main, c.b));
        // Each case gets a block of its own, so a and b can be declared again. The cast to int16_t
        // brings the result to Integer width before it is printed.
        file << "    { int16_t a = " << c.a << ", b = " << c.b
             << "; printf(\"%d\\n\", (int)(int16_t)(" << CText(node, node->DataType()) << ")); }\n";
        ExprTerm* value = constant->GetConstValue();
        ASSERT_NE(value, nullptr) << Dump(constant);
        // A C comparison prints 1 for true, so a true Boolean constant is brought to 1 whatever
        // its word holds. Other values are read as signed 16-bit numbers: the word 0xF0F0 counts
        // as -3856.
        int32_t number = value->TermClass() == TermBoolean ? (value->Word() ? 1 : 0)
                                                           : static_cast<int16_t>(value->Word());
        expected += std::to_string(number) + "\n";
        delete node;
        delete constant;
    }
    file << "    return 0;\n}\n";
    // Warnings count as errors, so C text that merely provokes one fails the test as well. The
    // compiler's output and the source are then shown by the assertion below.
    vdtest::RunResult run = vdtest::BuildAndRun(file.str(), {"cc", "-std=c99", "-Wall", "-Werror"});
    ASSERT_EQ(run.status, 0) << run.err << file.str();
    EXPECT_EQ(run.out, expected);
}

// Sums, differences, products, negations and complements of each integral type, used by
// a division, a remainder or a comparison: the C text, built with the host C compiler
// that traps every signed overflow, computes what folding the same tree gives.
TEST_F(OperatorTest, CTextComputesInTheTypesWidth) {
    main->SetOptimizeBits(OptConstantFolding, 1);
    // The values are chosen so that intermediate results leave the type: Byte 200 + 100, Nibble 15
    // + 9, or UnsignedInteger 65535 * 40000, which also exceeds a signed 32-bit int. The third
    // value is used as a divisor and must not be zero.
    struct Type {
        int32_t type;
        int64_t a, b, c;
    } types[] = {
        {DtypeByte, 200, 100, 7},           {DtypeInt, 200, -32767, -7},
        {DtypeUInt, 65535, 40000, 7},       {DtypeLong, 2147483647, -2147483647 - 1, -7},
        {DtypeULong, 4294967295, 3000000000, 7},
        {DtypeBit, 1, 1, 1},
        {DtypeNibble, 15, 9, 7},
    };
    // Each shape over three operands: one of variables, one of constants.
    using Shape = std::function<Expression*(Expression*, Expression*, Expression*)>;
    const Shape shapes[] = {
        [&](Expression* a, Expression* b, Expression* c) {
            return Binary(OpIntDiv, Binary(OpAdd, a, b), c);
        },
        [&](Expression* a, Expression* b, Expression* c) {
            return Binary(OpMod, Binary(OpMul, a, b), c);
        },
        [&](Expression* a, Expression* b, Expression* c) {
            // For Bytes 100 - 200 must wrap to 156, which is not below 7. Computed as a C int it
            // would be -100 and the comparison would come out true.
            return Binary(OpLt, Binary(OpSub, b, a), c);
        },
        [&](Expression* a, Expression* b, Expression* c) {
            return Binary(OpIntDiv, Unary(OpSub, Binary(OpMul, a, b)), c);
        },
        [&](Expression* a, Expression* b, Expression* c) {
            // An operand used twice has to be cloned, because each node has one parent that
            // deletes it.
            Expression* a2 = a->Clone(true);
            return Binary(OpGt, Binary(OpAdd, Binary(OpMul, Binary(OpMul, a, b), a2), c),
                          b->Clone(true));
        },
        [&](Expression* a, Expression* b, Expression* c) {
            // The complement needs cutting too: Byte Not 44 is 211 and 211 Mod 7 is 1, while ~44
            // as a C int is -45.
            return Binary(OpMod, Unary(OpNot, Binary(OpAdd, a, b)), c);
        },
        [&](Expression* a, Expression* b, Expression* c) {
            return Binary(OpIntDiv, Unary(OpIncrement, Binary(OpMul, a, b)), c);
        },
    };
    std::ostringstream file;
    // vdNot8 is defined here because the pasted parts of the runtime do not include it. If they
    // ever did, the second definition would stop the build.
    file << "#include <stdint.h>\n#include <stdio.h>\n"
         << RuntimeArithmetic() << RuntimeSubByteValues()
         << "static uint8_t vdNot8(uint8_t x) { return (uint8_t)~x; }\nint main(void) {\n";
    std::string expected;
    for (const Type& t : types) {
        const char* ctype = DataTypeCName(t.type);
        // The magnitude goes in as a double, which holds any 32-bit value exactly, and the sign is
        // added as a mark, in the same way as for an untyped constant.
        auto constant = [&](int64_t v) {
            ExprTerm* term = ExprTerm::NewConstant(main, t.type, double(v < 0 ? -v : v));
            if (v < 0) term->NegateConst();
            return term;
        };
        for (const Shape& shape : shapes) {
            // The same shape is built twice, over variables for the C text and over constants for
            // folding, so both sides compute the same expression.
            Expression* node = shape(Var("a", t.type), Var("b", t.type), Var("c", t.type));
            Expression* folded = shape(constant(t.a), constant(t.b), constant(t.c));
            // The result type of the variable tree is used for both sides, so the C text and the
            // folded value are converted alike.
            int32_t wanted = node->DataType();
            // Positive values of a and b get the suffix U because 4294967295 and 3000000000 do not
            // fit a signed 32-bit int. The cast to long long lets one print format serve signed
            // and unsigned results.
            file << "    { " << ctype << " a = " << t.a << (t.a > 0 ? "U" : "") << ", b = " << t.b
                 << (t.b > 0 ? "U" : "") << ", c = " << t.c << "; printf(\"%lld\\n\", (long long)("
                 << CText(node, wanted) << ")); }\n";
            ExprTerm* value = folded->GetConstValue(wanted);
            ASSERT_NE(value, nullptr) << Dump(folded);
            // The word is an unsigned number, so the signed types must be extended from their own
            // width: 0xFFFF is -1 as an Integer but 65535 as an UnsignedInteger.
            int64_t number = value->TermClass() == TermBoolean ? (value->Word() ? 1 : 0)
                             : value->TermClass() == TermInteger
                                 ? int64_t(int16_t(value->Word()))
                             : value->TermClass() == TermLong ? int64_t(int32_t(value->Word()))
                                                              : int64_t(value->Word());
            expected += std::to_string(number) + "\n";
            delete node;
            delete folded;
        }
    }
    file << "    return 0;\n}\n";
    // Without -fno-sanitize-recover the program would only report an overflow and go on. With it
    // the run ends with a failure status, which the assertion below catches.
    vdtest::RunResult run = vdtest::BuildAndRun(
        file.str(), {"cc", "-std=c99", "-Wall", "-Werror", "-fsanitize=undefined",
                     "-fno-sanitize-recover=undefined"});
    ASSERT_EQ(run.status, 0) << run.err << file.str();
    EXPECT_EQ(run.out, expected) << file.str();
}

}  // namespace
