// The expression base: constant values and their cache, Log2, types and word mode,
// the context checks; expression lists and the value stack.
#include <cstring>
#include <functional>
#include <memory>

#include "compiler/model/variable.h"
#include "compiler/tree/binary.h"
#include "compiler/tree/range.h"
#include "compiler/tree/sum.h"
#include "compiler/tree/tests/expr_fixture.h"
#include "compiler/tree/unary.h"

namespace {

using ExpressionTest = ExprTest;

TEST_F(ExpressionTest, ConstantValueIsCachedOnceAndOwnedByTheExpression) {
    ExprTerm* e = ExprTerm::NewUnsignedInteger(main, 300);
    EXPECT_FALSE(e->IsFolded());
    // With 1 as the second argument, the value is built afresh and not recorded: the term stays
    // unfolded, its cache stays empty, and the result must be deleted here.
    ExprTerm* fresh = e->GetConstValue(DtypeAny, 1);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, e);
    EXPECT_EQ(fresh->Word(), 300u);
    EXPECT_FALSE(e->IsFolded());
    EXPECT_EQ(e->CachedConstant(), nullptr);
    delete fresh;  // the caller owns an uncached value

    // A literal in its own type is its value: nothing is cached, and the copy answers
    // for itself too (the sanitizer build sees any double delete).
    EXPECT_EQ(e->GetConstValue(), e);
    EXPECT_TRUE(e->IsFolded());
    EXPECT_EQ(e->CachedConstant(), nullptr);
    ExprTerm* literalCopy = static_cast<ExprTerm*>(e->Clone(true));
    EXPECT_EQ(literalCopy->GetConstValue(), literalCopy);
    delete literalCopy;
    delete e;

    // The sum is not a literal, so its value of 200 + 100 = 300 needs a term of its own. The first
    // call without flags stores it, and the second returns the same pointer. No check runs here,
    // so the type is set by hand.
    auto* sum = new ExprBinary(OpAdd, ExprTerm::NewUnsignedInteger(main, 200),
                               ExprTerm::NewUnsignedInteger(main, 100), main, 0);
    sum->SetType(DtypeUInt);
    ExprTerm* cached = sum->GetConstValue();
    ASSERT_NE(cached, nullptr);
    EXPECT_TRUE(sum->IsFolded());
    EXPECT_EQ(sum->CachedConstant(), cached);
    EXPECT_EQ(sum->GetConstValue(), cached);
    EXPECT_EQ(cached->Word(), 300u);
    EXPECT_EQ(cached->GetBlock(), main);
    // The clone already has a cached 300 before anyone asks it for its value. That term must be a
    // separate one: were the pointer shared, dropping the cache of the sum would leave the copy
    // with a dangling value.
    Expression* copy = sum->Clone(true);
    EXPECT_NE(copy->CachedConstant(), cached);  // a copy owns a cache of its own
    EXPECT_EQ(copy->CachedConstant()->Word(), 300u);
    // The sum owns the term behind the local pointer, so that pointer must not be read after this
    // call. Deleting both trees afterwards is right only because each frees its own cache.
    sum->DropConstCache();
    EXPECT_EQ(sum->CachedConstant(), nullptr);
    EXPECT_EQ(copy->CachedConstant()->Word(), 300u);
    delete copy;
    delete sum;
}

TEST_F(ExpressionTest, CachedConstantIsNormalisedToItsType) {
    struct Case {
        ExprTerm* term;
        uint32_t word;
    } cases[] = {
        {ExprTerm::NewInteger(main, 0x18000), 0xFFFF8000},
        {ExprTerm::NewInteger(main, 0x12345), 0x2345},
        {ExprTerm::NewBoolean(main, 7), 1},
        {ExprTerm::NewConstant(main, DtypeNibble, 0x13), 3},
        {ExprTerm::NewUnsignedInteger(main, 0x12345), 0x2345},
        {ExprTerm::NewLong(main, -2), 0xFFFFFFFE},
    };
    // An Integer keeps its low 16 bits and then extends the sign: 0x18000 becomes 0x8000, which is
    // negative and reads as 0xFFFF8000, while 0x12345 becomes the positive 0x2345. A Boolean turns
    // any nonzero value, here 7, into 1, and a Nibble keeps four bits, so 0x13 gives 3. The Long
    // -2 already fits and is returned as the term itself.
    for (Case& c : cases) {
        ExprTerm* value = c.term->GetConstValue();
        EXPECT_EQ(value->Word(), c.word) << c.term->TermClass();
        // A literal out of its range caches its fitted copy and stays as written.
        EXPECT_EQ(value == c.term, c.term->Word() == c.word) << c.term->TermClass();
        // The value is not deleted separately: it is either the term itself or a cached copy that
        // the term owns, so a second delete would free it twice.
        delete c.term;
    }
    // Strings are fitted by length. The cached value is cut from 300 characters to 255, and the
    // literal still reports 300 afterwards, so the cut happens in the copy.
    std::string text(300, 'x');
    ExprTerm* s = ExprTerm::NewString(main, text.c_str(), true);
    EXPECT_EQ(s->TextLength(), 300);
    EXPECT_EQ(s->GetConstValue()->TextLength(), 255);
    EXPECT_EQ(s->TextLength(), 300);
    delete s;
}

TEST_F(ExpressionTest, UntypedConstantTakesTheWantedType) {
    // The integral constant has no size of its own, so the type the caller asks for decides. As a
    // Byte, 0x1234 keeps its low byte 0x34; as a Single it becomes 4660.0, its full decimal value.
    // Both calls pass 1, so each result is a fresh term to delete.
    ExprTerm* e = ExprTerm::NewConstant(main, DtypeIntegral, 0x1234);
    ExprTerm* asByte = e->GetConstValue(DtypeByte, 1);
    EXPECT_EQ(asByte->TermClass(), TermByte);
    EXPECT_EQ(asByte->Word(), 0x34u);
    delete asByte;
    ExprTerm* asReal = e->GetConstValue(DtypeSng, 1);
    EXPECT_EQ(asReal->TermClass(), TermSingle);
    EXPECT_EQ(asReal->Real(), 4660.0);
    delete asReal;
    delete e;
}

TEST_F(ExpressionTest, Log2OfConstants) {
    // The result is the exponent when the constant is a power of two in its own type, and 0
    // otherwise. Since 1 also gives 0, a caller cannot tell "not a power of two" from 2^0 and must
    // read 0 as no usable exponent. For reals, 2.0 gives 1 and 0.5 gives -1, but 4.0 gives 0, so
    // the integer rule does not carry over to them.
    struct Case {
        ExprTerm* term;
        int32_t log2;
    } cases[] = {
        {ExprTerm::NewByte(main, 128), 7},
        {ExprTerm::NewUnsignedInteger(main, 0x8000), 15},
        {ExprTerm::NewUnsignedLong(main, 0x80000000), 31},
        {ExprTerm::NewConstant(main, DtypeIntegral, 0x80000000u), 31},
        {ExprTerm::NewInteger(main, 0x4000), 14},
        {ExprTerm::NewLong(main, 0x40000000), 30},
        {ExprTerm::NewLong(main, INT32_MIN), 0},  // 2^31 is negative as a Long
        {ExprTerm::NewInteger(main, -2), 0},
        {ExprTerm::NewUnsignedLong(main, 6), 0},
        {ExprTerm::NewUnsignedLong(main, 1), 0},
        {ExprTerm::NewUnsignedLong(main, 0), 0},
        {ExprTerm::NewConstant(main, DtypeSng, 2.0), 1},
        {ExprTerm::NewConstant(main, DtypeReal, 0.5), -1},
        {ExprTerm::NewConstant(main, DtypeSng, 4.0), 0},
        {ExprTerm::NewString(main, "2", true), 0},
        {ExprTerm::NewName(main, "x", nullptr, false, true), 0},
    };
    for (Case& c : cases) {
        EXPECT_EQ(c.term->Log2(), c.log2) << c.term->TermClass() << " " << c.term->Word();
        delete c.term;
    }
}

TEST_F(ExpressionTest, SetTypeKeepsOnlyScalarTypes) {
    ExprTerm* e = ExprTerm::NewByte(main, 1);
    // A type outside the accepted set is ignored without a message, and the Byte type from the
    // literal survives every round. The loop also covers Real and Null, which are refused just
    // like the structured types.
    for (int32_t type : {DtypeStruct, DtypeClass, DtypeArrayRef, DtypeSub, DtypeReal, DtypeNull}) {
        e->SetType(type);
        EXPECT_EQ(e->DataType(), DtypeByte) << type;
    }
    e->SetType(DtypeEnum);
    EXPECT_EQ(e->DataType(), DtypeEnum);
    delete e;
}

TEST_F(ExpressionTest, WordModeTypesEveryExpressionUnsignedInteger) {
    ExprTerm* e = ExprTerm::NewLong(main, 5);
    EXPECT_EQ(e->GetType(DtypeAny, false), DtypeLong);
    // The option is read when the type is asked for, not when the term is built: this term existed
    // before the switch. Only the answer of GetType changes to UInt; the stored type remains Long,
    // so code that reads DataType directly does not see word mode.
    main->SetOptimizeBits(OptWordMode, 0);
    EXPECT_EQ(e->GetType(DtypeAny, false), DtypeUInt);
    EXPECT_EQ(e->DataType(), DtypeLong);
    // An integral request leaves the size open, so word mode decides and the constant 5 is pushed
    // as a word, low byte first: 5, 0.
    EXPECT_TRUE(VmCodeIs(VmCode(e, DtypeIntegral), Bytes({PSHI_W, 5, 0}), VmFragment()));
    // A consumer that takes another size still gets the constant in that size.
    EXPECT_TRUE(VmCodeIs(VmCode(e, DtypeByte), Bytes({PSHI_B, 5}), VmFragment()));
    delete e;
}

TEST_F(ExpressionTest, ContextFaultsAreInternalErrors) {
    // This block sits in the module but in no procedure, which is a different fault from the null
    // block of the next term. Only a term that can reach a module has a file and line to add to
    // its message.
    Block plain(main, nullptr, "Block");
    ExprTerm* loose = ExprTerm::NewByte(nullptr, 1);
    ExprTerm* inBlock = At(ExprTerm::NewByte(&plain, 1), 5);
    ExprTerm* inModule = At(ExprTerm::NewByte(main, 1), 6);
    EXPECT_EQ(InternalErrorOf([&] { loose->Check(0, 0); }), "missing module for expression");
    EXPECT_EQ(InternalErrorOf([&] { inBlock->Check(0, 0); }),
              "missing procedure for expression, \"/src/main.bas\" line 5");
    EXPECT_EQ(InternalErrorOf([&] { inModule->AllocTemp(DtypeByte, 0); }),
              "no statement for expression, \"/src/main.bas\" line 6");
    // A term placed directly in the module passes the check without a procedure, unlike the one in
    // the plain block. What it lacks is a statement, so asking for a temporary fails above.
    EXPECT_EQ(inModule->Check(0, 0), 0);
    EXPECT_TRUE(inModule->IsChecked());
    // The check types the Byte literal as Integral so that it can take the size its consumer
    // wants. With no wanted type, the generator still pushes a single byte.
    EXPECT_EQ(inModule->DataType(), DtypeIntegral);
    EXPECT_TRUE(VmCodeIs(VmCode(inModule, DtypeAny), Bytes({PSHI_B, 1}),
                         VmFragment()));  // a literal keeps its size
    delete loose;
    delete inBlock;
    delete inModule;
}

TEST_F(ExpressionTest, MessagesGoToTheExpressionsLine) {
    ExprTerm* loose = ExprTerm::NewByte(nullptr, 1);
    // Without a module there is nowhere to report to: the call returns 0 and leaves no message, as
    // the single line expected below confirms. A reported message returns 1.
    EXPECT_EQ(ReportExprError(loose, MsgError, "lost"), 0);
    ExprTerm* e = At(ExprTerm::NewByte(main, 1), 12);
    EXPECT_EQ(ReportExprError(e, MsgError, "bad %s", "thing"), 1);
    EXPECT_EQ(MessageLines(), "/src/main.bas:12: Error: bad thing\n");
    delete loose;
    delete e;
}

TEST_F(ExpressionTest, SelectCodeTakesTheShortestNonEmptyCandidate) {
    ExprTerm* e = ExprTerm::NewByte(main, 1);
    // The candidates are passed in the order computed, constant, alternative. Lengths 2, 1 and 3
    // select the one-byte constant. An empty buffer means that no such code exists and must be
    // skipped, or its length of 0 would win each time. The last candidate may also be null.
    Code computed, constant, alternative, empty, out1, out2, out3;
    computed.EmitByte(1);
    computed.EmitByte(2);
    constant.EmitByte(3);
    alternative.EmitByte(4);
    alternative.EmitByte(5);
    alternative.EmitByte(6);
    e->SelectCode(DtypeByte, &out1, &computed, &constant, &alternative);
    e->SelectCode(DtypeByte, &out2, &empty, &alternative, &empty);
    e->SelectCode(DtypeByte, &out3, &computed, &empty, nullptr);
    EXPECT_EQ(CodeBytes(out1), Bytes({3}));
    EXPECT_EQ(CodeBytes(out2), Bytes({4, 5, 6}));
    EXPECT_EQ(CodeBytes(out3), Bytes({1, 2}));
    delete e;
}

// Every kind of node hands the passes on to a variable somewhere among its operands: the
// context setters reach it, the queries find it, usage counts its String value, and the
// references it holds are released once however often the tree is let go.
TEST_F(ExpressionTest, PassesReachTheOperandsOfEveryKindOfNode) {
    auto* text = new Variable("text", DtypeStr, main);
    main->AddSymbol(text, false);
    ASSERT_EQ(text->Check(), 0);
    Block plain(main, nullptr, "Block");
    struct Case {
        const char* kind;
        std::function<Expression*(Expression* leaf)> wrap;
    } cases[] = {
        {"unary", [&](Expression* leaf) { return new ExprUnary(OpParen, leaf, main, 0); }},
        {"binary",
         [&](Expression* leaf) {
             return new ExprBinary(OpConcat, ExprTerm::NewString(main, "a", true), leaf, main, 0);
         }},
        {"sum",
         [&](Expression* leaf) {
             auto* sum = new ExprSum(ExprTerm::NewString(main, "a", true), main, DtypeStr);
             sum->AppendOperand(leaf, false);
             return sum;
         }},
        {"range",
         [&](Expression* leaf) { return new ExprRange(ExprTerm::NewByte(main, 1), leaf, main); }},
        {"call arguments",
         [&](Expression* leaf) {
             return ExprTerm::NewName(main, "f", new ExprList(leaf), true, true);
         }},
        {"nested",
         [&](Expression* leaf) {
             auto* call = ExprTerm::NewName(main, "f", new ExprList(leaf), true, true);
             return new ExprUnary(
                 OpNot, new ExprBinary(OpAnd, ExprTerm::NewByte(main, 1), call, main, 0), main, 0);
         }},
    };
    // The tree owns the leaf, so the raw pointer is good only while this round's tree lives. Each
    // round builds new nodes around the one shared variable, whose use count must therefore be
    // back at its starting value before the next round.
    for (const Case& c : cases) {
        ExprTerm* leaf = ExprTerm::NewSymbolRef(main, text, nullptr, false);
        std::unique_ptr<Expression> tree(c.wrap(leaf));
        ExprTerm* context = ExprTerm::NewByte(main, 0);
        tree->SetLine(42);
        tree->SetColumn(9);
        tree->SetObjectContext(context);
        tree->SetContext(&plain, nullptr);
        EXPECT_EQ(leaf->Line(), 42u) << c.kind;
        EXPECT_EQ(leaf->Column(), 9) << c.kind;
        EXPECT_EQ(leaf->ObjectContext(), context) << c.kind;
        EXPECT_EQ(leaf->GetBlock(), &plain) << c.kind;
        EXPECT_TRUE(tree->UsesSymbol(text)) << c.kind;
        EXPECT_TRUE(tree->HasTermClass(TermVarRef)) << c.kind;
        // This holds even for the two cases with arguments to f: no check has run, so f is still
        // just a name and does not count as a call.
        EXPECT_FALSE(tree->HasCall()) << c.kind;
        // The count is compared with its value just before the marking, so uses left by earlier
        // steps do not matter. The String literal "a" in the binary and sum cases adds nothing to
        // the result of 1, which comes from the variable alone.
        const uint32_t uses = text->UseCount();
        EXPECT_EQ(tree->MarkUsage(0), 1) << c.kind;
        EXPECT_EQ(text->UseCount(), uses + 1) << c.kind;
        tree->ReleaseRefs();
        tree->ReleaseRefs();
        EXPECT_EQ(text->UseCount(), uses) << c.kind;
        // Nodes only borrow their object context. It is deleted here while the tree still exists,
        // and the tree must neither free it nor read it when it is destroyed at the end of the
        // round.
        delete context;
    }
}

// The object context, the temporary and the associated symbol: a copy holds links of its
// own, so that changing or deleting one node leaves the other as it was, and copying the
// attributes brings the context but leaves the node's own associated symbol.
TEST_F(ExpressionTest, SideLinksBelongToEachNode) {
    auto* first = new Variable("first", DtypeByte, main);
    auto* second = new Variable("second", DtypeByte, main);
    main->AddSymbol(first, false);
    main->AddSymbol(second, false);
    // Declared before the nodes that link to it, the context is destroyed after them, since locals
    // go in reverse order.
    std::unique_ptr<ExprTerm> context(ExprTerm::NewByte(main, 0));
    std::unique_ptr<ExprTerm> plain(ExprTerm::NewByte(main, 1));
    EXPECT_EQ(plain->ObjectContext(), nullptr);
    EXPECT_EQ(plain->AssociatedSymbol(), nullptr);
    EXPECT_EQ(plain->Temporary(), nullptr);
    EXPECT_EQ(plain->GetClass(), nullptr);

    auto* original = ExprTerm::NewByte(main, 2);
    original->SetObjectContext(context.get());
    original->SetAssociatedSymbol(first);
    std::unique_ptr<Expression> copy(original->Clone(true));
    // Clearing the link and then deleting the original are tested one after the other: the first
    // shows that the copy does not read through the original, the second that the original does
    // not take the context or the symbol with it.
    original->SetObjectContext(nullptr);
    EXPECT_EQ(copy->ObjectContext(), context.get());
    delete original;
    EXPECT_EQ(copy->ObjectContext(), context.get());
    EXPECT_EQ(copy->AssociatedSymbol(), first);

    std::unique_ptr<ExprTerm> target(ExprTerm::NewByte(main, 3));
    target->SetAssociatedSymbol(second);
    target->CopyAttributes(copy.get());
    EXPECT_EQ(target->ObjectContext(), context.get());
    EXPECT_EQ(target->AssociatedSymbol(), second);
    plain->SetAssociatedSymbol(second);
    // Copying attributes overwrites rather than merges: the source has no context, so the one the
    // target had just received becomes null. The associated symbol stays as it was both times.
    target->CopyAttributes(plain.get());
    EXPECT_EQ(target->ObjectContext(), nullptr);
    EXPECT_EQ(target->AssociatedSymbol(), second);
    EXPECT_EQ(copy->ObjectContext(), context.get());
}

// ---- Expression lists ----

using ExprListTest = ExprTest;

TEST_F(ExprListTest, AppendCountAndRemove) {
    ExprList list(nullptr);
    EXPECT_EQ(list.Count(), 0);
    // Appending null adds no node, so the list remains empty, and the next real operand fills its
    // first place even when it is asked to go in front.
    list.Append(nullptr, false);
    EXPECT_EQ(list.Count(), 0);
    list.Append(ExprTerm::NewByte(main, 4), true);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_NE(list.GetExpr(0), nullptr);
    ExprList two(ExprTerm::NewByte(main, 1));
    two.SetLine(40);
    two.Append(ExprTerm::NewByte(main, 2), false);
    // The flag true puts the operand in front, so the list of 1 and 2 becomes 3, 1, 2. The list
    // object is itself the first node, and its address and line stay the same while the
    // expressions move.
    two.Append(ExprTerm::NewByte(main, 3), true);
    ASSERT_EQ(two.Count(), 3);
    EXPECT_EQ(Dump(two.GetExpr(0)), "3");
    EXPECT_EQ(Dump(two.GetExpr(1)), "1");
    EXPECT_EQ(Dump(two.GetExpr(2)), "2");
    EXPECT_EQ(two.GetExpr(3), nullptr);
    EXPECT_EQ(two.Line(), 40u);  // the first node keeps the list's context
    // The rest after index 1 starts at the node of index 2; after the last node there is none, and
    // the result is null.
    EXPECT_EQ(two.GetRest(1)->GetExpression(), two.GetExpr(2));
    EXPECT_EQ(two.GetRest(2), nullptr);
    EXPECT_EQ(two.GetConstValue(2)->Word(), 2u);
    EXPECT_EQ(two.GetConstValue(5), nullptr);

    // Indexes count from 0, but index 0 is refused because the first node is the list object
    // itself. Index 3 is past the end of three nodes. Removing index 2 leaves 3, 1, so a second
    // removal there finds nothing.
    two.RemoveAt(0);
    two.RemoveAt(3);
    EXPECT_EQ(two.Count(), 3);
    two.RemoveAt(2);
    EXPECT_EQ(two.Count(), 2);
    two.RemoveAt(2);
    EXPECT_EQ(two.Count(), 2);
    two.Replace(ExprTerm::NewByte(main, 9), true, 1);
    ExprTerm* unstored = ExprTerm::NewByte(main, 8);
    two.Replace(unstored, true, 4);  // past the end: the caller keeps it
    delete unstored;
    char* text = two.ToString(nullptr, 0);
    EXPECT_STREQ(text, "3, 9");
    std::free(text);
}

TEST_F(ExprListTest, ConstantsComeFirstInTheirOrder) {
    ExprList* chain = new ExprList(ExprTerm::NewName(main, "x", nullptr, false, true));
    chain->Append(ExprTerm::NewByte(main, 1), false);
    chain->Append(ExprTerm::NewName(main, "y", nullptr, false, true), false);
    chain->Append(ExprTerm::NewByte(main, 2), false);
    // The head of the chain may change, so the result must replace the old pointer. Both groups
    // keep their inner order: x, 1, y, 2 becomes 1, 2, x, y.
    chain = ExprList::ConstantsFirst(chain);
    char* text = chain->ToString(nullptr, 0);
    EXPECT_STREQ(text, "1, 2, x, y");
    std::free(text);
    EXPECT_EQ(chain->Count(), 4);
    EXPECT_EQ(ExprList::ConstantsFirst(nullptr), nullptr);
    delete chain;
}

TEST_F(ExprListTest, CopyIsDeepAndJoinLinksChains) {
    ExprList* first = new ExprList(ExprTerm::NewByte(main, 1));
    first->SetLine(3);
    ExprList* copy = new ExprList(*first);
    EXPECT_NE(copy->GetExpr(0), first->GetExpr(0));
    EXPECT_EQ(copy->Line(), 3u);
    // Joining links the nodes of the second chain behind the first instead of copying them, so
    // only the joined chain may be deleted. A null first chain simply yields the second.
    ExprList* joined = ExprList::Join(first, copy);
    EXPECT_EQ(joined, first);
    EXPECT_EQ(joined->Count(), 2);
    EXPECT_EQ(ExprList::Join(nullptr, joined), joined);
    delete joined;  // owns the copy now
}

TEST_F(ExprListTest, FoldAndTypeQueries) {
    ExprList list(ExprTerm::NewByte(main, 1));
    list.Append(ExprTerm::NewConstant(main, DtypeReal, 2.5), false);
    EXPECT_TRUE(list.AllFold(DtypeAny, 0));
    EXPECT_FALSE(list.HasUndefinedType());
    list.Append(ExprTerm::NewName(main, "x", nullptr, false, true), false);
    EXPECT_FALSE(list.AllFold(DtypeAny, 0));
    EXPECT_EQ(list.InferTypes(0), 0);  // nothing named x: Undefined, reported by the check
    EXPECT_TRUE(list.HasUndefinedType());
    EXPECT_TRUE(list.HasTermClass(TermUndefined));
    EXPECT_FALSE(list.HasTermClass(TermString));
    ExprList empty(nullptr);
    // An empty list answers false, not the true one might expect when no operand fails, so a true
    // answer also tells the caller that there is something to fold.
    EXPECT_FALSE(empty.AllFold(DtypeAny, 0));
    EXPECT_EQ(InternalErrorOf([&] {
                  Code code;
                  empty.GenerateCode(&vmgen, DtypeByte, &code);
              }),
              "attempt to generate code for null expression");
}

TEST_F(ExprListTest, NumericFirstOperandOfAStringOperationBecomesCStr) {
    ExprList text(ExprTerm::NewString(main, "a", true));
    EXPECT_EQ(text.WrapInCStr(DtypeStr, 0, 0), 0);
    EXPECT_EQ(text.GetExpr(0)->Kind(), ExprKindTerm);
    EXPECT_EQ(static_cast<ExprTerm*>(text.GetExpr(0))->TermClass(), TermString);

    ExprTerm* number = At(ExprTerm::NewInteger(main, 5), 21);
    ExprList numeric(number);
    // A Byte operation needs no String operand, so this call leaves the number unwrapped. Only the
    // String request below changes the list.
    EXPECT_EQ(numeric.WrapInCStr(DtypeByte, 0, 0), 0);
    // The built-in CStr converts it: the call is checked and typed String.
    EXPECT_EQ(numeric.WrapInCStr(DtypeStr, 0, 0), 0);
    auto* call = static_cast<ExprTerm*>(numeric.GetExpr(0));
    EXPECT_STREQ(call->Text(), "CStr");
    EXPECT_EQ(call->GetArg(0), number);
    EXPECT_EQ(call->Line(), 21u);
    EXPECT_EQ(call->TermClass(), TermProcRef);
    EXPECT_EQ(call->DataType(), DtypeStr);
    EXPECT_EQ(MessageLines(), "");
}

// ---- Value stack ----

TEST(ValueStackTest, DoublesAndOwnsItsTerms) {
    ValueStack stack;
    EXPECT_EQ(stack.Pop(), nullptr);
    stack.Init(10);
    for (uint32_t i = 0; i < 10; i++)
        EXPECT_EQ(stack.Push(ExprTerm::NewByte(nullptr, i)), int32_t(i + 1));
    EXPECT_EQ(stack.Capacity(), 10);
    stack.PushUnsignedLong(70000);
    EXPECT_EQ(stack.Capacity(), 20);
    EXPECT_EQ(stack.Top()->TermClass(), TermULong);
    stack.PushString("ab", true);
    // The string was pushed last, so the swap brings 70000 to the top. Pop hands the term over to
    // the caller, who must delete it.
    stack.SwapTop();
    ExprTerm* top = stack.Pop();
    EXPECT_EQ(top->Word(), 70000u);
    delete top;
    // A null source still takes up an entry, as a term without a value, so the depth stays in step
    // with the pushes. Together with the string below it, two entries lie above the first ten, and
    // dropping both uncovers the 9.
    stack.PushCopy(nullptr, false);
    EXPECT_EQ(stack.Top()->TermClass(), TermNone);
    stack.DropTop(2);
    EXPECT_EQ(stack.Depth(), 10);
    EXPECT_EQ(stack.Top()->Word(), 9u);
    // Eleven pushes on top of ten make 21, one more than the capacity of 20, so the array doubles
    // to 40.
    for (uint32_t i = 10; i < 21; i++) stack.Push(ExprTerm::NewByte(nullptr, i));
    EXPECT_EQ(stack.Capacity(), 40);  // a chain of n operators pushes n: no copy per ten
    // A count larger than the depth empties the stack instead of running below its bottom.
    stack.DropTop(50);
    EXPECT_EQ(stack.Depth(), 0);
    stack.Init(0);
    EXPECT_EQ(stack.Capacity(), 0);
    stack.PushEmpty();  // without an array, one of ten entries is made
    EXPECT_EQ(stack.Capacity(), 10);
    // Terms left on the stack are freed with it.
}

TEST(ValueStackTest, RealHalvesAndCopies) {
    double value = -2.5;
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    ValueStack stack;
    // The low half goes first and the high half second; swapped halves would form a different
    // number. The bits are taken with memcpy because reading a double through an integer pointer
    // is undefined.
    stack.PushReal(static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32));
    EXPECT_EQ(stack.Top()->Real(), -2.5);
    EXPECT_EQ(stack.Top()->TermClass(), TargetDoubleType);
    ExprTerm* own = ExprTerm::NewByte(nullptr, 4);
    stack.PushCopy(own, false);
    EXPECT_NE(stack.Top(), own);
    // With false the stack gets a clone and the caller keeps the original; with true the stack
    // takes the original itself. That is why this test never deletes it.
    stack.PushCopy(own, true);
    EXPECT_EQ(stack.Top(), own);
}

}  // namespace
