// Namespaces, enumerations and their members as the module's factories declare them:
// C prefixes, scopes, numbering and its messages, the source form, and the lookup of
// enumeration members through the scopes.
#include "compiler/model/usertype.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/util/dtype.h"
#include "compiler/core/tests/model_fixture.h"
#include "compiler/model/variable.h"
#include "compiler/target/codegen.h"
#include "compiler/target/devtables.h"
#include "compiler/tree/term.h"

namespace {

using testing::HasSubstr;

class UserTypeTest : public CompilerTest {
protected:
    Module* main = compiler.NewModule("Main", "/src/Main.bas");

    // An enumeration with members; a negative value leaves the member without one.
    Enum* MakeEnum(const char* name, const std::vector<std::pair<const char*, int64_t>>& members,
                   bool makePrivate = false) {
        auto* e = static_cast<Enum*>(main->DeclareEnum(name, makePrivate));
        for (const auto& [member, value] : members) {
            Expression* expression =
                value < 0 ? nullptr
                          : ExprTerm::NewUnsignedInteger(main, static_cast<uint32_t>(value));
            EXPECT_TRUE(e->AddOwned(new EnumMember(member, expression, main))) << member;
        }
        return e;
    }

    std::vector<uint32_t> Values(Enum* e) {
        std::vector<uint32_t> values;
        for (Symbol* s = e->MemberSymTab()->Head(); s; s = s->NextInTable())
            values.push_back(static_cast<EnumMember*>(s)->Value());
        return values;
    }
};

TEST_F(UserTypeTest, NamespacePrefixesAndScopes) {
    Namespace* io = main->DeclareNamespace("Io", SymPublic);
    ASSERT_NE(io, nullptr);
    EXPECT_STREQ(io->NamespacePrefix(0), "2Io");
    EXPECT_EQ(main->DeclareNamespace("IO", SymPublic), io);  // namespaces reopen
    main->EnterNamespace(io);
    EXPECT_EQ(main->CurrentScope(), io->GetNamespaceBlock());
    Namespace* pins = main->DeclareNamespace("Pins", SymPublic);
    EXPECT_STREQ(pins->NamespacePrefix(0), "2Io4Pins");
    EXPECT_EQ(io->FindMember("pins", 0), pins);
    EXPECT_EQ(pins->GetNamespaceBlock()->Parent(), io->GetNamespaceBlock());
    EXPECT_EQ(pins->GetNamespaceBlock()->OwnerKind(), SymNamespace);
    EXPECT_EQ(pins->GetNamespaceBlock()->BlockType(), BlockNamespace);

    // A member of the outer namespace is found from the inner one; the inner member is
    // not seen from the module.
    auto* speed = new KindSym("Speed", SymVariable, io->GetNamespaceBlock());
    ASSERT_TRUE(io->AddMember(speed));
    KindSym twin("SPEED", SymVariable, main);
    EXPECT_FALSE(io->AddMember(&twin));  // refused, not thrown
    EXPECT_EQ(pins->FindSymbol("speed", nullptr, 0), speed);
    EXPECT_EQ(speed->NamespacePrefix(0), std::string("2Io"));
    EXPECT_EQ(main->FindSymbol("Pins", nullptr, 0, 4), nullptr);
    EXPECT_EQ(main->LeaveNamespace(), nullptr);
    EXPECT_EQ(main->CurrentScope(), main);
}

// A private namespace carries its module in the prefix; the module may not declare the
// name publicly as well.
TEST_F(UserTypeTest, PrivateNamespace) {
    Namespace* hidden = main->DeclareNamespace("Io", SymPrivate);
    ASSERT_NE(hidden, nullptr);
    EXPECT_STREQ(hidden->NamespacePrefix(0), "04Main2Io");
    EXPECT_EQ(main->Symbols()->Lookup("io", 0), hidden);
    EXPECT_EQ(main->DeclareNamespace("Io", SymPrivate), hidden);
    EXPECT_THROW(main->DeclareNamespace("Io", SymPublic), SymException);
}

// The members' C definitions carry the namespace prefix; TQVM output writes none.
TEST_F(UserTypeTest, NamespaceCDefinitions) {
    compiler.SetTargetDevice(LookupDeviceName("ATmega328P"), nullptr, nullptr);
    compiler.SetCodeType(CodeTypeC);
    Namespace* io = main->DeclareNamespace("Io", SymPublic);
    main->EnterNamespace(io);
    ASSERT_TRUE(io->AddMember(new Constant("Rate", DtypeInt, ExprTerm::NewInteger(main, 5), main)));
    Code out(CodeTypeC);
    EXPECT_TRUE(io->EmitCDefinition(0, compiler.GetCodeGen(), &out, 0));
    EXPECT_THAT(TextOf(out), HasSubstr("#define vc_2Io_Rate 5"));
    Code none(CodeTypeC);
    EXPECT_FALSE(io->EmitCDefinition(0, nullptr, &none, 0));
    compiler.SetTargetDevice(LookupDeviceName("TQ24"), nullptr, nullptr);
    compiler.SetCodeType(CodeTypeVm);
    ASSERT_EQ(compiler.GetCodeGen()->mode, static_cast<uint32_t>(CodeTypeVm));
    EXPECT_FALSE(io->EmitCDefinition(0, compiler.GetCodeGen(), &none, 0));
    EXPECT_EQ(none.Size(), 0u);
}

// Finishing a namespace finishes nested namespaces and the members that are used or
// kept while unreferenced items are dropped.
TEST_F(UserTypeTest, NamespaceFinish) {
    Namespace* io = main->DeclareNamespace("Io", SymPublic);
    main->EnterNamespace(io);
    Namespace* pins = main->DeclareNamespace("Pins", SymPublic);
    Block* scope = io->GetNamespaceBlock();
    auto* unused = new KindSym("Unused", SymVariable, scope);
    auto* kept = new KindSym("Kept", SymVariable, scope);
    kept->SetKept(true);
    auto* used = new KindSym("Used", SymVariable, scope);
    used->MarkUsed();
    for (Symbol* s :
         {static_cast<Symbol*>(unused), static_cast<Symbol*>(kept), static_cast<Symbol*>(used)})
        ASSERT_TRUE(io->AddMember(s));
    ASSERT_TRUE(main->OptionWord() & OptUnreferencedVars);
    io->Finish();
    EXPECT_TRUE(io->IsFinished());
    EXPECT_TRUE(pins->IsFinished());
    EXPECT_TRUE(kept->IsFinished());
    EXPECT_TRUE(used->IsFinished());
    EXPECT_FALSE(unused->IsFinished());
    // Levels reach the members.
    EXPECT_FALSE(io->RaiseLevel(3));
    EXPECT_EQ(io->Level(), 3);
    EXPECT_EQ(io->MemberSymTab()->Level(), 3);
}

// Declarations inside an open namespace: public ones in its table, private ones in a
// private mirror of the namespace chain in the module's table.
TEST_F(UserTypeTest, DeclarationsInsideNamespaces) {
    Namespace* io = main->DeclareNamespace("Io", SymPublic);
    main->EnterNamespace(io);
    Namespace* pins = main->DeclareNamespace("Pins", SymPublic);
    main->EnterNamespace(pins);
    Symbol* color = main->DeclareEnum("Color", false);
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(pins->FindMember("Color", 0), color);
    EXPECT_EQ(color->GetNamespace(), pins);
    EXPECT_STREQ(color->NamespacePrefix(0), "2Io4Pins");

    Symbol* shade = main->DeclareEnum("Shade", true);
    ASSERT_NE(shade, nullptr);
    EXPECT_EQ(pins->FindMember("Shade", 0), nullptr);
    Symbol* ioMirror = main->Symbols()->Lookup("Io", 0);
    ASSERT_NE(ioMirror, nullptr);
    ASSERT_EQ(ioMirror->Kind(), SymNamespace);
    auto* pinsMirror =
        static_cast<Namespace*>(static_cast<Namespace*>(ioMirror)->FindMember("Pins", 0));
    ASSERT_NE(pinsMirror, nullptr);
    EXPECT_EQ(pinsMirror->FindMember("Shade", 0), shade);
    EXPECT_STREQ(pinsMirror->NamespacePrefix(0), "04Main2Io4Pins");
    // The mirror is made once.
    EXPECT_NE(main->DeclareEnum("Tone", true), nullptr);
    EXPECT_EQ(pinsMirror->MemberSymTab()->Count(), 2);
}

TEST_F(UserTypeTest, DuplicateEnumerations) {
    ASSERT_NE(main->DeclareEnum("Color", true), nullptr);
    // A public name repeating a private one of the module is refused with its category.
    try {
        main->DeclareEnum("color", false);
        ADD_FAILURE() << "no exception";
    } catch (SymException e) {
        EXPECT_EQ(e, SymExceptionDuplicate);
    }
    EXPECT_THROW(main->DeclareEnum("COLOR", true), SymException);
    EXPECT_EQ(main->DeclareEnum("", false), nullptr);
    EXPECT_EQ(main->DeclareNamespace("", 0), nullptr);
}

TEST_F(UserTypeTest, EnumerationTypes) {
    Enum* e = MakeEnum("Color", {{"Red", -1}});
    EXPECT_EQ(e->Kind(), SymEnum);
    EXPECT_EQ(e->DataType(), DtypeEnum);
    EXPECT_EQ(e->DataSize(), 2u);
    EXPECT_STREQ(e->TypeName(false), "Enum Color");
    EXPECT_STREQ(e->TypeName(true), "Main.Color");
    EXPECT_STREQ(e->CKeyword(), "enum");
    auto* red = static_cast<EnumMember*>(e->FindMember("RED", 0));
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->OwnerEnum(), e);
    EXPECT_EQ(red->Owner(), e);
    EXPECT_EQ(red->Category(), 6);
    EXPECT_STREQ(red->KindName(), "enum member");
    EXPECT_STREQ(red->QualifiedName(false), "Color.Red");
    EXPECT_STREQ(red->QualifiedName(true), "Main.Color.Red");
    // A member can't be added twice.
    EnumMember twin("red", nullptr, main);
    EXPECT_FALSE(e->AddOwned(&twin));
    EXPECT_EQ(twin.OwnerEnum(), nullptr);
}

TEST_F(UserTypeTest, Numbering) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, int64_t>> members;
        std::vector<uint32_t> values;
        int32_t errors;
        const char* message;
    };
    const Case cases[] = {
        {"Gaps", {{"Red", -1}, {"Green", 5}, {"Blue", -1}}, {0, 5, 6}, 0, nullptr},
        {"Falling",
         {{"A", 3}, {"B", 2}},
         {3, 0},
         1,
         "the value specified for Enum member \"B\" must be 4 or higher"},
        {"Equal", {{"A", -1}, {"B", 1}}, {0, 1}, 0, nullptr},
        {"AfterRefused", {{"A", 3}, {"B", 2}, {"C", -1}}, {3, 0, 4}, 1, nullptr},
        {"Empty", {}, {}, 1, "Enum \"Empty\" contains no members"},
    };
    for (const Case& c : cases) {
        Enum* e = MakeEnum(c.name, c.members);
        EXPECT_EQ(e->Check(), c.errors) << c.name;
        EXPECT_EQ(e->Check(), 0) << c.name;  // once only
        EXPECT_EQ(Values(e), c.values) << c.name;
        EXPECT_EQ(compiler.MessageCount(true), c.errors) << c.name;
        const std::string messages = Messages();
        if (c.message) {
            EXPECT_THAT(messages, HasSubstr(c.message)) << c.name;
        }
    }
}

TEST_F(UserTypeTest, MemberNamedLikeAVariable) {
    main->Symbols()->Add(new KindSym("Blue", SymVariable, main));
    Enum* e = MakeEnum("Color", {{"Red", -1}, {"Blue", -1}});
    EXPECT_EQ(e->Check(), 1);
    EXPECT_THAT(Messages(), HasSubstr("enum member name conflicts with symbol \"Blue\""));
    EXPECT_EQ(Values(e), (std::vector<uint32_t>{0, 1}));
}

TEST_F(UserTypeTest, SourceFormAndListing) {
    Enum* e = MakeEnum("Color", {{"Red", -1}, {"Green", 5}, {"Blue", -1}}, true);
    e->Check();
    EXPECT_EQ(Capture([&](FILE* f) { e->EmitDeclarationAt(f, 1); }),
              "\tPrivate Enum Color\n\tRed\n\tGreen = 5\n\tBlue\nEnd Enum\n");
    EXPECT_EQ(Capture([&](FILE* f) { e->WriteListingAt(f, 2); }),
              "  Enum Color\n    Red\n    Green = 5\n    Blue\n  End Enum");
    EXPECT_EQ(e->FindMemberByValue(6), e->FindMember("Blue", 0));
    EXPECT_EQ(e->FindMemberByValue(1), nullptr);
}

// Structures and classes stand in as aggregate types; a member is a variable of a type.
class AggregateType : public UserType {
public:
    AggregateType(const char* name, Module* module, int32_t kind = SymStruct)
        : UserType(name, DtypeStruct, module), kind(kind) {}
    int32_t Kind() const override { return kind; }
    bool IsAggregate() const override { return true; }

private:
    int32_t kind;
};

class MemberOf : public Variable {
public:
    MemberOf(const char* name, UserType* type, int32_t kind, Block* block)
        : Variable(name, DtypeStruct, block), kind(kind) {
        SetUserType(type);
    }
    int32_t Kind() const override { return kind; }

private:
    int32_t kind;
};

// A type's declaration needs the types of its members and the classes it names first;
// the queue of C type declarations puts each type before the first one that needs it.
TEST_F(UserTypeTest, DependenciesOrderTypeDeclarations) {
    AggregateType a("A", main), b("B", main), c("C", main), base("Base", main, SymClass);
    Enum* colour = MakeEnum("Colour", {{"Red", -1}});
    MemberOf bHoldsA("x", &a, SymStructMember, main), cHoldsB("y", &b, SymClassMember, main),
        cHoldsColour("z", colour, SymStructMember, main);
    KindSym plain("w", SymVariable, main);
    b.AddDependency(&bHoldsA);
    for (Symbol* s :
         std::initializer_list<Symbol*>{&cHoldsB, &cHoldsColour, &plain, &base, &cHoldsB})
        c.AddDependency(s);
    EXPECT_EQ(c.Dependencies().Count(), 3);
    EXPECT_TRUE(c.DependsOn(&b, true));
    EXPECT_TRUE(c.DependsOn(&base, true));
    EXPECT_FALSE(c.DependsOn(&a, true));
    EXPECT_TRUE(c.DependsOn(&a, false));
    EXPECT_FALSE(c.DependsOn(colour, false)) << "an enumeration is not an aggregate";
    EXPECT_FALSE(a.DependsOn(&c, false));

    SymList order;
    c.InsertBeforeDependents(&order);
    a.InsertBeforeDependents(&order);
    b.InsertBeforeDependents(&order);
    base.InsertBeforeDependents(&order);
    std::vector<std::string> names;
    for (int32_t i = 0; i < order.Count(); i++) names.push_back(order.At(i)->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "Base", "C"}));

    // Types that need each other are a recursive definition: the walk still ends.
    MemberOf aHoldsC("v", &c, SymStructMember, main);
    a.AddDependency(&aHoldsC);
    AggregateType lone("Lone", main);
    EXPECT_FALSE(c.DependsOn(&lone, false));
    EXPECT_TRUE(a.DependsOn(&b, false));
}

// A term matches an enumeration through the enumeration itself, a member, or a constant
// or variable of its type; another enumeration of the same name in another scope counts.
TEST_F(UserTypeTest, TermsMatchingAnEnumeration) {
    Enum* color = MakeEnum("Color", {{"Red", -1}});
    Enum* light = MakeEnum("Light", {{"Amber", -1}});
    auto* level = new Variable("level", DtypeEnum, main);
    level->SetUserType(color);
    main->AddSymbol(level, true);
    auto* tint = new Constant("Tint", DtypeEnum, ExprTerm::NewUnsignedInteger(main, 0), main);
    tint->SetEnumType(color);
    main->AddSymbol(tint, true);
    Module* other = compiler.NewModule("Other", "/src/Other.bas");
    auto* twin = static_cast<Enum*>(other->DeclareEnum("Color", true));
    struct Case {
        Symbol* symbol;
        bool matchesColor;
    };
    const Case cases[] = {
        {color, true},  {color->FindMember("Red", 0), true},    {level, true}, {tint, true},
        {light, false}, {light->FindMember("Amber", 0), false}, {twin, true},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ExprTerm> term(ExprTerm::NewSymbolRef(main, c.symbol, nullptr, false));
        EXPECT_EQ(color->MatchesExpr(term.get()), c.matchesColor) << c.symbol->Name();
    }
    EXPECT_FALSE(color->MatchesExpr(nullptr));
}

// Members are found by their own name in Vandrel mode, or qualified by the enumeration
// and its scope.
TEST_F(UserTypeTest, MemberLookupThroughScopes) {
    Enum* color = MakeEnum("Color", {{"Red", -1}, {"Green", -1}});
    Enum* light = MakeEnum("Light", {{"Green", -1}}, true);
    Symbol* red = color->FindMember("Red", 0);
    Symbol* green = light->FindMember("Green", 0);
    Block inner(main, "block", "inner");
    struct Case {
        const char* name;
        uint32_t flags;
        Symbol* expected;
    };
    const Case cases[] = {
        {"Red", 0, red},           {"Color.Red", 1, red},           {"Main.Light.Green", 1, green},
        {"Light.Red", 1, nullptr}, {"Other.Color.Red", 1, nullptr}, {"Blue", 0, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(inner.FindSymbol(c.name, nullptr, c.flags, 0), c.expected) << c.name;
    // Outside Vandrel mode a bare member name is not an enumeration member.
    EXPECT_EQ(inner.FindSymbol("Red", nullptr, 0, 1), nullptr);

    SymList list;
    EXPECT_EQ(inner.CountEnumMatches("GREEN", &list), 2);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(inner.CountEnumMatches("Red", nullptr), 1);
    EXPECT_EQ(inner.CountEnumMatches("Nothing", nullptr), 0);

    // An enumeration taken out of its table takes its members with it.
    ASSERT_TRUE(color->Table()->Remove("Color"));
    EXPECT_EQ(inner.FindSymbol("Red", nullptr, 0, 0), nullptr);
    EXPECT_EQ(inner.CountEnumMatches("GREEN", nullptr), 1);
}

}  // namespace
