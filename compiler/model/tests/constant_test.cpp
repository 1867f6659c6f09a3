// Constants as declarations check them and code generation writes them: the value
// checks with their messages, recursion, the string pool and its table, string literals
// in C and TQVM code, and constants patched into code.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/core/code.h"
#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/core/tests/model_fixture.h"
#include "compiler/model/constant.h"
#include "compiler/model/usertype.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/term.h"
#include "testing/support/files.h"
#include "testing/support/process.h"
#include "testing/tqvm/tqvm.h"

namespace {

// Checks what values a constant accepts, how they are folded, and how they reach C text, TQVM
// bytes and listings. Tests declare constants or pool strings through one shared module, run a
// check or an emitter, and compare the result with the expected text or bytes. The generator and
// the Code buffer passed in decide the output form, so one test can produce both. Messages()
// starts afresh after each call, so a second call shows only what was reported in between. The
// literal tests follow a text from its pool entry to the procedure that owns it and, with the
// built compiler, into a program image.
class ConstantTest : public CompilerTest {
protected:
    ConstantTest() : CompilerTest(VANDREL_BIN_DIR "/vandrel") {
        // The fixture stands on TQVM code throughout. Tests of C text leave this setting alone and
        // pass cgen with a CodeTypeC buffer instead.
        compiler.SetTargetDevice(1, nullptr, nullptr);
        compiler.SetCodeType(CodeTypeVm);
        module = compiler.NewModule("m", "m.bas");
    }

    // The name must be new and not empty: the module throws SymException for a duplicate and
    // returns null for an empty name, and SetLine needs a constant to work on. The line given here
    // is the one the constant's own messages carry, as in "m.bas:1".
    Constant* Declare(const char* name, int32_t type, Expression* value, uint32_t line = 1) {
        auto* constant = static_cast<Constant*>(module->DeclareConstant(name, type, value, false));
        constant->SetLine(line);
        return constant;
    }

    // The name is looked up when the value is checked, not here, so it may refer to a constant
    // declared later, as A does with B in the recursion test. The term gets no line of its own,
    // which is why its errors appear at "m.bas:0".
    ExprTerm* Name(const char* text) {
        return ExprTerm::NewName(module, text, nullptr, false, true);
    }
    // The term has the general type DtypeIntegral, so the same helper serves Byte, Integer,
    // UInteger and Long constants. Boolean, Single and String constants refuse it.
    ExprTerm* Integer(uint32_t value) {
        return ExprTerm::NewConstant(module, DtypeIntegral, value);
    }
    ExprTerm* Real(double value) { return ExprTerm::NewConstant(module, DtypeReal, value); }

    Module* module;
    Native_CodeGen cgen;
    TQVM_CodeGen vmgen;
};

// ---- Checks ----

TEST_F(ConstantTest, ValueTypesAgainstTheDeclaredType) {
    // The closing count belongs to the text and reads 1 for every failing case, because Messages()
    // is read after each one and the count begins again.
    const std::string mismatch = "m.bas:1: Error: constant type/value type mismatch\n1 error.\n";
    struct Case {
        int32_t type;
        ExprTerm* value;
        std::string messages;
    } cases[] = {
        {DtypeByte, Real(1.5), mismatch},
        {DtypeInt, Integer(1), ""},
        {DtypeLong, Integer(70000), ""},
        {DtypeBool, Integer(1), mismatch},
        {DtypeBool, ExprTerm::NewBoolean(module, 1), ""},
        {DtypeSng, Real(2.5), ""},
        {DtypeSng, Integer(2), mismatch},
        {DtypeStr, ExprTerm::NewString(module, "abc", true), ""},
        {DtypeStr, Integer(5), mismatch},
        {DtypeInt, ExprTerm::NewString(module, "abc", true), mismatch},
    };
    int n = 0;
    for (Case& c : cases) {
        // Each case needs its own name, K0, K1 and so on, since the module refuses a second
        // declaration of the same one.
        std::string name = "K" + std::to_string(n++);
        Constant* constant = Declare(name.c_str(), c.type, c.value);
        EXPECT_EQ(c.messages.empty() ? 0 : 1, constant->Check()) << name;
        EXPECT_EQ(Messages(), c.messages) << name;
        // The second call returns 0 even for the cases that failed, so a caller that adds up the
        // results does not count an error twice.
        EXPECT_EQ(0, constant->Check()) << name << ": checked once";
    }
}

// A value the type cannot hold is cut to it, with the data-range warning at the
// declaration; a later reference reads the cut value without another.
TEST_F(ConstantTest, FoldedValueTakesTheDeclaredType) {
    // 0x1FF needs nine bits and a Byte holds eight, so only 0xFF is left after the cut. That is a
    // warning and not an error, hence the result 0 from Check.
    Constant* k = Declare("K", DtypeByte, Integer(0x1FF));
    EXPECT_EQ(0, k->Check());
    ASSERT_TRUE(k->HasValue());
    EXPECT_EQ(DtypeByte, k->GetValue()->DataType());
    Constant* later = Declare("L", DtypeInt, Name("K"));
    EXPECT_EQ(0, later->Check());
    // Read only after both checks, so the single line also proves that folding L through K added
    // no second warning.
    EXPECT_EQ(Messages(), "m.bas:1: Warning(3): an assigned data value exceeds allowable range\n");
}

// A copy (as each table that takes a constant of a declaration file gets one) owns a
// clone of the value expression and folds to the same value; the original keeps its own.
TEST_F(ConstantTest, CopyHasItsOwnValue) {
    Constant* k = Declare("K", DtypeInt, Integer(300));
    ASSERT_EQ(0, k->Check());
    // The copy is made outside the module's table, so the test owns it and deletes it below.
    auto* copy = new Constant(*k);
    EXPECT_STREQ(copy->Name(), "K");
    EXPECT_EQ(copy->DataType(), DtypeInt);
    ASSERT_NE(copy->ValueExpression(), nullptr);
    EXPECT_NE(copy->ValueExpression(), k->ValueExpression());
    ASSERT_TRUE(copy->HasValue());
    EXPECT_NE(copy->GetValue(), k->GetValue());
    EXPECT_EQ(copy->GetValue()->Word(), 300u);
    delete copy;
    // Reading the original after the copy is gone shows that the two share no value term: a shared
    // one would have been deleted with the copy.
    EXPECT_EQ(k->GetValue()->Word(), 300u);
    Constant text("T", "abc", module);
    Constant textCopy(text);
    EXPECT_EQ(textCopy.DataType(), DtypeStr);
    EXPECT_EQ(Messages(), "");
}

// Checking A folds B, whose value names A again while A is still being checked. The error is laid
// to A, where the check began, and the later check of B must not repeat it.
TEST_F(ConstantTest, MutuallyRecursiveConstantsAreReportedOnce) {
    Constant* a = Declare("A", DtypeInt, Name("B"), 1);
    Constant* b = Declare("B", DtypeInt, Name("A"), 2);
    EXPECT_GT(a->Check(), 0);
    b->Check();
    std::string text = Messages();
    EXPECT_NE(text.find("m.bas:1: Error: const \"A\" is recursively defined\n"), std::string::npos)
        << text;
    // The first and the last occurrence coincide only when the word appears once. The check before
    // it has already ruled out that both are npos.
    EXPECT_EQ(text.find("recursively"), text.rfind("recursively")) << text;
    // The recursive expression is dropped, so later uses of A find no value expression that would
    // lead them round the circle again.
    EXPECT_EQ(nullptr, a->ValueExpression());
}

// The shortest circle, with a value that names its own constant. The second check returns 0 and
// adds no message.
TEST_F(ConstantTest, SelfReferenceIsReportedOnce) {
    Constant* a = Declare("A", DtypeInt, Name("A"));
    EXPECT_GT(a->Check(), 0);
    EXPECT_EQ(0, a->Check());
    std::string text = Messages();
    EXPECT_NE(text.find("m.bas:1: Error: const \"A\" is recursively defined\n"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("recursively"), text.rfind("recursively")) << text;
}

TEST_F(ConstantTest, ValuesMustBeConstant) {
    module->DeclareVariable("v", DtypeInt, nullptr, 0);
    // The name resolves without trouble, but to a variable, so the one error concerns the value
    // and not the identifier.
    EXPECT_EQ(1, Declare("C", DtypeInt, Name("v"))->Check());
    EXPECT_EQ(Messages(),
              "m.bas:1: Error: constant value must be a constant expression\n"
              "1 error.\n");
    // A value set directly, without an expression, is accepted as it is.
    Constant* direct = Declare("D", DtypeUInt, nullptr, 2);
    // With a null expression there is nothing to fold, and the check leaves the value that was set
    // as it stands.
    direct->SetValue(ExprTerm::NewUnsignedInteger(module, 64), true);
    EXPECT_EQ(0, direct->Check());
    EXPECT_EQ(Messages(), "");
    // An expression with errors of its own leaves no usable value.
    EXPECT_EQ(2, Declare("E", DtypeInt, Name("nowhere"), 3)->Check());
    EXPECT_EQ(Messages(),
              "m.bas:0: Error: reference to undefined identifier \"nowhere\"\n"
              "m.bas:3: Error: constant value must be a constant expression\n"
              "2 errors.\n");
    // A pin alias takes the front end's pin code as it is.
    PinAlias pin("P", ExprTerm::NewString(module, "x", true), module);
    // The value is a string, and the check returns 0 without asking for a number.
    EXPECT_EQ(0, pin.Check());
    EXPECT_EQ(Messages(), "");
}

// The type name is looked up only during the check. When nothing called Colour exists, the
// constant's type changes from DtypeEnum to DtypeUndefined after the one error.
TEST_F(ConstantTest, UnknownEnumerationTypeThenBehavesAsUndefined) {
    Constant* c = Declare("C", DtypeEnum, Integer(3));
    c->SetTypeName("Colour");
    EXPECT_EQ(1, c->Check());
    EXPECT_EQ(DtypeUndefined, c->DataType());
    EXPECT_EQ(Messages(),
              "m.bas:1: Error: \"Colour\" is not a known type or enumeration\n"
              "1 error.\n");
}

// Unqualified member names are resolved by the procedures' scopes; the terms here are
// bound to their members at once.
TEST_F(ConstantTest, EnumerationMembersMustBelongToTheDeclaredType) {
    auto* colour = static_cast<Enum*>(module->DeclareEnum("Colour", false));
    auto* red = new EnumMember("Red", nullptr, module);
    colour->AddOwned(red);
    auto* shape = static_cast<Enum*>(module->DeclareEnum("Shape", false));
    auto* round = new EnumMember("Round", nullptr, module);
    shape->AddOwned(round);
    // Builds a reference straight to the member symbol, so no scope has to find Red or Round by
    // name.
    auto member = [&](EnumMember* m) { return ExprTerm::NewSymbolRef(module, m, nullptr, false); };
    Constant* good = Declare("Good", DtypeEnum, member(red), 1);
    good->SetTypeName("Colour");
    EXPECT_EQ(0, good->Check());
    EXPECT_STREQ("Enum Colour", good->DataTypeName());
    Constant* other = Declare("Other", DtypeEnum, member(round), 2);
    other->SetTypeName("Colour");
    // Both sides are enumerations, so the plain type test is not enough; the check also compares
    // which enumeration each belongs to, here Colour against Shape.
    EXPECT_EQ(1, other->Check());
    // A member of an enumeration is not accepted as an ordinary Integer value and gives the usual
    // mismatch text.
    EXPECT_EQ(1, Declare("Plain", DtypeInt, member(red), 3)->Check());
    // An internal error counts like any other, which makes two in the closing line.
    EXPECT_EQ(Messages(),
              "m.bas:2: Internal Error: constant type/value mismatch, "
              "constant:Colour, value:Shape\n"
              "m.bas:3: Error: constant type/value type mismatch\n"
              "2 errors.\n");
}

// Calls the reporter directly, so each text can be seen without building a declaration that leads
// to it. The extra text is put in after "constant:" and has to bring its own ", value:" part.
TEST_F(ConstantTest, ValueErrorTexts) {
    Constant* c = Declare("C", DtypeInt, nullptr);
    c->ReportValueError(MsgError, ConstNotConstant, nullptr);
    c->ReportValueError(MsgInternal, ConstEnumMismatch, "Enum Colour, value:Integer");
    c->ReportValueError(MsgInternal, ConstUnknownType, nullptr);
    // 9 is not one of the known error codes. The fallback text is reported as an internal error
    // even though MsgError was asked for.
    c->ReportValueError(MsgError, 9, nullptr);
    EXPECT_EQ(Messages(),
              "m.bas:1: Error: constant value must be a constant expression\n"
              "m.bas:1: Internal Error: constant type/value mismatch, constant:Enum Colour, "
              "value:Integer\n"
              "m.bas:1: Internal Error: unknown constant value type\n"
              "m.bas:1: Internal Error: unknown constant value error\n"
              "4 errors.\n");
}

// A symbol that records the values it is told about.
class Recorder : public Symbol {
public:
    Recorder() : Symbol("user", 0, nullptr, 0) {}
    void AddSize(Symbol* member, uint32_t offset) override {
        // The cast is unchecked, so a Recorder may be attached only to constants. The value is
        // read at the moment of the call, which shows whether folding came before the notice.
        auto* constant = static_cast<Constant*>(member);
        seen += std::to_string(constant->GetValue()->Word()) + "@" + std::to_string(offset) + " ";
    }
    std::string seen;
};

// Code that depends on a constant hears of it again when a symbol its value names is
// resolved; the constant folds afresh first.
TEST_F(ConstantTest, ResolvedNamesReachTheUsesOfAConstant) {
    Constant* k = Declare("K", DtypeInt, Integer(5));
    Constant* c = Declare("C", DtypeInt, ExprTerm::NewSymbolRef(module, k, nullptr, false));
    EXPECT_EQ(0, c->Check());
    Recorder user;
    // The 7 is handed back as the offset with each notice, so it shows up behind the @ in the
    // recorded text.
    c->AttachNote(&user, 7);
    // Stands for the moment K is resolved. The notice goes to C, whose value names K, then C folds
    // and passes it on to the recorder: value 5 at offset 7.
    k->AddSize(nullptr, 0);
    EXPECT_EQ(user.seen, "5@7 ");
    // Changing the expression alone tells nobody; C and its user hear of the 6 through the AddSize
    // call that follows. The note stays attached, so one more entry is added and the first is
    // kept.
    k->SetValueExpression(Integer(6));
    k->AddSize(nullptr, 0);
    EXPECT_EQ(user.seen, "5@7 6@7 ");
    EXPECT_EQ(6u, c->GetValue()->Word());
    // Asking for a fresh fold must agree with the stored value and leave it usable, hence the same
    // question before and after.
    EXPECT_EQ(6u, c->FoldedValue()->Word());
    EXPECT_EQ(6u, c->GetValue()->Word());
}

TEST_F(ConstantTest, ZeroValuesAndMadeTerms) {
    for (int32_t type : {DtypeByte, DtypeSng, DtypeStr, DtypeULong}) {
        Constant constant("Z", type, module);
        constant.SetZeroValue();
        // A zero filled in by default does not count as a value of the constant's own, although
        // GetValue returns a term for it. MakeTerm below does count.
        EXPECT_FALSE(constant.HasValue()) << type;
        ExprTerm* zero = constant.GetValue();
        ASSERT_NE(nullptr, zero);
        EXPECT_EQ(type, zero->DataType());
        if (type == DtypeStr)
            EXPECT_EQ(0, zero->TextLength());
        else if (type == DtypeSng)
            EXPECT_EQ(0.0, zero->Real());
        else
            EXPECT_EQ(0u, zero->Word());
    }
    Constant flag("F", DtypeBool, module);
    flag.SetZeroValue();
    EXPECT_EQ(TermNone, flag.GetValue()->TermClass()) << "Boolean gets no zero value";
    Constant made("M", DtypeULong, module);
    // 70000 does not fit in 16 bits, so this also shows that an unsigned Long value comes back
    // from Word uncut.
    made.MakeTerm(70000);
    EXPECT_TRUE(made.HasValue());
    EXPECT_EQ(70000u, made.GetValue()->Word());
}

TEST_F(ConstantTest, DeclaredInModulesAndBlocks) {
    Block block(module, "block", "inner");
    Symbol* local = block.NewConstant("X", DtypeInt, Integer(3));
    ASSERT_NE(nullptr, local);
    EXPECT_EQ(local, block.LookupLocal("X", 0));
    // The value expression is tied to the block it was declared in, not to the module around it.
    EXPECT_EQ(&block, static_cast<Constant*>(local)->ValueExpression()->GetBlock());
    // Names are compared without regard to case, so x collides with X. The collision is thrown as
    // an exception, while the empty name below merely returns null.
    EXPECT_THROW(block.NewConstant("x", DtypeInt, Integer(4)), SymException);
    ASSERT_NE(nullptr, Declare("Y", DtypeInt, Integer(1)));
    EXPECT_THROW(module->DeclareConstant("Y", DtypeInt, Integer(2), false), SymException);
    EXPECT_EQ(nullptr, module->DeclareConstant("", DtypeInt, Integer(2), false));
}

// ---- C definitions and values ----

TEST_F(ConstantTest, CDefinitionLines) {
    Code out(CodeTypeC);
    // No Check is run first: the definition is written straight from the value expression.
    Declare("Speed", DtypeInt, Integer(300))->EmitCDefinition(0, &cgen, &out, 0);
    Declare("Title", DtypeStr, ExprTerm::NewString(module, "a\"b", true))
        ->EmitCDefinition(0, &cgen, &out, 0);
    // A constant without a value still gets its line, with nothing behind the name. A predefined
    // one writes nothing and returns false.
    Declare("Empty", DtypeInt, nullptr)->EmitCDefinition(0, &cgen, &out, 0);
    Constant* predefined = Declare("Hidden", DtypeInt, Integer(1));
    predefined->SetPredefined(true);
    EXPECT_FALSE(predefined->EmitCDefinition(0, &cgen, &out, 0));
    EXPECT_EQ(TextOf(out),
              "#define vc_Speed 300\n"
              "#define vc_Title \"a\\\"b\"\n"
              "#define vc_Empty \n");
}

TEST_F(ConstantTest, ValueOfAConstantWithoutValue) {
    Constant none("N", DtypeInt, module);
    Code c(CodeTypeC), vm(CodeTypeVm);
    none.EmitValue(&cgen, &c, DtypeInt);
    none.EmitValue(&vmgen, &vm, DtypeInt);
    EXPECT_EQ(TextOf(c), "0");
    EXPECT_TRUE(VmCodeIs(CodeBytes(vm), Bytes{NOP}, VmFragment()));
}

// The listing shows the value expression and then the folded value, so a plain number appears
// twice. 0x85 is printed in decimal as 133.
TEST_F(ConstantTest, ListingAndQualifiedNames) {
    Constant* k = Declare("K", DtypeInt, Integer(300));
    k->Check();
    Constant* none = Declare("N", DtypeInt, nullptr);
    PinAlias pin("P", Integer(0x85), module);
    EXPECT_EQ(Capture([&](FILE* f) { k->WriteListing(f); }), "constant Integer:m.K = 300 = 300");
    EXPECT_EQ(Capture([&](FILE* f) { none->WriteListing(f); }), "constant Integer:m.N = <no val>");
    EXPECT_EQ(Capture([&](FILE* f) { pin.WriteListing(f); }),
              "pin constant UnsignedInteger:m.P = 133 = 133");
    // The prefix passed in replaces the module's name, giving "x.K" and not "m.K". The result is
    // allocated, so OwnedStr holds it to free it.
    OwnedStr name(k->QualifiedName(StrDupN("x.")));
    EXPECT_STREQ(name.get(), "x.K = 300");
    OwnedStr noValue(none->QualifiedName(StrDupN("")));
    EXPECT_STREQ(noValue.get(), "N = <no val>");
}

// ---- String constants ----

TEST_F(ConstantTest, StringConstantInC) {
    StringConstant* s = module->PoolString("hello", 5);
    StringConstant* t = module->PoolString("abc", 3);
    EXPECT_EQ(0u, s->TableOffset());
    // An entry is one length byte and the text: "hello" takes 1 + 5 = 6 bytes, so "abc" starts at
    // 6. Its address form points behind the length byte, at 7.
    EXPECT_EQ(6u, t->TableOffset());
    Code out(CodeTypeC);
    t->EmitValue(&cgen, &out, DtypeRef);
    out.Append(" ");
    t->EmitValue(&cgen, &out, DtypeStr);
    EXPECT_EQ(TextOf(out), "VD_STRTBL_ADDR(7) VD_STRTBL(6)");

    // Through the scope: C pools even a single letter; TQVM code takes no address.
    Code text(CodeTypeC), vm(CodeTypeVm);
    // "abc" is already pooled and keeps its place. The new entry "x" follows at 6 + 1 + 3 = 10.
    module->EmitStringAddress(&cgen, "abc", &text, 3);
    module->EmitStringLiteral(&cgen, "x", &text, 1);
    module->EmitStringAddress(&vmgen, "abc", &vm, 3);
    EXPECT_EQ(TextOf(text), "VD_STRTBL_ADDR(7)VD_STRTBL(10)");
    EXPECT_EQ(0u, vm.Size());
}

TEST_F(ConstantTest, StringLiteralsInTqvmCode) {
    Code out(CodeTypeVm);
    module->EmitStringLiteral(&vmgen, "abc", &out, 3);
    module->EmitStringLiteral(&vmgen, "x", &out, 1);
    EXPECT_TRUE(
        VmCodeIs(CodeBytes(out), Bytes{PSHI_S, 3, 'a', 'b', 'c', PSHI_S, 1, 'x'}, VmFragment()));
    // The pooled literal noted where its length byte lies; the one-letter text is not pooled.
    ASSERT_NE(nullptr, out.symbolReferences);
    EXPECT_EQ(nullptr, out.symbolReferences->next);
    // PSHI_S lies at 0 and the length byte at 1. The reference marks the length byte because the
    // text together with its length is what a later use can share.
    EXPECT_EQ(1u, out.symbolReferences->offset);
    EXPECT_EQ(SymStringConstant, out.symbolReferences->symbol->Kind());
}

// The first procedure whose own code holds a literal keeps it: a use generated later
// reaches that copy by address, and a two-letter text stays in place.
TEST_F(ConstantTest, LaterUsesReachTheOwnersCopy) {
    Procedure first("First", DtypeSub, module, 0), second("Second", DtypeSub, module, 0);
    Code* own = first.CodeBuffer();
    own->codeType = CodeTypeVm;
    // The NOP moves the literal away from the start: PSHI_S is then at 1 and the length byte at 2,
    // the offset expected for the owner below.
    own->EmitByte(NOP);
    StringConstant* s = module->PoolString("abc", 3);
    StringConstant* two = module->PoolString("ab", 2);
    s->EmitValue(&vmgen, own, DtypeStr);
    two->EmitValue(&vmgen, own, DtypeStr);
    // A buffer that is not the procedure's own gives no place in its code.
    Code collected(CodeTypeVm);
    s->EmitValue(&vmgen, &collected, DtypeStr);
    // Binding this buffer to the second procedure must leave the text without an owner, since an
    // offset into it says nothing about that procedure's code.
    collected.BindStringConstants(&second);
    EXPECT_EQ(nullptr, s->Owner());
    own->BindStringConstants(&first);
    // The first binding stands; a further one does not move the text to another procedure.
    own->BindStringConstants(&second);
    EXPECT_EQ(&first, s->Owner());
    EXPECT_EQ(2, s->OwnerOffset());

    Code* later = second.CodeBuffer();
    later->codeType = CodeTypeVm;
    s->EmitValue(&vmgen, later, DtypeStr);
    two->EmitValue(&vmgen, later, DtypeStr);
    EXPECT_EQ(&first, two->Owner());
    // The later code now depends on bytes inside the first procedure, so that procedure must stay
    // in the program even if nobody calls it.
    EXPECT_TRUE(first.IsKept());
    // The address has to be known before the references are applied. 0x120 plus the offset 2 gives
    // 0x122, written low byte first as 0x22, 0x01.
    first.PlaceAt(0x120);
    later->ApplySymbolRefs();
    EXPECT_TRUE(VmCodeIs(CodeBytes(*later), Bytes{PSHA_S, 0x22, 0x01, PSHI_S, 2, 'a', 'b'},
                         VmFragment()));
    // Once the owner is placed its address goes straight into the operand.
    Code placed(CodeTypeVm);
    s->EmitValue(&vmgen, &placed, DtypeStr);
    EXPECT_EQ(nullptr, placed.symbolReferences);
    EXPECT_TRUE(VmCodeIs(CodeBytes(placed), Bytes{PSHA_S, 0x22, 0x01}, VmFragment()));
}

// A whole program: the literal of three procedures lies once in the image, and each
// use prints it; without string pooling each procedure keeps a copy of its own.
TEST(SharedLiterals, OneCopyInTheImageServesEveryProcedure) {
    vdtest::ScratchDir dir("vdliterals");
    ASSERT_TRUE(vdtest::WriteText(dir / "three.bas",
                                  "Private Sub Said()\n"
                                  "    Debug.Print \"one literal\"\n"
                                  "End Sub\n"
                                  "Private Function Given() As String\n"
                                  "    Given = \"one literal\"\n"
                                  "End Function\n"
                                  "Private Sub Joined(ByVal s As String)\n"
                                  "    Debug.Print s; \"one literal\"\n"
                                  "End Sub\n"
                                  "Public Sub Main()\n"
                                  "    Said\n"
                                  "    Debug.Print Given()\n"
                                  "    Joined \"<\"\n"
                                  "End Sub\n"));
    const std::string literal = "one literal";
    // Said, Given and Joined each hold the literal, so three copies are expected without pooling.
    // Main holds only "<".
    for (const auto& [option, copies] :
         {std::pair<std::string, size_t>{"--optimize=string-pooling", 1},
          {"--optimize=no-string-pooling", 3}}) {
        vdtest::RunOptions options;
        options.directory = dir.Path();
        vdtest::RunResult built =
            vdtest::RunProgram({VANDREL_BIN_DIR "/vandrel", option, "three.bas"}, options);
        // Both passes build three.tqb in the same directory. Stopping on a failed build keeps the
        // second pass from going on with the image of the first.
        ASSERT_EQ(built.status, 0) << built.out << built.err;
        tqvm::Image image;
        std::string error;
        ASSERT_TRUE(tqvm::LoadImage(dir / "three.tqb", image, error)) << error;
        // A string built from the byte range keeps zero bytes, so the search covers the whole code
        // and does not end at the first zero.
        const std::string code(image.code.begin(), image.code.end());
        size_t found = 0;
        for (size_t at = code.find(literal); at != std::string::npos;
             at = code.find(literal, at + 1))
            found++;
        EXPECT_EQ(copies, found) << option;
        tqvm::RunResult ran = tqvm::Run(image);
        EXPECT_EQ(tqvm::RunStatus::Ended, ran.status) << ran.fault;
        // The console text is the same for both options: pooling may change where the literal lies
        // but not what the program prints.
        EXPECT_EQ("one literal\r\none literal\r\n<one literal\r\n", ran.console) << option;
    }
}

TEST_F(ConstantTest, LongLiteralsAreCutTo255Bytes) {
    std::string text(300, 'z');
    Code out(CodeTypeVm);
    // With -1 the length is taken from the text itself, then cut to 255, the most its one length
    // byte can hold.
    EmitVmStringLiteral(text.c_str(), &out, -1);
    EmitVmStringLiteral(nullptr, &out, 4);
    // The first literal takes 2 + 255 = 257 bytes. The null text, despite the length 4 passed with
    // it, becomes an empty literal of 2 bytes at 257.
    ASSERT_EQ(2u + 255 + 2, out.Size());
    EXPECT_EQ(255, out.ByteAt(1));
    EXPECT_EQ(PSHI_S, out.ByteAt(257));
    EXPECT_EQ(0, out.ByteAt(258));
    EXPECT_TRUE(CheckVmCode(out.data, out.Size(), VmFragment()).Ok());
}

TEST_F(ConstantTest, PoolKeepsOneEntryPerText) {
    StringConstant* a = module->PoolString("ab", 2);
    EXPECT_EQ(a, module->PoolString("ab", 2));
    // The length is passed because the text holds a zero byte. The next entry spells a backslash
    // and a 0 instead, so the two must be told apart by their bytes.
    StringConstant* zero = module->PoolString("ab\0c", 4);
    StringConstant* slash = module->PoolString("ab\\0c", 5);
    EXPECT_NE(a, zero);
    EXPECT_NE(zero, slash);
    EXPECT_EQ(4, zero->Length());
    EXPECT_EQ(0, std::memcmp("ab\0c", zero->Text(), 4));
    // "ab" fills 0 to 2, so the next entry starts at 3; its 1 + 4 bytes put the last one at 8.
    EXPECT_EQ(3u, zero->TableOffset());
    EXPECT_EQ(8u, slash->TableOffset());
}

// The table is written 16 bytes to a line. The second text needs 1 + 16 = 17, so its last letter,
// 0x66, goes on a line of its own. The newline in the first text is shown as a dot, which keeps
// the C comment on one line.
TEST_F(ConstantTest, StringTableText) {
    module->PoolString("Hi\n", 3);
    module->PoolString("0123456789abcdef", 16);
    Code definition(CodeTypeC), declaration(CodeTypeC);
    module->WriteStringTable(&definition, false, true);
    module->WriteStringTable(&declaration, true, false);
    EXPECT_EQ(TextOf(definition),
              "\n// string table\n"
              "static const char vdStringTbl[] VD_PROGMEM =\n{\n"
              "\t// VD_STRTBL(0) - \"Hi.\"\n"
              "\t0x03, 0x48, 0x69, 0x0a, \n"
              "\t// VD_STRTBL(4) - \"0123456789abcdef\"\n"
              "\t0x10, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x61, 0x62, "
              "0x63, 0x64, 0x65, \n"
              "\t0x66, \n"
              "};\n\n");
    EXPECT_EQ(TextOf(declaration), "extern const char vdStringTbl[] VD_PROGMEM;\n\n");

    Code nothing(CodeTypeC);
    // The compiler's own table is still empty although the module holds two texts, and an empty
    // table writes nothing, not even a heading.
    compiler.WriteStringTable(&nothing, true, true);
    EXPECT_EQ(0u, nothing.Size());
}

// ---- Constants patched into code ----

TEST_F(ConstantTest, FixupsAddTheValueInTheConstantsWidth) {
    Constant* byte = Declare("B", DtypeByte, Integer(5));
    Constant* word = Declare("W", DtypeUInt, Integer(0x1234));
    Constant* dword = Declare("D", DtypeLong, Integer(0x10000));
    for (Constant* c : {byte, word, dword}) c->Check();
    Code out(CodeTypeVm);
    // Each site holds an offset from the value already.
    out.FillBytes(1, 12);
    // The sites leave gaps at 1, 4 and 9. Those bytes must still be 1 afterwards, which proves
    // that each value was added in one, two or four bytes and no more.
    out.AddSymbolRef(byte, 0, false);
    out.AddSymbolRef(word, 2, false);
    out.AddSymbolRef(dword, 5, false);
    out.ApplySymbolRefs();
    EXPECT_EQ(6, out.ByteAt(0));
    EXPECT_EQ(1, out.ByteAt(1));
    // The value is added to what lies there and does not replace it: 0x0101 + 0x1234 = 0x1335.
    EXPECT_EQ(0x0101 + 0x1234, out.WordAt(2));
    EXPECT_EQ(1, out.ByteAt(4));
    EXPECT_EQ(0x01010101u + 0x10000, out.ValueAt(5, 4));
    EXPECT_EQ(1, out.ByteAt(9));

    // A Single constant cannot be added to an integer site, and a constant without a value has
    // nothing to add. Both stop with an internal error.
    Constant* real = Declare("R", DtypeSng, Real(1.5));
    Constant none("N", DtypeInt, module);
    out.AddSymbolRef(real, 0, false);
    EXPECT_EQ(InternalErrorOf([&] { out.ApplySymbolRefs(); }),
              "fixup for unexpected constant type");
    out.AddSymbolRef(&none, 0, false);
    EXPECT_EQ(InternalErrorOf([&] { out.ApplySymbolRefs(); }),
              "missing value for constant fixup for \"N\"");
}

// ---- Free helpers ----

TEST(ConstantHelpers, FixedStringTypeNames) {
    char buffer[32] = "x";
    // The size passed is two more than the length in the name: 22 gives 20, and 66 gives 64.
    FixedStrTypeName(buffer, sizeof buffer, DtypeStrFixed, 22);
    EXPECT_STREQ(buffer, "vdString20_t");
    FixedStrTypeName(buffer, sizeof buffer, DtypeStrBounded, 66);
    EXPECT_STREQ(buffer, "vdString64_t");
    // Six bytes of room leave five letters and the closing zero, so the name is cut and still
    // terminated.
    FixedStrTypeName(buffer, 6, DtypeStrFixed, 22);
    EXPECT_STREQ(buffer, "vdStr");
    FixedStrTypeName(buffer, sizeof buffer, DtypeStr, 22);
    EXPECT_STREQ(buffer, "");
    // No room or no buffer at all: the calls must simply return, so there is nothing to compare.
    FixedStrTypeName(buffer, 0, DtypeStrFixed, 22);
    FixedStrTypeName(nullptr, 8, DtypeStrFixed, 22);
}

TEST_F(ConstantTest, BoundsFoldInPlace) {
    BoundCell number;
    number.number = -3;
    EXPECT_EQ(-3, ConstBoundValue(&number, 7));
    EXPECT_EQ(7, ConstBoundValue(nullptr, 7));

    BoundCell folds;
    folds.isExpression = 1;
    folds.expression = Integer(0x1FFFF);
    // 0x1FFFF is cut to 16 bits, 0xFFFF, and read as signed, which gives -1. The cell then becomes
    // a plain number, so a later call need not fold again.
    EXPECT_EQ(-1, ConstBoundValue(&folds, 7));
    EXPECT_EQ(0, folds.isExpression);
    EXPECT_EQ(-1, folds.number);

    BoundCell real;
    real.isExpression = 1;
    real.expression = Real(2.5);
    // A real value cannot be a bound, so the default 7 comes back and the cell keeps its
    // expression, which the test therefore has to delete itself.
    EXPECT_EQ(7, ConstBoundValue(&real, 7));
    EXPECT_EQ(1, real.isExpression);
    delete real.expression;
}

TEST(ConstantHelpers, CTypeDefinitionIsIndented) {
    CType type("vdString20_t");
    Code out(CodeTypeC);
    Native_CodeGen gen;
    // Without any text there is no definition to write, and the result says so. The empty piece
    // added below changes nothing either.
    EXPECT_FALSE(type.EmitCDefinition(1, &gen, &out, 0));
    type.AddText("typedef struct\n");
    type.AddText("");
    type.AddText("{\n\tuint8_t len;\n} vdString20_t;\n");
    EXPECT_TRUE(type.EmitCDefinition(1, &gen, &out, 0));
    // With indent 1 the member line, which already starts with a tab, gets one more, while the
    // lines that start at the margin stay there.
    EXPECT_EQ(TextOf(out), "typedef struct\n{\n\t\tuint8_t len;\n} vdString20_t;\n");
}

}  // namespace
