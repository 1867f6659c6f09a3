// Sums, address references and ranges: flattening of nested operators into one operand
// list, the type messages of concatenations and sums, the merging of constants, the
// TQVM code and C text of both kinds of sum, the address forms of references, and the
// element offsets that variables build from their index lists.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "testing/support/process.h"

#include "compiler/model/variable.h"
#include "compiler/tree/binary.h"
#include "compiler/tree/range.h"
#include "compiler/model/tests/dims.h"
#include "compiler/tree/sum.h"
#include "compiler/tree/tests/expr_fixture.h"
#include "compiler/tree/unary.h"

namespace {

// Strings can be joined with +, which makes expected code easy to assemble. Building from the
// iterators keeps zero bytes, which a C string would cut off at.
std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

class SumTest : public ExprTest {
protected:
    // Constant folding on and literals written in place, as the expected texts show them.
    SumTest() {
        // These bits work in reverse: 0 leaves an optimisation on and 1 turns it off. Tests below
        // set folding to 1 when the code generator itself has to deal with constants.
        main->SetOptimizeBits(OptConstantFolding, 0);
        main->SetOptimizeBits(OptStringPooling, 1);
    }

    // A module variable at an address: static ones at a fixed address, the others at a
    // frame offset.
    Variable* Declare(const char* name, int32_t type, uint32_t address, bool isStatic = true,
                      const DimRecord* dims = nullptr) {
        auto* v = dims ? new Variable(name, dims, type, main) : new Variable(name, type, main);
        // Once the module holds the variable, Ref finds it by name, so many tests ignore the
        // pointer returned.
        main->AddSymbol(v, false);
        EXPECT_EQ(v->Check(), 0);
        v->SetStorageClass(isStatic ? StorageStatic : StorageFrame);
        v->SetAddress(address, false);
        v->MarkUsed();
        return v;
    }

    // A name bound to its symbol.
    ExprTerm* Ref(const char* name, ExprList* indexes = nullptr) {
        ExprTerm* term = At(ExprTerm::NewName(main, name, indexes, indexes != nullptr, true));
        // The type must be known before the term enters a sum, because an untyped sum takes the
        // type of its first operand.
        term->InferType(0);
        return term;
    }

    ExprTerm* Str(const char* text) { return At(ExprTerm::NewString(main, text, true)); }
    ExprTerm* Num(int32_t type, double value) {
        return At(ExprTerm::NewConstant(main, type, value));
    }

    ExprBinary* Binary(int32_t op, Expression* left, Expression* right) {
        auto* node = new ExprBinary(op, left, right, main, 0);
        node->SetLine(7);
        return node;
    }

    // A sum of the operands, added in turn.
    ExprSum* Sum(int32_t type, std::initializer_list<Expression*> operands) {
        auto* sum = new ExprSum(nullptr, main, type);
        sum->SetLine(7);
        // Passing false hands the operand to the sum, which may take it apart while flattening.
        // Callers must neither delete nor reuse an expression given here.
        for (Expression* e : operands) sum->AddOperand(e, false);
        return sum;
    }

    // The code of a variable's load, as the sums must reproduce it.
    std::string LoadOf(const char* name, int32_t type) {
        // The expected bytes come from the variable's own term, so these tests check how a sum
        // arranges its loads and not how a load is encoded.
        std::unique_ptr<ExprTerm> term(Ref(name));
        return Text(VmCode(term.get(), type));
    }
};

// ---- Building ----

TEST_F(SumTest, NestedOperatorsFlattenIntoOneOperandList) {
    Declare("a", DtypeInt, 0x100);
    Declare("b", DtypeInt, 0x102);
    Declare("c", DtypeInt, 0x104);
    Declare("d", DtypeInt, 0x106);
    // a - (b - c): the negation of a negation is removed.
    std::unique_ptr<ExprSum> difference(
        Sum(DtypeInt, {Binary(OpSub, Ref("a"), Binary(OpSub, Ref("b"), Ref("c")))}));
    // The outer minus reverses both inner operands: b becomes -b, and -c becomes c.
    EXPECT_EQ(Dump(difference.get()), "a + -b + c");
    // A nested sum, a negated operand and an addition: (a + -b) - (-c + d).
    ExprSum* inner = Sum(DtypeInt, {Ref("a")});
    // This makes the inner sum a + -b. The subtraction below then reverses -c + d into c and -d,
    // which gives the four operands expected.
    inner->AppendOperand(new ExprUnary(OpSub, Ref("b"), main, DtypeInt), false);
    std::unique_ptr<ExprSum> mixed(
        Sum(DtypeInt,
            {Binary(OpSub, inner,
                    Binary(OpAdd, new ExprUnary(OpSub, Ref("c"), main, DtypeInt), Ref("d")))}));
    EXPECT_EQ(Dump(mixed.get()), "a + -b + c + -d");
    // The bracketed form shows that a subtracted operand is kept as a unary negation around the
    // term, with plain additions between operands.
    EXPECT_EQ(Dump(mixed.get(), DumpBrackets), "[a] + [ - [b]] + [c] + [ - [d]]");

    // With clone the given tree stays whole and the sum holds copies.
    std::unique_ptr<Expression> tree(Binary(OpAdd, Ref("a"), Binary(OpSub, Ref("b"), Ref("c"))));
    // The copy and the tree are freed separately, so they must share no nodes.
    std::unique_ptr<ExprSum> copy(Sum(DtypeInt, {}));
    copy->AddOperand(tree.get(), true);
    EXPECT_EQ(Dump(copy.get()), "a + b + -c");
    EXPECT_EQ(Dump(tree.get()), "a + b - c");
    // Both sums have three operands over a, b and c, but the signs differ: a + b + -c against a +
    // -b + c.
    EXPECT_TRUE(copy->SameAs(difference.get()) == false);
    std::unique_ptr<Expression> twin(copy->Clone(true));
    EXPECT_TRUE(copy->SameAs(twin.get()));

    // A numeric addition inside a concatenation stays one operand.
    std::unique_ptr<ExprSum> text(
        Sum(DtypeStr, {Binary(OpConcat, Str("x"), Binary(OpAdd, Ref("a"), Ref("b")))}));
    // Flattening the inner + would turn an arithmetic addition into the joining of two strings, so
    // just the concatenation operator is opened up in a String sum.
    EXPECT_EQ(text->Operands()->Count(), 2);
    EXPECT_EQ(Dump(text.get(), DumpBrackets), "[\"x\"] + [[a] + [b]]");

    // Untyped, a sum takes its first operand's type.
    std::unique_ptr<ExprSum> untyped(new ExprSum(Ref("a"), main, DtypeNull));
    EXPECT_EQ(untyped->DataType(), DtypeInt);
    // An empty sum still has a printable form.
    EXPECT_EQ(Dump(std::unique_ptr<ExprSum>(Sum(DtypeInt, {})).get()), "<null>");
}

TEST_F(SumTest, ConcatenationChecksConvertOrReportTheirOperands) {
    Declare("n", DtypeInt, 0x100);
    Declare("s", DtypeStr, 0x110);
    // Vandrel converts numeric operands with CStr.
    std::unique_ptr<ExprSum> converted(Sum(DtypeStr, {Str("x"), Num(DtypeIntegral, 5)}));
    // The flag must be set before Check, since the conversion takes place there.
    converted->SetConvertToString(true);
    converted->Check(0, 0);
    // The number has been replaced in the list by a call, and the original expression is now that
    // call's argument.
    auto* call = static_cast<ExprTerm*>(converted->Operands()->GetExpr(1));
    ASSERT_EQ(call->Kind(), ExprKindTerm);
    ASSERT_NE(call->Arguments(), nullptr);
    EXPECT_EQ(Dump(call->Arguments()->GetExpression()), "5");

    // Without the conversion the number is a type conflict.
    main->SetLanguage(LangBasicX);
    std::unique_ptr<ExprSum> basic(Sum(DtypeStr, {Str("x"), At(Num(DtypeIntegral, 5), 12)}));
    EXPECT_EQ(basic->Check(0, 0), 1);
    std::unique_ptr<ExprSum> sum(Sum(DtypeInt, {Ref("n"), At(Ref("s"), 13)}));
    EXPECT_EQ(sum->Check(0, 0), 1);
    // A checked sum is not checked again.
    EXPECT_EQ(sum->Check(0, 0), 0);
    // The call built in the first part keeps its String type after the change of language.
    EXPECT_EQ(call->DataType(), DtypeStr);
    EXPECT_EQ(MessageLines(),
              "/src/main.bas:12: Error: concatenation operator type conflict - expected type "
              "String, actual type " +
                  std::string(DataTypeName(DtypeIntegral)) +
                  "\n"
                  "/src/main.bas:13: Error: sum operator type conflict - expected type Integer, "
                  "actual type String\n");

    // A sum without operands can be printed and folded, but checking one is an internal error and
    // not a message to the user.
    std::unique_ptr<ExprSum> empty(Sum(DtypeStr, {}));
    EXPECT_EQ(InternalErrorOf([&] { empty->Check(0, 0); }),
              "missing expression list for sum, \"/src/main.bas\" line 7");
}

// ---- Constant values ----

TEST_F(SumTest, ConstantsFoldAndNeighbouringStringsMerge) {
    Declare("s", DtypeStr, 0x110);
    std::unique_ptr<ExprSum> numbers(
        Sum(DtypeUInt, {Num(DtypeUInt, 2), Binary(OpSub, Num(DtypeUInt, 10), Num(DtypeUInt, 3))}));
    // The subtraction is flattened first, so the operands are 2, 10 and -3, which add up to 9.
    ASSERT_NE(numbers->GetConstValue(), nullptr);
    EXPECT_EQ(numbers->GetConstValue()->Word(), 9u);
    std::unique_ptr<ExprSum> text(Sum(DtypeStr, {Str("ab"), Str("cd")}));
    ASSERT_NE(text->GetConstValue(), nullptr);
    EXPECT_STREQ(text->GetConstValue()->Text(), "abcd");
    // Empty sums are the type's zero.
    std::unique_ptr<ExprSum> none(Sum(DtypeStr, {}));
    EXPECT_STREQ(none->GetConstValue()->Text(), "");
    std::unique_ptr<ExprSum> zero(Sum(DtypeByte, {}));
    EXPECT_EQ(zero->GetConstValue()->Word(), 0u);
    // A variable operand keeps the sum from folding.
    std::unique_ptr<ExprSum> varying(Sum(DtypeStr, {Str("ab"), Ref("s")}));
    // A null value means that the sum is not constant; it is not an error.
    EXPECT_EQ(varying->GetConstValue(), nullptr);

    // "ab" & "cd" & s: the first two operands become "abcd" before code generation.
    Expression* chain =
        SimplifyExpr(Binary(OpConcat, Binary(OpConcat, Str("ab"), Str("cd")), Ref("s")), DtypeStr);
    // SimplifyExpr may hand back a different node, here a sum in place of the concatenation, so
    // the result is what must be used and deleted afterwards.
    ASSERT_EQ(chain->Kind(), ExprKindSum);
    EXPECT_EQ(Dump(chain), "\"abcd\" + s");
    const Bytes literal = VmCode(std::unique_ptr<Expression>(Str("abcd")).get(), DtypeStr);
    // The merged literal is pushed once, then s is loaded, and one join follows instead of two.
    EXPECT_TRUE(VmCodeIs(
        VmCode(chain, DtypeStr),
        vdtest::BytesOf((Text(literal) + LoadOf("s", DtypeStr) + std::string{char(SCALL), 22})),
        VmFragment()));
    delete chain;

    // Merged strings stay within 255 characters: nothing is cut off.
    std::string half(200, 'h');
    // Two halves of 200 would make 400 characters, over the limit, so all three operands must
    // remain.
    std::unique_ptr<ExprSum> longer(
        Sum(DtypeStr, {Str(half.c_str()), Str(half.c_str()), Ref("s")}));
    // The sum is released because SimplifyExpr takes the tree over; keeping the old pointer as
    // owner would free it twice.
    Expression* kept = SimplifyExpr(longer.release(), DtypeStr);
    EXPECT_EQ(static_cast<ExprSum*>(kept)->Operands()->Count(), 3);
    delete kept;
}

// ---- TQVM code ----

TEST_F(SumTest, IntegralSumsGatherTheirConstants) {
    Declare("v", DtypeUInt, 0x120);
    Declare("w", DtypeUInt, 0x122);
    Declare("b", DtypeByte, 0x124);
    Declare("l", DtypeLong, 0x126);
    const std::string v = LoadOf("v", DtypeUInt), w = LoadOf("w", DtypeUInt);
    // 2 + v + 3: both constants are added once, after v.
    std::unique_ptr<ExprSum> offset(
        Sum(DtypeUInt, {Num(DtypeUInt, 2), Ref("v"), Num(DtypeUInt, 3)}));
    // The word operand is written low byte first, so 2 + 3 appears as 5, 0.
    EXPECT_TRUE(VmCodeIs(VmCode(offset.get(), DtypeUInt),
                         vdtest::BytesOf((v + std::string{char(PSHI_W), 5, 0, char(ADD_W)})),
                         VmFragment()));
    // v + 1 + w + 2: the constants come first, so v, w and one addition of 3.
    std::unique_ptr<ExprSum> two(
        Sum(DtypeUInt, {Ref("v"), Num(DtypeUInt, 1), Ref("w"), Num(DtypeUInt, 2)}));
    EXPECT_TRUE(VmCodeIs(VmCode(two.get(), DtypeUInt),
                         vdtest::BytesOf((v + std::string{char(PSHI_W), 3, 0, char(ADD_W)} + w +
                                          std::string{char(ADD_W)})),
                         VmFragment()));

    // The constant after the last operand, by width.
    struct Case {
        int32_t type;
        const char* name;
        uint32_t constant;
        // The bytes expected after the load of the variable; an empty tail means that the constant
        // came to nothing in this width.
        std::string tail;
    } cases[] = {
        {DtypeUInt, "v", 1, {char(INC_W)}},
        {DtypeUInt, "v", 2, {char(INC_W), char(INC_W)}},
        {DtypeUInt, "v", 3, {char(PSHI_W), 3, 0, char(ADD_W)}},
        {DtypeUInt, "v", 0xFFFF, {char(DEC_W)}},
        {DtypeUInt, "v", 0xFFFE, {char(DEC_W), char(DEC_W)}},
        {DtypeByte, "b", 0x100, {}},
        {DtypeByte, "b", 0xFF, {char(DEC_B)}},
        {DtypeByte, "b", 7, {char(PSHI_B), 7, char(ADD_B)}},
        {DtypeLong, "l", 3, {char(INC_D), char(INC_D), char(INC_D)}},
        {DtypeLong, "l", 0xFFFFFFFD, {char(DEC_D), char(DEC_D), char(DEC_D)}},
        {DtypeLong, "l", 0x10000, {char(PSHI_D), 0, 0, 1, 0, char(ADD_D)}},
    };
    // The constant is cut to the width of the type before a form is chosen. As a Byte, 0x100 is 0
    // and needs no code, and 0xFF is -1 and becomes one decrement. Words step by up to 2 and Longs
    // by up to 3; larger amounts are pushed and added.
    for (const Case& k : cases) {
        // Two constants that add up to the case's constant.
        const double rest = (k.constant - 0x80) & 0xFFFFFFFF;
        // One constant stands on each side of the variable, so the case passes only if both are
        // gathered.
        std::unique_ptr<ExprSum> sum(
            Sum(k.type, {Num(DtypeULong, 0x80), Ref(k.name), Num(DtypeULong, rest)}));
        EXPECT_TRUE(VmCodeIs(VmCode(sum.get(), k.type),
                             vdtest::BytesOf(LoadOf(k.name, k.type) + k.tail), VmFragment()))
            << k.name << " + " << k.constant;
    }

    // Constants only: one push.
    main->SetOptimizeBits(OptConstantFolding, 1);
    std::unique_ptr<ExprSum> constants(Sum(DtypeUInt, {Num(DtypeUInt, 0x1FF), Num(DtypeUInt, 1)}));
    EXPECT_TRUE(
        VmCodeIs(VmCode(constants.get(), DtypeUInt), Bytes{PSHI_W, 0x00, 0x02}, VmFragment()));
    std::unique_ptr<ExprSum> real(Sum(DtypeSng, {Ref("v")}));
    // Sums are generated for integral and String types; a request for Single or for a reference
    // type is refused with an internal error.
    EXPECT_EQ(InternalErrorOf([&] { VmCode(real.get(), DtypeSng); }),
              "unexpected type for sum operation, \"/src/main.bas\" line 7");
    EXPECT_EQ(InternalErrorOf([&] { VmCode(real.get(), DtypeRef); }),
              "unexpected type for sum operation, \"/src/main.bas\" line 7");
}

TEST_F(SumTest, ConcatenationsJoinEachValueBeyondTheFirst) {
    Declare("s", DtypeStr, 0x110);
    Declare("t", DtypeStr, 0x112);
    const std::string s = LoadOf("s", DtypeStr), t = LoadOf("t", DtypeStr);
    // The call that joins the two strings on top of the stack; a sum of n values needs n - 1 of
    // them.
    const std::string join{char(SCALL), 22};
    auto literal = [&](const char* text) {
        return Text(VmCode(std::unique_ptr<Expression>(Str(text)).get(), DtypeStr));
    };
    std::unique_ptr<ExprSum> three(Sum(DtypeStr, {Ref("s"), Str("a"), Str("b"), Ref("t")}));
    Code code(CodeTypeVm);
    three->GenerateCode(&vmgen, DtypeStr, &code, 0);
    // The neighbouring literals merge into "ab", leaving three values. Each join comes right after
    // the second of its two strings, so no more than two strings wait on the stack.
    EXPECT_EQ(TextOf(code), s + literal("ab") + join + t + join);
    // The mark is 0 once a join has produced the result, and 1 below, where the code is just the
    // load of a variable.
    EXPECT_EQ(code.resultMark, 0);
    std::unique_ptr<ExprSum> single(Sum(DtypeStr, {Ref("s")}));
    Code alone(CodeTypeVm);
    single->GenerateCode(&vmgen, DtypeStr, &alone, 0);
    EXPECT_EQ(TextOf(alone), s);
    EXPECT_EQ(alone.resultMark, 1);
    // An empty constant adds nothing; an empty sum is the empty string.
    std::unique_ptr<ExprSum> blank(Sum(DtypeStr, {Str(""), Ref("s")}));
    EXPECT_TRUE(VmCodeIs(VmCode(blank.get(), DtypeStr), vdtest::BytesOf(s), VmFragment()));
    // Folding is off here so that the empty String comes from the code generator and not from a
    // folded constant.
    main->SetOptimizeBits(OptConstantFolding, 1);
    std::unique_ptr<ExprSum> none(Sum(DtypeStr, {}));
    EXPECT_TRUE(VmCodeIs(VmCode(none.get(), DtypeStr), vdtest::BytesOf(literal("")), VmFragment()));
}

// ---- C text ----

TEST_F(SumTest, CTextOfConcatenationsAndSums) {
    // The addresses do not matter in this test, since C text refers to variables by name.
    Declare("a", DtypeStr, 0);
    Declare("b", DtypeStr, 0);
    Declare("c", DtypeStr, 0);
    Declare("v", DtypeUInt, 0);
    Declare("w", DtypeUInt, 0);
    Declare("octet", DtypeByte, 0);
    struct Case {
        ExprSum* sum;
        const char* text;
    } cases[] = {
        {Sum(DtypeStr, {Ref("a"), Ref("b"), Ref("c")}), "vdStrCat(vv_a, vdStrCat(vv_b, vv_c))"},
        {Sum(DtypeStr, {Ref("a"), Str("x"), Str("y")}), "vdStrCat(vv_a, VD_STRING(\"xy\", 2))"},
        {Sum(DtypeStr, {Str("x"), Ref("a")}), "vdStrCat(VD_STRING(\"x\", 1), vv_a)"},
        {Sum(DtypeStr, {Ref("a"), Str("x"), Ref("b")}),
         "vdStrCat(vdStrCat(vv_a, VD_STRING(\"x\", 1)), vv_b)"},
        {Sum(DtypeStr, {Str("x"), Str("y")}), "VD_STRING(\"xy\", 2)"},
        {Sum(DtypeUInt, {Num(DtypeUInt, 2), Ref("v"), Num(DtypeUInt, 3)}), "vv_v + 5"},
        {Sum(DtypeUInt, {Ref("v"), Ref("w")}), "vv_v + vv_w"},
        {Sum(DtypeByte, {Num(DtypeByte, 200), Ref("octet"), Num(DtypeByte, 56)}), "vv_octet"},
    };
    // Variables nest to the right, while a literal that follows a variable is joined to it first;
    // both keep the source order. In the Byte case 200 + 56 is 256, which is 0 in that width, so
    // the variable stands alone.
    for (const Case& k : cases) {
        EXPECT_EQ(CText(k.sum, DtypeAny), k.text);
        // The table holds plain pointers, so each sum is freed as soon as its text has been
        // compared.
        delete k.sum;
    }
    // Marked parenthesise, a sum that adds is enclosed.
    std::unique_ptr<ExprSum> enclosed(Sum(DtypeUInt, {Ref("v"), Num(DtypeUInt, 1)}));
    enclosed->SetParenthesise(true);
    EXPECT_EQ(CText(enclosed.get(), DtypeUInt), "(vv_v + 1)");
    // Sent to the console, a concatenation sends each operand; a number cannot be sent.
    std::unique_ptr<ExprSum> sent(Sum(DtypeStr, {Ref("a"), Ref("b")}));
    Code output(CodeTypeC);
    // The answer tells the caller whether the output was written this way. A refusal leaves the
    // buffer empty, even when an earlier operand could have been sent.
    ASSERT_TRUE(sent->GenerateOutputCode(&cgen, &output, 0));
    EXPECT_EQ(TextOf(output), "vdSendString(vv_a);\nvdSendString(vv_b);\n");
    std::unique_ptr<ExprSum> mixed(Sum(DtypeStr, {Ref("a"), Ref("v")}));
    Code refused(CodeTypeC);
    EXPECT_FALSE(mixed->GenerateOutputCode(&cgen, &refused, 0));
    EXPECT_EQ(refused.Size(), 0u);
    Code vm(CodeTypeVm);
    // The direct output form exists for C text; for TQVM code the same sum is refused.
    EXPECT_FALSE(sent->GenerateOutputCode(&vmgen, &vm, 0));
    // A concatenation node writes the same right-nested joins.
    std::unique_ptr<Expression> node(
        Binary(OpConcat, Binary(OpConcat, Ref("a"), Ref("b")), Ref("c")));
    // Binary leaves the node untyped, so the types are settled here before text is asked for.
    node->InferType(0);
    EXPECT_EQ(CText(node.get(), DtypeStr), "vdStrCat(vv_a, vdStrCat(vv_b, vv_c))");
}

// ---- References and ranges ----

TEST_F(SumTest, ReferencesPushAddressesWithTheirOffset) {
    Variable* fixed = Declare("fixed", DtypeInt, 0x140);
    Variable* local = Declare("local", DtypeInt, 6, false);
    // This variable gets no address yet, which makes its reference depend on a later fix-up.
    auto* late = new Variable("late", DtypeInt, main);
    main->AddSymbol(late, false);
    late->SetStorageClass(StorageStatic);
    // The helper takes the reference over and deletes it, so each call passes a new one. The last
    // argument is a byte offset added to the address.
    auto code = [&](ExprRefAddr* reference, uint32_t offset) {
        Code out(CodeTypeVm);
        reference->GenerateCode(&vmgen, DtypeUInt, &out, offset);
        delete reference;
        return CodeBytes(out);
    };
    // A static address takes the offset at compile time: 0x140 + 4 is 0x144, written low byte
    // first.
    EXPECT_TRUE(
        VmCodeIs(code(new ExprRefAddr(fixed, main), 4), Bytes{PSHI_W, 0x44, 0x01}, VmFragment()));
    // A frame variable also takes the offset directly, 6 + 4 = 10, but as an offset in the frame.
    EXPECT_TRUE(
        VmCodeIs(code(new ExprRefAddr(local, main), 4), Bytes{PSHR_A, 10, 0}, VmFragment()));
    // Without a variable the reference loads through a pointer that is already on the stack, so
    // the offset is added to it with two increments before the load. The checker is told of those
    // two bytes.
    EXPECT_TRUE(
        VmCodeIs(code(new ExprRefAddr(main), 2), Bytes{INC_W, INC_W, PSHIS_W}, VmFragment(2)));
    // Here the pointer is itself kept in the frame at 8. It is loaded first and then moved on by
    // 3, since its value is known only at run time.
    EXPECT_TRUE(VmCodeIs(code(new ExprRefAddr(8, main), 3),
                         Bytes{PSHR_W, 8, 0, PSHI_W, 3, 0, ADD_W}, VmFragment()));
    // The pointer stored at an address sum: the sum, the offset, then the load.
    auto* viaSum = new ExprRefAddr(0, main);
    // The constant joins the frame offset of the variable: 0x140 + 6 is 0x146, pushed by a single
    // instruction. The offset 1 stays outside the sum as an increment.
    ExprSum* address = Sum(DtypeUInt, {Num(DtypeUInt, 0x140)});
    address->AddVariable(local);
    viaSum->SetAddressSum(address);
    EXPECT_TRUE(VmCodeIs(code(viaSum, 1), Bytes{PSHR_A, 0x46, 0x01, INC_W, PSHIS_W}, VmFragment()));
    // A static variable placed later is fixed up when its address is known.
    Code pending(CodeTypeVm);
    ExprRefAddr reference(late, main);
    // The code is generated while the address is unknown. The address has to be set before
    // ApplySymbolRefs, which then writes 0x300 + 4 = 0x304 into the push.
    reference.GenerateCode(&vmgen, DtypeUInt, &pending, 4);
    late->SetAddress(0x300, false);
    pending.ApplySymbolRefs();
    EXPECT_EQ(TextOf(pending), (std::string{char(PSHI_W), 0x04, 0x03}));

    // Only a placed static variable has a constant address.
    ExprRefAddr constant(fixed, main), frame(local, main), deref(main), empty(0, main);
    ASSERT_NE(constant.GetConstValue(), nullptr);
    EXPECT_EQ(constant.GetConstValue()->Word(), 0x140u);
    EXPECT_EQ(frame.GetConstValue(), nullptr);
    EXPECT_FALSE(constant.ProducesValue());
    EXPECT_FALSE(deref.ProducesValue());
    EXPECT_TRUE(empty.ProducesValue());
    EXPECT_TRUE(frame.SameAs(std::unique_ptr<Expression>(frame.Clone(true)).get()));
    EXPECT_FALSE(frame.SameAs(&constant));
    EXPECT_EQ(Dump(&frame), "<refAddr>");
    EXPECT_EQ(Dump(&frame, DumpBrackets), "[<refAddr>]");

    // In C only the variable form has a text.
    EXPECT_EQ(CText(&constant, DtypeUInt), "&vv_fixed");
    EXPECT_EQ(InternalErrorOf([&] { CText(&deref, DtypeUInt); }),
              "unexepected code generation method, \"/src/main.bas\" line 0");
}

TEST_F(SumTest, SumsPlaceReferencesAfterTheirConstants) {
    Variable* local = Declare("local", DtypeInt, 6, false);
    Declare("v", DtypeUInt, 0x120);
    // 4 + &local + v + 2: the constant before the reference becomes its offset.
    std::unique_ptr<ExprSum> sum(Sum(DtypeUInt, {Num(DtypeUInt, 4), Ref("v")}));
    // The variable's address goes in as a reference operand after v, and the 2 added next stays
    // behind it.
    sum->AddVariable(local);
    sum->AddConstant(DtypeUInt, 2);
    EXPECT_EQ(Dump(sum.get()), "4 + v + <refAddr> + 2");
    // The leading 4 is added to v before the reference is pushed, so local keeps its plain frame
    // offset 6. The 2 that follows the reference is added at the end, as two increments.
    EXPECT_TRUE(VmCodeIs(
        VmCode(sum.get(), DtypeUInt),
        vdtest::BytesOf(
            (LoadOf("v", DtypeUInt) + std::string{char(PSHI_W), 4, 0, char(ADD_W), char(PSHR_A), 6,
                                                  0, char(ADD_W), char(INC_W), char(INC_W)})),
        VmFragment()));
    // A pointer loaded through a dereference: 6 + the word at (&local + 2).
    std::unique_ptr<ExprSum> chain(Sum(DtypeUInt, {}));
    // The order of these calls matters: the dereference applies to what the sum holds so far. The
    // 2 must be added before the load, as part of the address, and the 6 after it, as part of the
    // value; gathering them into 8 would read another word.
    chain->AddVariable(local);
    chain->AddConstant(DtypeUInt, 2);
    chain->AddRefAddr(new ExprRefAddr(main));
    chain->AddConstant(DtypeUInt, 6);
    EXPECT_TRUE(VmCodeIs(VmCode(chain.get(), DtypeUInt),
                         Bytes{PSHR_A, 6, 0, INC_W, INC_W, PSHIS_W, PSHI_W, 6, 0, ADD_W},
                         VmFragment()));
    // The address of a static variable joins the constants in one push.
    Declare("table", DtypeByte, 0x200);
    std::unique_ptr<ExprSum> element(Sum(DtypeUInt, {Ref("table.DataAddress"), Num(DtypeUInt, 3)}));
    // The address 0x200 and the 3 are both known, so one push of 0x203 is enough.
    EXPECT_TRUE(
        VmCodeIs(VmCode(element.get(), DtypeUInt), Bytes{PSHI_W, 0x03, 0x02}, VmFragment()));
}

TEST_F(SumTest, RangesCompareAndPrintTheirBounds) {
    Declare("n", DtypeInt, 0x100);
    ExprRange first(Num(DtypeIntegral, 1), Ref("n"), main);
    ExprRange second(Num(DtypeIntegral, 1), Ref("n"), main);
    ExprRange other(Num(DtypeIntegral, 2), Ref("n"), main);
    // Equality goes by the bounds and not by the node: the first two ranges are built separately
    // yet match, while a different low bound is enough to tell the third apart.
    EXPECT_TRUE(first.SameAs(&second));
    EXPECT_FALSE(first.SameAs(&other));
    EXPECT_EQ(first.Kind(), ExprKindRange);
    // The search for a symbol reaches into the bounds; here n occurs in the upper one.
    EXPECT_TRUE(first.UsesSymbol(main->FindSymbol("n", nullptr, 0, 4)));
    EXPECT_EQ(Dump(&first, DumpBrackets), "[1] TO [n]");
    // A range may lack its low bound, and printing has to cope with the null.
    ExprRange open(nullptr, Ref("n"), main);
    EXPECT_EQ(Dump(&open, DumpBrackets), "[<null>] TO [n]");
    std::unique_ptr<Expression> copy(first.Clone(true));
    EXPECT_TRUE(copy->SameAs(&first));
}

// ---- Element offsets of variables ----

TEST_F(SumTest, IndexListsBecomeByteOffsets) {
    // Each pair gives the low and high bound of a dimension. The grid has 4 by 5 elements from
    // zero; the shifted one has 3 by 3, starting at 1 and 2.
    DimRecord ten = Dims({{1, 10}});
    DimRecord grid = Dims({{0, 3}, {0, 4}});
    DimRecord shifted = Dims({{1, 3}, {2, 4}});
    Variable* words = Declare("words", DtypeInt, 0x100, true, &ten);
    Variable* bytes = Declare("bytes", DtypeByte, 0x200, true, &ten);
    Variable* cells = Declare("cells", DtypeByte, 0x300, true, &grid);
    Variable* longs = Declare("longs", DtypeLong, 0x400, true, &shifted);
    Declare("i", DtypeInt, 0x180);
    Declare("j", DtypeInt, 0x182);
    Declare("k", DtypeByte, 0x184);
    Declare("n", DtypeLong, 0x186);
    auto list = [&](std::initializer_list<Expression*> indexes) {
        // The first index goes into the constructor, so the initializer list must not be empty.
        auto* l = new ExprList(*indexes.begin());
        for (auto e = indexes.begin() + 1; e != indexes.end(); ++e) l->Append(*e, false);
        return l;
    };
    auto index = [&](Variable* v, ExprList* indexes, int32_t base) {
        // BuildIndexExpr leaves the index list with its caller and returns a new expression that
        // the caller must free, hence the two owners.
        std::unique_ptr<ExprList> owned(indexes);
        std::unique_ptr<Expression> built(v->BuildIndexExpr(indexes, base));
        return built ? Dump(built.get(), built->Kind() == ExprKindBinary ? DumpBrackets : 0)
                     : std::string("(none)");
    };
    // The offset is (i - 1) * 2, or i * 2 - 2; in 16 bits -2 is 65534, and adding it wraps to the
    // right address.
    EXPECT_EQ(index(words, list({Ref("i")}), 0), "[[i] * [2]] + [65534]");
    // The base and the low bound correction fold into one constant: 0x100 - 2 is 254.
    EXPECT_EQ(index(words, list({Ref("i")}), 0x100), "254 + i * 2");
    EXPECT_EQ(index(bytes, list({Ref("i")}), 0x200), "511 + i");
    // The first index varies fastest, so j is multiplied by the 4 elements of the first dimension.
    // Both low bounds are 0 and leave no constant.
    EXPECT_EQ(index(cells, list({Ref("i"), Ref("j")}), 0), "[i] + [[j] * [4]]");
    // With nonzero low bounds in two dimensions each index is corrected before scaling. For i = 2
    // and j = 3 this gives (1 + 1 * 3) * 4 = 16 bytes.
    EXPECT_EQ(index(longs, list({Ref("i"), Ref("j")}), 0),
              "[[[i] - [1]] + [[[j] - [2]] * [3]]] * [4]");
    // Byte and Long indexes are converted to the address type.
    for (auto [name, conversion] : {std::pair{"k", 23}, std::pair{"n", 25}}) {
        std::unique_ptr<ExprList> narrow(list({Ref(name)}));
        // The nonzero base makes the result a sum with the constant first, so the scaled index is
        // operand 1.
        std::unique_ptr<Expression> built(words->BuildIndexExpr(narrow.get(), 0x10));
        ASSERT_EQ(built->Kind(), ExprKindSum);
        Expression* product = static_cast<ExprSum*>(built.get())->Operands()->GetExpr(1);
        ASSERT_EQ(product->Operator(), OpMul);
        EXPECT_EQ(static_cast<ExprBinary*>(product)->Left()->Operator(), conversion) << name;
    }
    // A variable without dimensions gives null and not an error.
    EXPECT_EQ(index(Declare("scalar", DtypeInt, 0x500), list({Ref("i")}), 0), "(none)");

    // Constant elements give their offset.
    uint32_t offset = 99;
    std::unique_ptr<ExprList> at(list({Num(DtypeIntegral, 2), Num(DtypeIntegral, 3)}));
    // The element (2, 3) lies at 2 + 3 * 4 = 14. The start value 99 shows that the call really
    // writes the offset.
    EXPECT_EQ(cells->ConstantElement(at.get(), &offset), cells);
    EXPECT_EQ(offset, 14u);
    std::unique_ptr<ExprList> varying(list({Ref("i"), Num(DtypeIntegral, 3)}));
    // One varying index is enough to refuse the element, and the offset is then reset to 0 instead
    // of keeping the 14.
    EXPECT_EQ(cells->ConstantElement(varying.get(), &offset), nullptr);
    EXPECT_EQ(offset, 0u);

    // Element access through the generated offsets.
    std::unique_ptr<ExprList> three(list({Num(DtypeIntegral, 3)}));
    std::unique_ptr<ExprList> byI(list({Ref("i")}));
    Code out(CodeTypeVm);
    // A constant index is resolved completely: element 3 of an array from 1 at 0x200 is the byte
    // at 0x202. With i, the constant 0x1FF is added at run time and the byte is loaded through the
    // sum.
    bytes->EmitVmAddress(&vmgen, DtypeByte, &out, three.get(), 0);
    bytes->EmitVmAddress(&vmgen, DtypeByte, &out, byI.get(), 0);
    const std::string i = LoadOf("i", DtypeInt);
    const std::string varyingTail = {char(PSHI_W), char(0xFF), 0x01, char(ADD_W), char(PSHIS_B)};
    EXPECT_EQ(TextOf(out), (std::string{char(PSHA_B), 0x02, 0x02} + i + varyingTail));
    // A frame array of words: the variable's address joins the index sum.
    auto* inner = new Block(main, "block", "inner");
    main->AddStatement(inner, 10);
    auto* frame = static_cast<Variable*>(inner->NewVariable("f", DtypeInt, &ten, 0));
    ASSERT_EQ(frame->Check(), 0);
    frame->SetAddress(6, false);
    // The same index list serves again, as building an expression does not use it up. The base 4
    // and the correction of -2 leave i * 2 + 2.
    std::unique_ptr<Expression> offsetSum(frame->BuildIndexExpr(byI.get(), 4));
    Code load(CodeTypeVm);
    frame->EmitVmLoad(&vmgen, DtypeInt, &load, offsetSum.get(), 0);
    std::unique_ptr<Expression> twice(Binary(OpMul, Ref("i"), Num(DtypeUInt, 2)));
    // The remaining 2 shows as two increments after the product. The frame address 6 is added
    // next, and the word is loaded last.
    EXPECT_EQ(TextOf(load), (Text(VmCode(twice.get(), DtypeUInt)) +
                             std::string{char(INC_W), char(INC_W), char(PSHR_A), 6, 0, char(ADD_W),
                                         char(PSHIS_W)}));
}

TEST_F(SumTest, FaultyIndexListsAreInternalErrors) {
    DimRecord grid = Dims({{0, 3}, {0, 4}});
    Variable* cells = Declare("cells", DtypeByte, 0x300, true, &grid);
    Declare("i", DtypeInt, 0x180);
    // One index for an array of two dimensions is refused, so an incomplete list cannot give the
    // address of a wrong element.
    std::unique_ptr<ExprList> one(new ExprList(Ref("i")));
    EXPECT_EQ(InternalErrorOf([&] { delete cells->BuildIndexExpr(one.get(), 0); }),
              "faulty index expression list");
    // This list is also too short, but the empty entry is what gets reported.
    std::unique_ptr<ExprList> gap(new ExprList(nullptr));
    EXPECT_EQ(InternalErrorOf([&] { delete cells->BuildIndexExpr(gap.get(), 0); }),
              "missing index expression");
    DimRecord ten = Dims({{1, 10}});
    Variable* open = Declare("open", DtypeByte, 0x400, true, &ten);
    // The flag alone makes the bound count as non-constant, even though the expression stored next
    // to it is the constant 1.
    open->LowCell(0).isExpression = 1;
    open->LowCell(0).expression = Num(DtypeIntegral, 1);
    EXPECT_EQ(InternalErrorOf([&] { delete open->BuildIndexExpr(one.get(), 0); }),
              "non-constant low bound");
}

}  // namespace

namespace {

// The concatenations' C text, compiled by the host compiler over a small stand-in of the
// string routines, must give the strings that folding the same sums of constants gives.
TEST_F(SumTest, CConcatenationsJoinInSourceOrder) {
    const char* names[] = {"a", "b", "c"};
    // The values differ from each other and from the literals, so a wrong order of joining changes
    // the printed text.
    const char* values[] = {"Al", "Bo", "Cy"};
    for (const char* name : names) Declare(name, DtypeStr, 0);
    // Each case lists its operands: a variable name, or a literal in quotes.
    const std::vector<std::vector<std::string>> cases = {
        {"a", "b", "c"},  {"'x", "a"},  {"a", "'x", "'y"}, {"'x", "a", "'y", "b", "'z"},
        {"a", "'x", "b"}, {"'x", "'y"},
    };
    std::ostringstream file;
    file << "#include <stdio.h>\n#include <stdlib.h>\n#include <string.h>\n"
            "#define VD_STRING(text, length) (text)\n"
            "static const char* vdStrCat(const char* a, const char* b) {\n"
            "    char* joined = malloc(strlen(a) + strlen(b) + 1);\n"
            "    strcpy(joined, a);\n"
            "    return strcat(joined, b);\n"
            "}\n"
            "int main(void) {\n";
    // The C variables carry the prefix that the generated text uses and hold the same values as
    // the folded sums.
    for (int i = 0; i < 3; i++)
        file << "    const char* vv_" << names[i] << " = \"" << values[i] << "\";\n";
    std::string expected;
    for (const auto& operands : cases) {
        // Each case is built twice: once with variables, for the C text, and once with their
        // values as literals, which folding turns into the expected string.
        std::unique_ptr<ExprSum> sum(Sum(DtypeStr, {}));
        std::unique_ptr<ExprSum> folded(Sum(DtypeStr, {}));
        for (const std::string& operand : operands) {
            // Only a leading quote marks a literal, and adding 1 skips it. A variable's letter
            // picks its value, so "b" gives index 1 and "Bo"; the fourth case expects "xAlyBoz".
            const bool literal = operand[0] == '\'';
            sum->AppendOperand(literal ? Str(operand.c_str() + 1) : Ref(operand.c_str()), false);
            const char* value = literal ? operand.c_str() + 1 : values[operand[0] - 'a'];
            folded->AppendOperand(Str(value), false);
        }
        file << "    puts(" << CText(sum.get(), DtypeStr) << ");\n";
        // The constant is read on the next line, so a sum that failed to fold has to end the test
        // here.
        ASSERT_NE(folded->GetConstValue(), nullptr);
        expected += std::string(folded->GetConstValue()->Text()) + "\n";
    }
    file << "    return 0;\n}\n";
    // The cases share one program that prints a line for each, in table order, so the compiler
    // runs once. With -Werror, text that only draws a warning fails too.
    vdtest::RunResult run = vdtest::BuildAndRun(file.str(), {"cc", "-std=c99", "-Wall", "-Werror"});
    // A failed build or run stops here and shows the compiler's messages with the whole program,
    // since comparing its output would say little.
    ASSERT_EQ(run.status, 0) << run.err << file.str();
    EXPECT_EQ(run.out, expected);
}

}  // namespace
