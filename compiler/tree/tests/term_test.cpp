// Terms: constant construction and folding, binding and the checks with their
// messages, constant code through the real code generators, literal and dump texts.
#include <cmath>
#include <limits>

#include "common/util/strings.h"
#include "compiler/core/symtab.h"
#include "compiler/model/constant.h"
#include "compiler/model/usertype.h"
#include "compiler/model/variable.h"
#include "compiler/routines/procedure.h"
#include "compiler/tree/tests/expr_fixture.h"

namespace {

using TermTest = ExprTest;

// The rows cover cutting to the width of the type as well as plain values: 0x1FF keeps its low
// eight bits (0xFF), 300.7 loses its fraction and becomes 300 - 256 = 44, -3 is held sign-extended
// to 32 bits, any nonzero Boolean becomes 1 and NaN becomes 0. Asking for a Struct or String
// constant gives a term of that class with the Null type.
TEST_F(TermTest, ConstructorsFitTheirValues) {
    struct Case {
        ExprTerm* term;
        int32_t termClass;
        int32_t type;
        uint32_t word;
    } cases[] = {
        {ExprTerm::NewByte(main, 0x1FF), TermByte, DtypeByte, 0xFF},
        {ExprTerm::NewBoolean(main, 1), TermBoolean, DtypeBool, 1},
        {ExprTerm::NewInteger(main, -3), TermInteger, DtypeInt, 0xFFFFFFFD},
        {ExprTerm::NewConstant(main, DtypeBool, 5), TermBoolean, DtypeBool, 1},
        {ExprTerm::NewConstant(main, DtypeInt, -1), TermInteger, DtypeInt, 0xFFFFFFFF},
        {ExprTerm::NewConstant(main, DtypeByte, 300.7), TermByte, DtypeByte, 44},
        {ExprTerm::NewConstant(main, DtypeULong, std::nan("")), TermULong, DtypeULong, 0},
        {ExprTerm::NewConstant(main, DtypeStruct, 5), DtypeStruct, DtypeNull, 0},
        {ExprTerm::NewConstant(main, DtypeStr, 5), DtypeStr, DtypeNull, 0},
        {ExprTerm::NewName(main, "x", nullptr, false, true), TermName, TermName, 0},
    };
    for (Case& c : cases) {
        EXPECT_EQ(c.term->TermClass(), c.termClass);
        EXPECT_EQ(c.term->DataType(), c.type);
        // The 0 in the row of the name only fills the column; a name's word is not compared.
        if (c.termClass != TermName) {
            EXPECT_EQ(c.term->Word(), c.word) << c.termClass;
        }
        delete c.term;
    }
    // 1.25 is an exact binary fraction, so comparing with == is sound here.
    ExprTerm* real = ExprTerm::NewConstant(main, DtypeSng, 1.25);
    EXPECT_EQ(real->Real(), 1.25);
    delete real;
}

TEST_F(TermTest, StringTextsAreCopiedOrAdopted) {
    // Passing false hands this heap buffer to the term, which must then be its one owner. The test
    // therefore compares pointers and never frees the buffer itself.
    char* owned = StrDupN("adopted");
    ExprTerm* adopted = ExprTerm::NewString(main, owned, false);
    EXPECT_EQ(adopted->Text(), owned);  // freed with the term
    EXPECT_EQ(adopted->TextLength(), 7);
    // Takes the first 3 of the 6 characters and terminates them, so the text reads back as "abc".
    ExprTerm* part = ExprTerm::NewStringN(main, "abcdef", 3);
    EXPECT_STREQ(part->Text(), "abc");
    // A clone of a literal needs its own buffer, because both terms are deleted below and each
    // frees its text.
    ExprTerm* copy = static_cast<ExprTerm*>(part->Clone(true));
    EXPECT_NE(copy->Text(), part->Text());
    EXPECT_STREQ(copy->Text(), "abc");
    ExprTerm* name = ExprTerm::NewName(main, "b", nullptr, false, true);
    name->PrefixName("a", ".");
    EXPECT_STREQ(name->Text(), "a.b");
    delete adopted;
    delete part;
    delete copy;
    delete name;
}

TEST_F(TermTest, NegationAndConstantTests) {
    // Negating changes the stored value and also sets a mark: Word() becomes the two's complement
    // 0xFFFFFFFB while NegativeMark() remembers the sign. The texts generated for negated
    // constants show that sign again.
    ExprTerm* five = ExprTerm::NewConstant(main, DtypeIntegral, 5);
    EXPECT_TRUE(five->NegateConst());
    EXPECT_TRUE(five->NegativeMark());
    EXPECT_EQ(five->Word(), static_cast<uint32_t>(-5));
    EXPECT_TRUE(five->IsNegativeConst());
    ExprTerm* real = ExprTerm::NewConstant(main, DtypeSng, 1.0);
    // The argument picks the sign that is looked for: false asks for +1, true for -1. The same
    // term answers the first before it is negated and the second after.
    EXPECT_TRUE(real->IsUnitConst(false));
    EXPECT_TRUE(real->NegateConst());
    EXPECT_TRUE(real->IsUnitConst(true));
    // A string can't be negated; the call answers false, so a caller has to look at the result.
    ExprTerm* text = ExprTerm::NewString(main, "", true);
    EXPECT_FALSE(text->NegateConst());

    // The answer depends on the kind, on the value and on the type asked for. In these rows kind 8
    // wants all bits of the type set: 255 passes as a Byte, but not as an Int, where the upper
    // eight bits are clear. Kind 12 accepts 0, kinds 14 and 16 accept 1, kind 11 accepts the empty
    // string. Kind 9 accepts False but not the real 0.0, and a name is refused because it has no
    // constant value.
    struct Case {
        ExprTerm* term;
        int32_t kind;
        int32_t type;
        bool identity;
    } cases[] = {
        {ExprTerm::NewByte(main, 255), 8, DtypeByte, true},
        {ExprTerm::NewByte(main, 255), 8, DtypeInt, false},
        {ExprTerm::NewInteger(main, -1), 8, DtypeLong, true},
        {ExprTerm::NewInteger(main, -1), 30, DtypeInt, true},
        {ExprTerm::NewByte(main, 255), 30, DtypeByte, false},  // unsigned: never -1
        {ExprTerm::NewUnsignedInteger(main, 0), 12, DtypeUInt, true},
        {ExprTerm::NewUnsignedInteger(main, 1), 14, DtypeUInt, true},
        {ExprTerm::NewBoolean(main, 1), 8, DtypeBool, true},
        {ExprTerm::NewBoolean(main, 0), 9, DtypeBool, true},
        {ExprTerm::NewConstant(main, DtypeSng, 1.0), 16, DtypeSng, true},
        {ExprTerm::NewConstant(main, DtypeSng, 0.0), 9, DtypeSng, false},
        {ExprTerm::NewString(main, "", true), 11, DtypeStr, true},
        {ExprTerm::NewString(main, "a", true), 11, DtypeStr, false},
        {ExprTerm::NewName(main, "x", nullptr, false, true), 12, DtypeByte, false},
    };
    for (Case& c : cases) {
        EXPECT_EQ(c.term->IsIdentityConst(c.kind, c.type), c.identity)
            << c.term->TermClass() << " kind " << c.kind;
        delete c.term;
    }
    delete five;
    delete real;
    delete text;
}

// Two terms are the same if class and content agree. A Byte 1 and an Integer 1 differ although
// their values are equal, and two references to one symbol match whatever text each was built
// with.
TEST_F(TermTest, SameAsComparesValuesAndSymbols) {
    // Lives on the stack and is only referred to by the terms, which are deleted at the end of the
    // test, before it goes out of scope.
    KindSym colour("Colour", SymEnum, main, 0, nullptr, DtypeEnumType);
    ExprTerm* a = ExprTerm::NewString(main, "ab", true);
    // Cut to two characters, this equals "ab" although it comes from a different, longer source
    // string.
    ExprTerm* b = ExprTerm::NewStringN(main, "abc", 2);
    ExprTerm* c = ExprTerm::NewString(main, "ac", true);
    ExprTerm* one = ExprTerm::NewByte(main, 1);
    ExprTerm* oneInt = ExprTerm::NewInteger(main, 1);
    ExprTerm* r1 = ExprTerm::NewSymbolRef(main, &colour, nullptr, false);
    ExprTerm* r2 = ExprTerm::NewSymbolRef(main, &colour, "colour", true);
    EXPECT_TRUE(a->SameAs(b));
    EXPECT_FALSE(a->SameAs(c));
    EXPECT_FALSE(one->SameAs(oneInt));
    EXPECT_TRUE(r1->SameAs(r2));
    EXPECT_FALSE(r1->SameAs(one));
    EXPECT_EQ(r1->TermClass(), TermEnumType);
    EXPECT_EQ(r1->Text(), colour.Name());  // the symbol's name, not a copy
    // Unlike the clone of a string literal, the clone of a symbol reference gets no text of its
    // own; it points at the name held by the symbol.
    ExprTerm* r3 = static_cast<ExprTerm*>(r2->Clone(true));
    EXPECT_EQ(r3->Text(), colour.Name());
    for (ExprTerm* t : {a, b, c, one, oneInt, r1, r2, r3}) delete t;
}

// ---- Binding and checks ----

class TermCheckTest : public ExprTest {
protected:
    // Declares a symbol of a kind in the module.
    Symbol* Declare(const char* name, int32_t kind, int32_t type, uint32_t line = 1) {
        // The line defaults to 1 so that names used on later lines come after their definition. A
        // test of the order of definition and use passes its own line.
        auto* symbol = new KindSym(name, kind, main, 0, nullptr, type);
        symbol->SetLine(line);
        main->AddSymbol(symbol, false);
        return symbol;
    }

    // The enumeration Colour with the members Red (0) and Green (5).
    Enum* DeclareColour() {
        auto* colour = static_cast<Enum*>(main->DeclareEnum("Colour", false));
        colour->AddOwned(new EnumMember("Red", nullptr, main));
        colour->AddOwned(new EnumMember("Green", ExprTerm::NewUnsignedInteger(main, 5), main));
        return colour;
    }

    // Binds and checks a name as the parser would have built it; answers the errors.
    int32_t CheckName(const char* name, uint32_t line, bool parenthesised = false,
                      int32_t inferMode = 0, int32_t checkMode = 0) {
        // The term is built without an index list even when parenthesised is set, which is how an
        // empty pair of parentheses after a name can be tried.
        ExprTerm* term = ExprTerm::NewName(main, name, nullptr, parenthesised, true);
        term->SetLine(line);
        // InferType binds the name to its symbol and has to run before Check, which reports an
        // internal error for a name that is still unbound. The errors of both steps are added up,
        // so one name can answer 2.
        int32_t errors = term->InferType(inferMode);
        errors += term->Check(checkMode, 0);
        // Saved before the term is deleted, because callers look at the outcome after this method
        // has returned.
        lastClass = term->TermClass();
        lastType = term->DataType();
        delete term;
        return errors;
    }

    // Class and type that the term had at the end of the latest CheckName call. Each call
    // overwrites them, so they must be read before the next one.
    int32_t lastClass = 0;
    int32_t lastType = 0;
};

// A type or subroutine name used as a value is still bound, so its term class tells what was
// found, but it counts one error and its type becomes Undefined. A name that is not found, or
// starts with a dot, ends as an Undefined term.
TEST_F(TermCheckTest, NamesBindByTheKindOfTheirSymbol) {
    DeclareColour();
    Declare("Point", SymStruct, DtypeStructType);
    Declare("Shape", SymClass, DtypeClassType);
    Declare("Go", SymProcedure, DtypeSub);
    struct Case {
        const char* name;
        int32_t termClass;
        int32_t errors;
    } cases[] = {
        {"Colour", TermEnumType, 1}, {"Point", TermStructType, 1},  {"Shape", TermClassType, 1},
        {"Go", TermProcRef, 1},      {"nothing", TermUndefined, 1}, {".x", TermUndefined, 1},
    };
    // The messages are compared as one text after the loop, so their order has to follow the order
    // of the rows.
    for (const Case& c : cases) {
        EXPECT_EQ(CheckName(c.name, 5), c.errors) << c.name;
        EXPECT_EQ(lastClass, c.termClass) << c.name;
        EXPECT_EQ(lastType, DtypeUndefined) << c.name;
    }
    EXPECT_EQ(MessageLines(),
              "/src/main.bas:5: Error: illegal use of Enum type \"Colour\"\n"
              "/src/main.bas:5: Error: illegal use of Structure type \"Point\"\n"
              "/src/main.bas:5: Error: illegal use of Class type \"Shape\"\n"
              "/src/main.bas:5: Error: illegal reference to subroutine \"Go\"\n"
              "/src/main.bas:5: Error: reference to undefined identifier \"nothing\"\n"
              "/src/main.bas:5: Error: badly formed identifier reference \".x\"\n");
}

TEST_F(TermCheckTest, EnumerationMemberIsAConstantOfItsEnumeration) {
    // The enumeration is checked before any term refers to its members, as it would be ahead of
    // the code that uses it.
    DeclareColour()->Check();
    ExprTerm* green = At(ExprTerm::NewName(main, "Green", nullptr, false, true));
    EXPECT_EQ(green->InferType(0), 0);
    EXPECT_EQ(green->TermClass(), TermEnumMember);
    EXPECT_EQ(green->Check(0, 0), 0);
    EXPECT_STREQ(green->TypeName(0), "Colour");
    EXPECT_TRUE(green->QueryCapability(0, 1));  // a valid value to assign
    EXPECT_FALSE(green->QueryCapability(1, 1));
    // The dump of a bound member shows the name of its enumeration, not the name of the member.
    EXPECT_EQ(Dump(green), "Colour");
    EXPECT_EQ(green->GetConstValue()->Word(), 5u);
    // Although a Byte is asked for, the value 5 is pushed as a word, low byte first: 5, 0.
    EXPECT_TRUE(VmCodeIs(VmCode(green, DtypeByte), Bytes({PSHI_W, 5, 0}),
                         VmFragment()));  // always UnsignedInteger
    EXPECT_EQ(MessageLines(), "");
    delete green;
}

TEST_F(TermCheckTest, MemberOfTwoEnumerationsIsAmbiguous) {
    DeclareColour();
    auto* light = static_cast<Enum*>(main->DeclareEnum("Light", false));
    light->SetLine(3);
    auto* red = new EnumMember("Red", nullptr, main);
    red->SetLine(4);
    light->AddOwned(red);
    EXPECT_EQ(CheckName("Red", 11), 1);
    EXPECT_EQ(lastClass, TermAmbiguous);
    EXPECT_EQ(MessageLines(),
              "/src/main.bas:11: Error: ambiguous reference to enum member \"Red\", possible "
              "matches are:\n"
              "  Colour.Red defined at line 0 in module \"main\"\n"
              "  Light.Red defined at line 4 in module \"main\"\n");
}

// Several routines of one name: one that fits, or a lone one that does not (its call
// check says why), is taken; two that fit are reported; none leaves the caller to say
// that the routine is undefined.
TEST_F(TermCheckTest, OverloadSetsResolveByTheirArguments) {
    Symbol* f = Declare("f", SymProcedure, DtypeInt, 3);
    Symbol* g = Declare("g", SymProcedure, DtypeInt, 4);
    // Builds a new set for each call from two lists: the routines whose arguments fit and those
    // whose arguments don't.
    auto set = [](std::initializer_list<Symbol*> fit, std::initializer_list<Symbol*> misfit) {
        auto* matching = new SymList(false);
        auto* other = new SymList(false);
        for (Symbol* s : fit) matching->Add(s, false);
        for (Symbol* s : misfit) other->Add(s, false);
        return new AmbiguousRef("f", DtypeAmbiguousRef, matching, other);
    };
    // Starts at a value that no call here answers, so the 0 after the first call shows that the
    // count was really written.
    int32_t reported = -1;
    Symbol* fallback = nullptr;
    EXPECT_EQ(
        ResolveOverloadSet(set({}, {f}), nullptr, main, "function", "f", 5, &reported, &fallback),
        f);
    EXPECT_EQ(reported, 0);
    // With two fits nothing is chosen: the result is null and one error is counted, but the
    // fallback names the first candidate so that the caller still has a routine to go on with.
    EXPECT_EQ(ResolveOverloadSet(set({f, g}, {}), nullptr, main, "function", "f", 6, &reported,
                                 &fallback),
              nullptr);
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(fallback, f);
    // An empty set also gives null, but counts no error. The count is what tells a caller whether
    // the problem has been reported already. The fallback is cleared too, although the call before
    // had left f in it.
    EXPECT_EQ(
        ResolveOverloadSet(set({}, {}), nullptr, main, "function", "f", 7, &reported, &fallback),
        nullptr);
    EXPECT_EQ(reported, 0);
    EXPECT_EQ(fallback, nullptr);
    EXPECT_EQ(MessageLines(),
              "/src/main.bas:6: Error: ambiguous reference to function \"f\", candidates include:\n"
              "  module \"main\", line 3: f\n"
              "  module \"main\", line 4: g\n");
}

// A library routine that the target lacks answers no type.
class MissingRoutine : public Procedure {
public:
    // Being built in and having the Undefined type together lead to the message about a library
    // function; an ordinary unknown name gets the one about an undefined identifier.
    MissingRoutine(Module* module) : Procedure("Gone", DtypeUndefined, module, 0) {}
    bool IsBuiltIn() const override { return true; }
};

TEST_F(TermCheckTest, LibraryRoutineTheTargetLacksIsUndefined) {
    main->AddSymbol(new MissingRoutine(main), false);
    EXPECT_EQ(CheckName("Gone", 8), 1);
    EXPECT_EQ(lastClass, TermUndefined);
    EXPECT_EQ(MessageLines(),
              "/src/main.bas:8: Error: reference to undefined library function \"Gone\"\n");
}

TEST_F(TermCheckTest, BindingRefusals) {
    Symbol* late = Declare("late", SymVariable, DtypeByte, 10);
    late->SetVisibility(VisLocal);
    Declare("Go", SymProcedure, DtypeSub);
    DeclareColour();
    EXPECT_EQ(CheckName("late", 9), 1);
    EXPECT_EQ(lastClass, TermUndefined);
    // Infer mode 1 changes the wording: the same subroutine is an "illegal use" here and an
    // "illegal reference" in mode 0.
    EXPECT_EQ(CheckName("Go", 9, false, 1), 1);
    // The parentheses add an error of their own, for indexing something that is no array, to the
    // one for using a type as a value. Hence 2.
    EXPECT_EQ(CheckName("Colour", 9, true), 2);
    EXPECT_EQ(MessageLines(),
              "/src/main.bas:9: Error: reference to identifier \"late\" precedes its definition\n"
              "/src/main.bas:9: Error: illegal use of subroutine \"Go\"\n"
              "/src/main.bas:9: Error: illegal indexing of non-array \"Colour\"\n"
              "/src/main.bas:9: Error: illegal use of Enum type \"Colour\"\n");
}

TEST_F(TermCheckTest, UndefinedNameIsDeclaredOnceWithTheFlags) {
    ExprTerm* first = At(ExprTerm::NewName(main, "ghost", nullptr, false, true), 3);
    first->InferType(0);
    // With 1 as the second argument the check reports the unknown name and also leaves a symbol
    // for it in the module, which the lookup below finds. Later uses of the name can then bind to
    // it.
    EXPECT_EQ(first->Check(0, 1), 1);
    EXPECT_NE(main->FindSymbol("ghost", nullptr, 0, 4), nullptr);
    delete first;
    EXPECT_EQ(MessageLines(),
              "/src/main.bas:3: Error: reference to undefined identifier \"ghost\"\n");
}

// Both terms go to Check without InferType, an order that the compiler itself must not produce.
// Such a fault is reported as an internal error at the term's line and is not blamed on the
// program being compiled.
TEST_F(TermCheckTest, FaultsOfTheCompilerAreReportedAsInternalErrors) {
    ExprTerm* unbound = At(ExprTerm::NewName(main, "x", nullptr, false, true), 4);
    ExprTerm* empty = At(new ExprTerm(main), 4);
    EXPECT_EQ(unbound->Check(0, 0), 1);
    EXPECT_EQ(empty->Check(0, 0), 1);
    EXPECT_EQ(unbound->Check(0, 0), 0);  // once only
    EXPECT_EQ(MessageLines(),
              "/src/main.bas:4: Internal Error: unresolved reference to identifier \"x\"\n"
              "/src/main.bas:4: Internal Error: invalid terminal type \"Null\"\n");
    delete unbound;
    delete empty;
}

TEST_F(TermCheckTest, BasicXRefusesAddressProperties) {
    main->SetLanguage(LangBasicX);
    ExprTerm* code = At(new ExprTerm(main), 6);
    // The class is set by hand because this term has no name from which InferType could derive it.
    code->SetTermClass(TermCodeAddress);
    ExprTerm* stack = At(new ExprTerm(main), 6);
    stack->SetTermClass(TermStackSize);
    EXPECT_EQ(code->Check(0, 0) + stack->Check(0, 0), 2);
    EXPECT_EQ(
        MessageLines(),
        "/src/main.bas:6: Error: use of the CodeAddress property is not supported for BasicX\n"
        "/src/main.bas:6: Error: use of the StackSize property is not supported for BasicX\n");
    delete code;
    delete stack;
}

TEST_F(TermCheckTest, StringLengthLimitOfTheLanguage) {
    // 70 characters, six more than the limit of 64 named in the warning.
    std::string seventy(70, 's');
    for (int32_t language : {LangVandrel, LangBasicX, LangPBasic}) {
        main->SetLanguage(language);
        ExprTerm* text = At(ExprTerm::NewString(main, seventy.c_str(), true), 8 + language);
        // The length is looked at while code is generated, without any call of Check. The code
        // itself is of no interest here.
        VmCode(text, DtypeStr);
        delete text;
    }
    EXPECT_EQ(MessageLines(),
              "/src/main.bas:9: Warning(3): 64 character string length limit exceeded\n");
}

// ---- Code of constants ----

TEST_F(TermTest, VmCodeOfConstants) {
    // The wanted type, not that of the term, sets the size: a Byte 7 wanted as an Int is pushed as
    // the word 7, 0. Operands are low byte first, so 300 (0x012C) gives 2C 01 and 70000 (0x11170)
    // gives 70 11 01 00. Shorter forms are chosen where they exist: 0x10001 has two equal halves
    // and is one word plus DUP_W, and 5 as a Long is a byte widened by CVTD_B. True is pushed as
    // 0xFF although its word is 1.
    struct Case {
        ExprTerm* term;
        int32_t wanted;
        Bytes code;
    } cases[] = {
        {ExprTerm::NewBoolean(main, 1), DtypeBool, {PSHI_B, 0xFF}},
        {ExprTerm::NewBoolean(main, 0), DtypeBool, {PSHI_B, 0x00}},
        {ExprTerm::NewByte(main, 7), DtypeByte, {PSHI_B, 7}},
        {ExprTerm::NewByte(main, 7), DtypeInt, {PSHI_W, 7, 0}},
        {ExprTerm::NewByte(main, 7), TermDataAddress, {PSHI_W, 7, 0}},  // address size
        {ExprTerm::NewInteger(main, -1), DtypeInt, {PSHI_W, 0xFF, 0xFF}},
        {ExprTerm::NewLong(main, 0x10001), DtypeLong, {PSHI_W, 1, 0, DUP_W}},
        {ExprTerm::NewUnsignedLong(main, 0x12345678), DtypeULong, {PSHI_D, 0x78, 0x56, 0x34, 0x12}},
        {ExprTerm::NewConstant(main, DtypeIntegral, 5), DtypeLong, {PSHI_B, 5, CVTD_B}},
        {ExprTerm::NewConstant(main, DtypeIntegral, 300), DtypeIntegral, {PSHI_W, 0x2C, 0x01}},
        {ExprTerm::NewConstant(main, DtypeIntegral, 70000),
         DtypeIntegral,
         {PSHI_D, 0x70, 0x11, 0x01, 0x00}},
        {ExprTerm::NewConstant(main, DtypeSng, 1.5), DtypeSng, {PSHI_D, 0, 0, 0xC0, 0x3F}},
        {ExprTerm::NewString(main, "abc", true), DtypeStr, {PSHI_S, 3, 'a', 'b', 'c'}},
    };
    for (Case& c : cases) {
        EXPECT_TRUE(VmCodeIs(VmCode(c.term, c.wanted), c.code, VmFragment()))
            << c.term->TermClass() << "/" << c.wanted;
        delete c.term;
    }
}

TEST_F(TermTest, UntypedConstantTakesTheSmallestTypeWhenGenerated) {
    ExprTerm* e = ExprTerm::NewConstant(main, DtypeIntegral, 300);
    // Run for its effect on the term: generating code settles the open type. 300 is too large for
    // a Byte, so the term itself becomes an UnsignedInteger.
    VmCode(e, DtypeIntegral);
    EXPECT_EQ(e->TermClass(), TermUInteger);
    EXPECT_EQ(e->DataType(), DtypeUInt);
    delete e;
    ExprTerm* odd = ExprTerm::NewByte(main, 1);
    EXPECT_EQ(InternalErrorOf([&] { VmCode(odd, DtypeStruct); }),
              "unsupported data type, \"/src/main.bas\" line 0");
    delete odd;
}

TEST_F(TermTest, CTextOfConstants) {
    // After this call string literals are written in place as VD_STRING; without it they go
    // through the string table, as the test of pooled strings shows.
    main->SetOptimizeBits(OptStringPooling, 1);
    // Built positive and then negated, so that the text has to take its sign from the negation.
    ExprTerm* minus5 = ExprTerm::NewInteger(main, 5);
    minus5->NegateConst();
    ExprTerm* minusLong = ExprTerm::NewLong(main, 70000);
    minusLong->NegateConst();
    // The suffix follows type and size: a Long gets L, 40000 is beyond a signed 16-bit value and
    // gets U, 70000 is beyond 65535 and gets UL, even where a real is wanted. The length given
    // with a string counts its characters before escaping, so a"b is 3.
    struct Case {
        ExprTerm* term;
        int32_t wanted;
        CodeType type;
        const char* text;
    } cases[] = {
        {ExprTerm::NewBoolean(main, 1), DtypeBool, CodeTypeC, "VD_TRUE"},
        {ExprTerm::NewBoolean(main, 0), DtypeBool, CodeTypeCpp, "false"},
        {ExprTerm::NewByte(main, 200), DtypeByte, CodeTypeC, "200"},
        {ExprTerm::NewLong(main, 5), DtypeLong, CodeTypeC, "5L"},
        {ExprTerm::NewConstant(main, DtypeIntegral, 40000), DtypeIntegral, CodeTypeC, "40000U"},
        {ExprTerm::NewConstant(main, DtypeIntegral, 70000), DtypeIntegral, CodeTypeC, "70000UL"},
        {ExprTerm::NewConstant(main, DtypeIntegral, 70000), DtypeSng, CodeTypeC, "70000UL"},
        {minus5, DtypeInt, CodeTypeC, "-5"},
        {minusLong, DtypeLong, CodeTypeC, "-70000L"},
        {ExprTerm::NewConstant(main, DtypeSng, 2.5), DtypeSng, CodeTypeC, "2.5"},
        {ExprTerm::NewString(main, "a\"b", true), DtypeStr, CodeTypeC, "VD_STRING(\"a\\\"b\", 3)"},
    };
    for (Case& c : cases) {
        EXPECT_EQ(CText(c.term, c.wanted, c.type), c.text) << c.term->TermClass();
        delete c.term;
    }
}

// Infinity and NaN can be held by a term; they are replaced by zero only when code is generated,
// and the warning is given at that point. One value goes through the C generator and the other
// through the VM generator, because both have to do this.
TEST_F(TermTest, InvalidRealsAreGeneratedAsZeroWithAWarning) {
    double inf = std::numeric_limits<double>::infinity();
    ExprTerm* infinite = At(ExprTerm::NewConstant(main, DtypeSng, inf), 30);
    ExprTerm* nan = At(ExprTerm::NewConstant(main, DtypeSng, std::nan("")), 31);
    EXPECT_EQ(CText(infinite, DtypeSng), "0.0");
    // A real zero has all its bits clear, so a zero byte widened to four bytes is enough.
    EXPECT_TRUE(VmCodeIs(VmCode(nan, DtypeSng), Bytes({PSHI_B, 0, CVTD_B}), VmFragment()));
    EXPECT_EQ(MessageLines(),
              "/src/main.bas:30: Warning(3): expression produces invalid floating point value"
              " (infinity)\n"
              "/src/main.bas:31: Warning(3): expression produces invalid floating point value"
              " (NaN)\n");
    delete infinite;
    delete nan;
}

// The answer tells whether the term dealt with the output itself. The empty string answers true
// and writes nothing, since there is nothing to send. The number answers false, which leaves the
// work to the caller.
TEST_F(TermTest, StringLiteralSentToTheConsole) {
    main->SetOptimizeBits(OptStringPooling, 1);
    ExprTerm* text = ExprTerm::NewString(main, "say \"hi\"", true);
    ExprTerm* empty = ExprTerm::NewString(main, "", true);
    ExprTerm* number = ExprTerm::NewByte(main, 1);
    ExprTerm* escaped = ExprTerm::NewString(main, "C:\\t\r", true);
    // All four calls write to this one Code, so the text compared below also shows that the empty
    // string and the number added nothing. The lengths count characters before escaping: say "hi"
    // is 8, and C:\t with its carriage return is 5.
    Code code(CodeTypeC);
    EXPECT_TRUE(text->GenerateOutputCode(&cgen, &code, 0));
    EXPECT_TRUE(empty->GenerateOutputCode(&cgen, &code, 0));
    EXPECT_FALSE(number->GenerateOutputCode(&cgen, &code, 0));
    EXPECT_TRUE(escaped->GenerateOutputCode(&cgen, &code, 0));
    EXPECT_EQ(TextOf(code),
              "vdSendPStrN(VD_PSTR(\"say \\\"hi\\\"\"), 8);\n"
              "vdSendPStrN(VD_PSTR(\"C:\\\\t\\x0d\"), 5);\n");
    delete escaped;
    Code vm(CodeTypeVm);
    // The VM generator has no such shortcut: the same literal that was accepted for C is declined
    // here.
    EXPECT_FALSE(text->GenerateOutputCode(&vmgen, &vm, 0));
    delete text;
    delete empty;
    delete number;
}

// ---- Constants and variables named by terms ----

class NamedTermTest : public TermCheckTest {
protected:
    // A Bit variable of the module at a static address.
    BitVariable* StaticBit(const char* name, uint32_t address) {
        auto* flag = new BitVariable(name, DtypeBit, main);
        // Storage class and address are both needed before code can reach the variable; the test
        // of the unplaced variable shows what happens without them.
        flag->SetStorageClass(StorageStatic);
        flag->SetAddress(address, false);
        main->AddSymbol(flag, false);
        return flag;
    }

    // Answers a term that is bound but not yet checked, so each test can choose its own check
    // mode. The caller deletes it.
    ExprTerm* Bound(const char* name, uint32_t line = 7) {
        ExprTerm* term = At(ExprTerm::NewName(main, name, nullptr, false, true), line);
        term->InferType(0);
        return term;
    }
};

TEST_F(NamedTermTest, ConstantReferenceFoldsAndGeneratesItsValue) {
    main->AddSymbol(
        new Constant("Limit", DtypeByte, ExprTerm::NewConstant(main, DtypeIntegral, 300), main),
        false);
    main->AddSymbol(new Constant("Greeting", "hi", main), false);
    ExprTerm* limit = Bound("Limit");
    EXPECT_EQ(limit->TermClass(), TermConstRef);
    EXPECT_EQ(limit->Check(0, 0), 0);
    EXPECT_TRUE(limit->Fold(DtypeAny, 0));
    EXPECT_TRUE(limit->Fold(DtypeAny, 1));  // uncached evaluation sees the value too
    // An ASSERT, since the next line would dereference a null pointer if folding had left no
    // value.
    ASSERT_NE(limit->GetConstValue(), nullptr);
    EXPECT_EQ(limit->GetConstValue()->Word(), 44u);  // 300 as a Byte
    EXPECT_TRUE(VmCodeIs(VmCode(limit, DtypeByte), Bytes({PSHI_B, 44}), VmFragment()));
    EXPECT_EQ(CText(limit, DtypeByte), "44");

    main->SetOptimizeBits(OptStringPooling, 1);
    ExprTerm* greeting = Bound("Greeting");
    EXPECT_EQ(greeting->Check(0, 0), 0);
    EXPECT_TRUE(greeting->IsStringValue());
    Code out(CodeTypeC);
    // A reference to a string constant takes the same direct path to the console as a literal
    // does.
    EXPECT_TRUE(greeting->GenerateOutputCode(&cgen, &out, 0));
    EXPECT_EQ(TextOf(out), "vdSendPStrN(VD_PSTR(\"hi\"), 2);\n");
    // 300 does not fit the Byte: cut, with the data-range warning.
    EXPECT_EQ(MessageLines(),
              "/src/main.bas:0: Warning(3): an assigned data value exceeds allowable range\n");
    delete limit;
    delete greeting;
}

TEST_F(NamedTermTest, BitVariableIsReadAndWrittenThroughItsOwnAccessCode) {
    StaticBit("flag", 0x123);
    ExprTerm* flag = Bound("flag");
    EXPECT_EQ(flag->TermClass(), TermVarRef);
    EXPECT_EQ(flag->Check(0, 0), 0);
    EXPECT_EQ(flag->DataType(), DtypeBit);
    // A variable has no value at compile time, so folding has to fail and leave the read to the
    // generated code.
    EXPECT_FALSE(flag->Fold(DtypeAny, 0));
    // The address 0x123 is pushed as a word, low byte first (23 01), and the bit is then read
    // through it.
    EXPECT_TRUE(
        VmCodeIs(VmCode(flag, DtypeBit), Bytes({PSHI_W, 0x23, 0x01, PSHIS_T, 0x01}), VmFragment()));
    Code store(CodeTypeVm);
    // Pushes the same address as the read but ends in POPIS_T. The fragment does not push the
    // value to be stored, so that has to come from elsewhere.
    flag->GenerateWriteCode(&vmgen, DtypeBit, &store);
    EXPECT_TRUE(
        VmCodeIs(CodeBytes(store), Bytes({PSHI_W, 0x23, 0x01, POPIS_T, 0x01}), VmFragment(1)));
    EXPECT_EQ(Dump(flag), "flag");
    delete flag;
}

TEST_F(NamedTermTest, LoopControlVariableIsNotReadOutsideItsLoop) {
    auto* index = new Variable("i", DtypeByte, main);
    index->SetLoopIndex(true);
    main->AddSymbol(index, false);
    // Two terms are needed because the refused read turns the type of its own term into Undefined.
    ExprTerm* read = Bound("i", 20);
    ExprTerm* written = Bound("i", 21);
    EXPECT_EQ(read->Check(0, 0), 1);
    EXPECT_EQ(read->DataType(), DtypeUndefined);
    // Check mode 2 lets the same variable pass where mode 0 refused it, so the restriction applies
    // to reading and not to assigning.
    EXPECT_EQ(written->Check(2, 0), 0);
    EXPECT_EQ(MessageLines(),
              "/src/main.bas:20: Error: the For loop control variable \"i\" can't be "
              "used outside the loop with Option Strict\n");
    delete read;
    delete written;
}

TEST_F(NamedTermTest, UnplacedVariableHasNoValueCode) {
    // Added without a storage class or an address, unlike the variables made by StaticBit.
    main->AddSymbol(new BitVariable("loose", DtypeBit, main), false);
    ExprTerm* loose = Bound("loose", 14);
    loose->Check(0, 0);
    // Asking for the value yields empty code and a message, and generation goes on. Asking for a
    // reference, just below, stops with an internal error instead.
    EXPECT_TRUE(VmCodeIs(VmCode(loose, DtypeBit), Bytes(), VmFragment()));
    EXPECT_EQ(InternalErrorOf([&] { VmCode(loose, DtypeRef); }),
              "PassByRef needed for a non-existent variable, \"/src/main.bas\" line 14");
    EXPECT_EQ(MessageLines(),
              "/src/main.bas:14: Internal Error: no means to generate code for the value of "
              "\"loose\"\n");
    // A constant is no place to store into, so writing, incrementing and assigning a string each
    // stop with an internal error. No output is expected, which is why null is passed for the
    // code.
    ExprTerm* number = ExprTerm::NewByte(main, 1);
    EXPECT_EQ(InternalErrorOf([&] { number->GenerateWriteCode(&vmgen, DtypeByte, nullptr); }),
              "unexpected type for generating write code, \"/src/main.bas\" line 0");
    EXPECT_EQ(InternalErrorOf([&] { number->IncrementCode(&vmgen, nullptr); }),
              "unsupported data type for increment operation, \"/src/main.bas\" line 0");
    EXPECT_EQ(InternalErrorOf([&] { number->AssignStringCode(&cgen, nullptr, nullptr); }),
              "unsupported data type for assignment operation, \"/src/main.bas\" line 0");
    delete loose;
    delete number;
}

TEST_F(NamedTermTest, ConstantIndicesOutsideTheBoundsAreWarnedAbout) {
    // Two dimensions, each running from 1 to 10. The indices 0 and 11 used below miss the first
    // range by one at the bottom and the second by one at the top.
    DimRecord dims;
    dims.count = 2;
    for (int n = 0; n < 2; n++) {
        dims.lowBounds[n].number = 1;
        dims.highBounds[n].number = 10;
    }
    main->AddSymbol(new Variable("grid", &dims, DtypeByte, main), false);
    ExprList* indexes = new ExprList(ExprTerm::NewConstant(main, DtypeIntegral, 0));
    indexes->Append(ExprTerm::NewConstant(main, DtypeIntegral, 11), false);
    ExprTerm* grid = At(ExprTerm::NewName(main, "grid", indexes, true, true), 17);
    grid->InferType(0);
    EXPECT_EQ(grid->TermClass(), TermArrayRef);
    // An index outside the bounds is only warned about, so the error count stays 0.
    EXPECT_EQ(grid->Check(0, 0), 0);
    EXPECT_EQ(grid->ArrayCountCheck(), 2);
    // The same name without indices stands for the whole array. Check mode 4 accepts that and
    // keeps the array type.
    ExprTerm* whole = Bound("grid");
    EXPECT_EQ(whole->RawType(), DtypeArrayRef);
    EXPECT_EQ(whole->Check(4, 0), 0);
    EXPECT_EQ(whole->DataType(), DtypeArrayRef);
    EXPECT_EQ(MessageLines(),
              "/src/main.bas:17: Warning(9): first index of \"grid\" is less than the lower bound\n"
              "/src/main.bas:17: Warning(9): second index of \"grid\" is greater than the upper "
              "bound\n");
    EXPECT_EQ(Dump(grid), "grid(0, 11)");
    delete grid;
    delete whole;
}

TEST_F(NamedTermTest, DataAddressPropertyBindsFoldsAndIsChecked) {
    auto* block = new Variable("block", DtypeByte, main);
    block->SetStorageClass(StorageStatic);
    block->SetAddress(0x200, false);
    main->AddSymbol(block, false);
    auto* local = new Variable("local", DtypeByte, main);
    // No storage class is set here, so the address 6 is an offset in the frame and not a fixed
    // location like 0x200.
    local->SetAddress(6, false);
    main->AddSymbol(local, false);
    // Both spellings bind alike: the suffix is taken off the name, leaving "block", and becomes
    // the term class.
    for (const char* name : {"block.DataAddress", "block.@"}) {
        ExprTerm* address = Bound(name);
        EXPECT_EQ(address->TermClass(), TermDataAddress) << name;
        EXPECT_STREQ(address->Text(), "block");
        EXPECT_EQ(address->DataType(), TargetAddrType);
        EXPECT_EQ(address->Check(0, 0), 0);
        ASSERT_NE(address->GetConstValue(), nullptr);
        EXPECT_EQ(address->GetConstValue()->Word(), 0x200u);
        delete address;
    }
    // Only a frame-based variable has a constant address when one is asked for.
    ExprTerm* inFrame = Bound("local");
    ExprTerm* isStatic = Bound("block");
    // Fold mode 3 asks for the address and mode 0 for the value. The frame variable has a constant
    // answer to the first only, while the static one declines mode 3 as well.
    EXPECT_TRUE(inFrame->Fold(DtypeAny, 3));
    EXPECT_FALSE(inFrame->Fold(DtypeAny, 0));
    EXPECT_FALSE(isStatic->Fold(DtypeAny, 3));
    // The term obtained this way belongs to the caller, which has to delete it.
    ExprTerm* frameAddress = inFrame->GetConstValue(DtypeAny, 3);
    EXPECT_EQ(frameAddress->Word(), 6u);
    delete frameAddress;
    delete inFrame;
    delete isStatic;

    // BasicX still recognises the property and refuses it in Check. Under PBasic, further down,
    // the name does not bind at all and is Undefined straight after InferType.
    main->SetLanguage(LangBasicX);
    ExprTerm* refused = Bound("block.DataAddress", 19);
    EXPECT_EQ(refused->Check(0, 0), 1);
    EXPECT_EQ(MessageLines(),
              "/src/main.bas:19: Error: use of the DataAddress property for \"block\" is "
              "not supported for BasicX\n");
    main->SetLanguage(LangPBasic);
    ExprTerm* plain = Bound("block.DataAddress");
    EXPECT_EQ(plain->TermClass(), TermUndefined);
    delete refused;
    delete plain;
}

// String pooling is left as it is by default here, so literals become offsets into one table. An
// entry is a length byte followed by the characters: "abc" takes 1 + 3 = 4 bytes from offset 0,
// which puts "de" at 4.
TEST_F(TermTest, PooledStringsGoThroughTheStringTable) {
    ExprTerm* text = ExprTerm::NewString(main, "abc", true);
    EXPECT_EQ(CText(text, DtypeStr), "VD_STRTBL(0)");
    Code out(CodeTypeC);
    // The text is found in the table again and not added a second time, or "de" would start later
    // than 4. The address is 1 because sending needs the characters without the length byte at 0.
    EXPECT_TRUE(text->GenerateOutputCode(&cgen, &out, 0));
    EXPECT_EQ(TextOf(out), "vdSendPStrN((const char *)VD_STRTBL_ADDR(1), 3);\n");
    ExprTerm* other = ExprTerm::NewString(main, "de", true);
    EXPECT_EQ(CText(other, DtypeStr), "VD_STRTBL(4)");
    delete text;
    delete other;
}

// ---- Texts ----

TEST_F(TermTest, LiteralTexts) {
    // Both terms have unsigned types, yet their texts keep the minus sign once they have been
    // negated.
    ExprTerm* negative = ExprTerm::NewUnsignedInteger(main, 3);
    negative->NegateConst();
    ExprTerm* unsignedNeg = ExprTerm::NewUnsignedLong(main, 3);
    unsignedNeg->NegateConst();
    // FormatLiteral writes the bare value without the L or UL suffixes of full C generation.
    // Values are cut to their type first: 0x1FFFF as an UnsignedInteger is 65535, and 0x8000 as an
    // Integer is -32768. A name is no literal and writes nothing.
    struct Case {
        ExprTerm* term;
        CodeType type;
        const char* text;
    } cases[] = {
        {ExprTerm::NewBoolean(main, 1), CodeTypeC, "VD_TRUE"},
        {ExprTerm::NewBoolean(main, 1), CodeTypeCpp, "true"},
        {ExprTerm::NewConstant(main, DtypeNibble, 0xF), CodeTypeC, "15"},
        {ExprTerm::NewUnsignedInteger(main, 0x1FFFF), CodeTypeC, "65535"},
        {negative, CodeTypeC, "-3"},
        {ExprTerm::NewInteger(main, 0x8000), CodeTypeC, "-32768"},
        {ExprTerm::NewLong(main, -7), CodeTypeC, "-7"},
        {ExprTerm::NewUnsignedLong(main, 0xFFFFFFFF), CodeTypeC, "4294967295"},
        {unsignedNeg, CodeTypeC, "-3"},
        {ExprTerm::NewConstant(main, DtypeSng, 0.5), CodeTypeC, "0.5"},
        {ExprTerm::NewString(main, "a\n", true), CodeTypeC, "\"a\\x0a\""},
        {ExprTerm::NewName(main, "x", nullptr, false, true), CodeTypeC, ""},
    };
    for (Case& c : cases) {
        Code code(c.type);
        // The generator is shared by all rows and keeps its mode, so it has to be set anew for
        // each one to match the type of the Code.
        cgen.SetMode(c.type);
        c.term->FormatLiteral(&cgen, &code);
        EXPECT_EQ(TextOf(code), c.text) << c.term->TermClass();
        delete c.term;
    }
}

TEST_F(TermTest, DumpTexts) {
    ExprTerm* minus5 = ExprTerm::NewInteger(main, 5);
    minus5->NegateConst();
    // The radix changes only how the value is shown: 0xFF dumps as &Hff with radix 16, and 5 dumps
    // as &B101 with radix 2.
    ExprTerm* hex = ExprTerm::NewUnsignedInteger(main, 0xFF);
    hex->SetRadix(16);
    ExprTerm* binary = ExprTerm::NewConstant(main, DtypeIntegral, 5);
    binary->SetRadix(2);
    ExprList* args = new ExprList(ExprTerm::NewByte(main, 1));
    args->Append(ExprTerm::NewString(main, "q", true), false);
    struct Case {
        ExprTerm* term;
        const char* text;
    } cases[] = {
        {ExprTerm::NewBoolean(main, 0), "False"},
        {minus5, "-5"},
        {hex, "&Hff"},
        {binary, "&B101"},
        {ExprTerm::NewUnsignedLong(main, 4000000000u), "4000000000"},
        {ExprTerm::NewLong(main, -9), "-9"},
        {ExprTerm::NewConstant(main, DtypeReal, 2.5), "2.5"},
        {ExprTerm::NewString(main, "a\tb", true), "\"a\\x09b\""},
        {ExprTerm::NewName(main, "f", args, true, true), "f(1, \"q\")"},
        {ExprTerm::NewName(main, "v", nullptr, false, true), "v"},
        {new ExprTerm(main), "Null"},
    };
    for (Case& c : cases) {
        EXPECT_EQ(Dump(c.term), c.text);
        // These two are kept because they are dumped again below in another language.
        if (c.term != hex && c.term != binary) delete c.term;
    }
    // The prefix is chosen when the dump is made and not when the term is built, so the same two
    // terms now show $ and % in place of &H and &B.
    main->SetLanguage(LangPBasic);
    EXPECT_EQ(Dump(hex), "$ff");
    EXPECT_EQ(Dump(binary), "%101");
    delete hex;
    delete binary;
}

}  // namespace
