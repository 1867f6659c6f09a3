// Modules, scopes, symbols and the compiler's messages, as the front end drives them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/util/dtype.h"
#include "common/util/files.h"
#include "common/util/strings.h"
#include "compiler/core/namestore.h"
#include "compiler/core/tests/model_fixture.h"
#include "compiler/target/codegen.h"
#include "testing/support/files.h"

namespace {

// Each test starts with one module already in its compiler, which is why a module a test adds next
// is numbered 2 and why expected messages name /src/main.bas.
class ModelTest : public CompilerTest {
protected:
    // The initialiser may use the compiler because base classes are built before the members of a
    // derived class. The compiler keeps track of the module; the tests do not delete it.
    Module* main = compiler.NewModule("main", "/src/main.bas");
};

// ---- Module names and settings ----

TEST(ModuleNames, FromPaths) {
    // The cases fix the order of the steps: the directory goes first, with either kind of slash,
    // then the last extension, and what is left has its dashes and dots turned into underscores.
    // So x.y.bas loses .bas and gives x_y, while the dot in dir.v2/file is not taken for an
    // extension.
    struct Case {
        const char* path;
        const char* name;
    } cases[] = {
        {"/src/my-prog.bas", "my_prog"},
        {"c:\\work\\x.y.bas", "x_y"},
        {"plain", "plain"},
        {"dir.v2/file", "file"},
    };
    for (const Case& c : cases) {
        OwnedStr name(ModuleNameFromPath(c.path));
        EXPECT_STREQ(name.get(), c.name) << c.path;
    }
    // An empty path has no name at all, so callers must be ready for null rather than an empty
    // string.
    EXPECT_EQ(ModuleNameFromPath(""), nullptr);
}

TEST_F(ModelTest, CNamePrefixAndInitFunction) {
    Module* prog = compiler.NewModule("my_prog", "/src/my-prog.bas");
    EXPECT_STREQ(prog->CNamePrefix(), "my_prog_");
    // With true the name is given in any case; with false it is null as long as the module has no
    // initialisation text. The test of the initialisation function below shows the same call
    // returning a name once text exists.
    OwnedStr init(prog->InitFunctionName(true));
    EXPECT_STREQ(init.get(), "vd_init_my_prog");
    EXPECT_EQ(prog->InitFunctionName(false), nullptr);
    EXPECT_EQ(prog->Number(), 2);
    // Module names are found whatever their case, and an empty name matches no module.
    EXPECT_EQ(compiler.FindModule("MY_PROG"), prog);
    EXPECT_EQ(compiler.FindModule(""), nullptr);
}

TEST(ModuleSettings, LanguageOptionWords) {
    Compiler compiler("/opt/vandrel/vandrel");
    struct Case {
        int32_t mode;
        uint32_t word;
    } cases[] = {{0, 0x80C01FDF}, {1, 0x81001F9F}, {2, 0}};
    // The modules are built directly and not through NewModule, so each case starts from a fresh
    // module. Modes 0 and 1 differ in four bits: 0x40, 0x400000 and 0x800000 are set only in mode
    // 0, and 0x1000000 only in mode 1. Mode 2 has none set.
    for (const Case& c : cases) {
        Module m(&compiler, "m", "m.bas", 1);
        m.SetLanguage(c.mode);
        EXPECT_EQ(m.OptionWord(), c.word) << c.mode;
        EXPECT_EQ(m.LanguageMode(), c.mode);
    }
}

TEST_F(ModelTest, NewModulesCopyTheCompilerSettings) {
    // The settings must change before NewModule is called, because they are copied at that moment.
    // The main module was made earlier, so it keeps its own language mode, as the last check
    // shows.
    compiler.SetLanguageMode(LangBasicX);
    // The second argument works against intuition: 1 leaves the given bits clear and 0 leaves them
    // set. The checks on 0x2 and 0x20000 below depend on this.
    compiler.SetOptionFlags(0x2, 1);
    compiler.SetWarningFlags(0x20000, 0);
    compiler.SetArrayBase(1);
    Module* m = compiler.NewModule("b", "b.bas");
    EXPECT_EQ(m->LanguageMode(), LangBasicX);
    EXPECT_EQ(m->OptionWord() & 0x2, 0u);
    EXPECT_NE(m->WarningWord() & 0x20000, 0u);
    EXPECT_EQ(m->GetArrayBase(), 1);
    EXPECT_EQ(main->LanguageMode(), LangVandrel);
}

TEST_F(ModelTest, WarningBitsPushForcePop) {
    uint32_t before = main->WarningWord();
    main->PushWarningBits();
    // As with the compiler's flags, a value of 1 switches the bit off.
    main->SetWarningBits(0x10, 1);
    EXPECT_EQ(main->WarningWord() & 0x10, 0u);
    main->PopWarningBits();
    EXPECT_EQ(main->WarningWord(), before);
    // This pop has no matching push. It must leave the word as it is, so an unbalanced pop in a
    // source does not damage the settings.
    main->PopWarningBits();
    EXPECT_EQ(main->WarningWord(), before);
}

TEST(ModuleSuffixes, AddressSuffixes) {
    // Suffixes are compared without regard to case and as a whole: .@ is known, but .@x gives 0,
    // the answer for no match.
    EXPECT_EQ(Module::AddressSuffixKind(".codeaddress"), 38);
    EXPECT_EQ(Module::AddressSuffixKind(".DataAddress"), 37);
    EXPECT_EQ(Module::AddressSuffixKind(".@"), 40);
    EXPECT_EQ(Module::AddressSuffixKind(".@x"), 0);
    // Whether a suffix counts also depends on the language mode: the same suffix with the same
    // type character is accepted under LangBasicX and refused under LangPBasic.
    EXPECT_TRUE(Module::IsAddressSuffix(".dataaddress", '%', LangBasicX));
    EXPECT_FALSE(Module::IsAddressSuffix(".dataaddress", '%', LangPBasic));
    EXPECT_FALSE(Module::IsAddressSuffix(".CodeAddress", '%', LangVandrel));
}

TEST_F(ModelTest, MinimumVersion) {
    uint32_t major, minor, build;
    main->RequireVersion("1.2");
    // The trailing letter keeps this request from counting as 1.3.0. Packed as major * 10000 +
    // minor * 100 + build, that version would give 10300, and the check below reads 10102.
    main->RequireVersion("1.3.0x");
    compiler.MinVersion(&major, &minor, &build);
    EXPECT_EQ(major * 10000 + minor * 100 + build, 10102u);
    main->RequireVersion("1.3.0");
    // A lower request after a higher one does not bring the minimum down: 1.3.0 stays, and 1 *
    // 10000 + 3 * 100 + 0 is 10300.
    main->RequireVersionNumbers(1, 2, 9);
    compiler.MinVersion(&major, &minor, &build);
    EXPECT_EQ(major * 10000 + minor * 100 + build, 10300u);
}

// ---- Declarations ----

TEST_F(ModelTest, PublicAfterPrivateOfTheSameNameThrowsItsCategory) {
    auto* var = new KindSym("count", SymVariable, main);
    // The category is set to a known value because the exception thrown for the clash carries the
    // category of the symbol that was there first.
    var->SetCategory(4);
    ASSERT_TRUE(main->AddSymbol(var, true));
    EXPECT_EQ(var->Visibility(), VisModule);
    try {
        main->DeclareProcedure(new KindSym("count", SymProcedure, main), false);
        FAIL() << "no exception";
    } catch (SymException e) {
        EXPECT_EQ(e, 4);
    }
    // The refused procedure must leave no entry among the public names.
    EXPECT_EQ(compiler.GlobalTable()->Lookup("count"), nullptr);
}

TEST_F(ModelTest, ProceduresOverloadWhenTheModuleAllowsIt) {
    Symbol* first = main->DeclareProcedure(new KindSym("Run", SymProcedure, main), false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Visibility(), VisPublic);
    EXPECT_THROW(main->DeclareProcedure(new KindSym("run", SymProcedure, main), false),
                 SymException);
    // Up to this call a second procedure of the same name, in whatever case, is refused with an
    // exception. Passing 0 for this bit lets it through as an overload.
    main->SetOptimizeBits(OptOverload, 0);
    auto* second = new KindSym("run", SymProcedure, main);
    EXPECT_EQ(main->DeclareProcedure(second, false), second);
    // Ordinals start at 1 and follow the order of declaration. The first procedure has one too, so
    // a lookup by name and ordinal can tell the two apart.
    EXPECT_EQ(first->OverloadOrdinal(), 1);
    EXPECT_EQ(second->OverloadOrdinal(), 2);
    EXPECT_EQ(compiler.GlobalTable()->Lookup("RUN", 2), second);
    EXPECT_EQ(second->Visibility(), VisPublic);
}

// A module whose variables are plain symbols.
class PlainVarModule : public Module {
public:
    using Module::Module;
    // The type and flags are passed on and the pointer argument is ignored. The symbol belongs to
    // this module's scope but is not added to its table, so whoever asked for it has to delete it.
    Symbol* NewVariable(const char* name, int32_t type, void*, uint32_t flags) override {
        return new KindSym(name, SymVariable, this, flags, nullptr, type);
    }
};

TEST_F(ModelTest, StringVariablesOfOtherTypesAreOrdinaryVariables) {
    PlainVarModule module(&compiler, "m", "/src/m.bas", 9);
    // An integer type given to the string variable call ends up in the NewVariable override above,
    // so the result is a plain variable that keeps its type.
    Symbol* count = module.NewStringVar("count", DtypeInt);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->Kind(), SymVariable);
    EXPECT_EQ(count->DataType(), DtypeInt);
    delete count;
}

TEST_F(ModelTest, UnsupportedDeclarationsAreInternalErrors) {
    try {
        main->DeclareVariable("v", DtypeStr, nullptr, 0x8000);
        FAIL() << "no exception";
    } catch (InternalError* e) {
        EXPECT_STREQ(e->Message(), "attempted to create an unsupported string type");
        // Internal errors are thrown as pointers, so the handler that catches one also has to free
        // it.
        delete e;
    }
}

// ---- Scopes ----

TEST_F(ModelTest, LookupThroughEnclosingScopes) {
    // The names are laid out in four layers: the public table, the module, the procedure's block
    // and a block nested in it. Each lookup from the inner block has to climb a different number
    // of them.
    auto* global = new Symbol("shared", 2, main, 0);
    compiler.GlobalTable()->Add(global);
    auto* modvar = new Symbol("modvar", 2, main, 0);
    main->AddSymbol(modvar, true);
    auto* outer = new Block(main, nullptr, "Proc");
    main->AddStatement(outer, 3);
    auto* inner = new Block(outer, nullptr, nullptr);
    outer->AddStatement(inner, 4);
    auto* local = new Symbol("local", 2, outer, 0);
    outer->AddSymbol(local, false);
    auto* replaced = new Symbol("old", 2, inner, 0);
    auto* replacement = new Symbol("new", 2, inner, 0);
    inner->AddSymbol(replaced, false);
    inner->AddSymbol(replacement, false);
    // After this a lookup of the old name yields the new symbol, although both stay in the table
    // of the block.
    replaced->SetReplacement(replacement);

    EXPECT_EQ(inner->FindSymbol("LOCAL", nullptr, 0, 4), local);
    EXPECT_EQ(inner->FindSymbol("modvar", nullptr, 0, 4), modvar);
    EXPECT_EQ(inner->FindSymbol("Shared", nullptr, 0, 4), global);
    EXPECT_EQ(inner->FindSymbol("old", nullptr, 0, 4), replacement);
    EXPECT_EQ(inner->FindSymbol("absent", nullptr, 0, 4), nullptr);
    // Dotted names are split only when the caller asks, whatever the mode.
    EXPECT_EQ(inner->FindSymbol("main.modvar", nullptr, 1, 4), modvar);
    EXPECT_EQ(inner->FindSymbol("main.modvar", nullptr, 1, 2), modvar);
    EXPECT_EQ(inner->FindSymbol("main.modvar", nullptr, 0, 0), nullptr);
    // The search goes outwards only: a name declared in the nested block cannot be seen from the
    // block around it.
    EXPECT_EQ(outer->FindSymbol("old", nullptr, 0, 4), nullptr);
    EXPECT_EQ(local->Visibility(), VisLocal);
    EXPECT_TRUE(outer->Encloses(inner));
    EXPECT_EQ(inner->CommonScope(outer), outer);
}

class NumberedBlock : public Block {
public:
    // A fixed block number makes the generated names predictable, since the number becomes part of
    // them.
    NumberedBlock(Block* parent, uint32_t number) : Block(parent, nullptr, nullptr) {
        blockNumber = number;
    }
};

TEST_F(ModelTest, UniqueNames) {
    NumberedBlock block(main, 3);
    // The name is followed by the block number and then by a running count, two digits each: block
    // 3 gives x0300 and then x0301. With both flags false the name comes back unchanged, but still
    // as a string the caller owns.
    OwnedStr a(block.MakeUniqueName("x", true, true));
    OwnedStr b(block.MakeUniqueName("x", true, true));
    OwnedStr c(block.MakeUniqueName("x", false, false));
    EXPECT_STREQ(a.get(), "x0300");
    EXPECT_STREQ(b.get(), "x0301");
    EXPECT_STREQ(c.get(), "x");
}

// ---- Hiding and ambiguity ----

// A built-in name.
class SystemSym : public Symbol {
public:
    SystemSym(const char* name, Block* block) : Symbol(name, 2, block, 0) {}
    // This answer alone makes the hiding warning speak of a system symbol instead of a symbol at
    // the module level.
    bool IsSystemDefined() const override { return true; }
};

TEST_F(ModelTest, HidingWarnings) {
    Module* other = compiler.NewModule("lib", "/src/lib.bas");
    // The symbol sits in the public table but belongs to another module, and that is why the
    // warning can name lib.
    compiler.GlobalTable()->Add(new Symbol("pub", 2, other, 0));
    main->AddSymbol(new Symbol("modvar", 2, main, 0), true);
    auto* proc = new Block(main, nullptr, "Proc");
    main->AddStatement(proc, 1);
    auto* hidesModule = new Symbol("modvar", 2, proc, 0);
    hidesModule->SetLine(5);
    // The kind decides the wording: a parameter is reported as such, other symbols as a
    // definition. PUB still clashes with pub, as case does not matter, and is printed the way it
    // was written.
    auto* hidesPublic = new KindSym("PUB", SymParameter, proc);
    hidesPublic->SetLine(6);
    auto* quiet = new Symbol("fresh", 2, proc, 0);
    proc->AddSymbol(hidesModule, false);
    proc->AddSymbol(hidesPublic, false);
    proc->AddSymbol(quiet, false);
    // Warnings do not count as errors, so the result is 0 although two are filed.
    EXPECT_EQ(proc->Check(), 0);
    EXPECT_EQ(Messages(),
              "/src/main.bas:5: Warning(5): definition of \"modvar\" hides module-level symbol\n"
              "/src/main.bas:6: Warning(5): parameter \"PUB\" hides public symbol in module "
              "\"lib\"\n");

    // From a nested block: a name of the procedure's block, a public name of this
    // module, and a system name.
    compiler.GlobalTable()->Add(new Symbol("own", 2, main, 0));
    compiler.GlobalTable()->Add(new SystemSym("Sleep", main));
    auto* inner = new Block(proc, nullptr, nullptr);
    proc->AddStatement(inner, 7);
    const char* names[] = {"fresh", "own", "sleep"};
    for (uint32_t i = 0; i < 3; i++) {
        auto* s = new Symbol(names[i], 2, inner, 0);
        s->SetLine(8 + i);
        inner->AddSymbol(s, false);
    }
    inner->Check();
    EXPECT_EQ(Messages(),
              "/src/main.bas:8: Warning(5): definition of \"fresh\" hides symbol at an outer "
              "level\n"
              "/src/main.bas:9: Warning(5): definition of \"own\" hides symbol at the module "
              "level\n"
              "/src/main.bas:10: Warning(5): definition of \"sleep\" hides system symbol "
              "globally\n");
}

// A symbol whose declaration check reports one error, once.
class CheckedOnce : public KindSym {
public:
    // The user type is needed because it is what makes the module's check visit the symbol.
    CheckedOnce(const char* name, int32_t kind, Block* block) : KindSym(name, kind, block) {
        SetDataType(DtypeUserType);
    }
    // The base check is what marks the symbol as done. A second visit therefore returns 0 and the
    // error is not counted twice.
    int32_t Check() override {
        if (CheckDone()) return 0;
        Symbol::Check();
        return 1;
    }
};

// The module's check reaches the symbols of a user type, procedures excepted.
TEST_F(ModelTest, ModuleCheckChecksUserTypeSymbols) {
    auto* config = new CheckedOnce("config", SymVariable, main);
    auto* factory = new CheckedOnce("factory", SymProcedure, main);
    main->AddSymbol(config, true);
    main->AddSymbol(factory, true);
    // The single error comes from the variable. Had the procedure been visited as well, the sum
    // would be 2.
    EXPECT_EQ(main->Check(), 1);
    EXPECT_TRUE(config->CheckDone());
    EXPECT_FALSE(factory->CheckDone());
}

TEST_F(ModelTest, AmbiguityReport) {
    auto* a = new KindSym("Run", SymProcedure, main);
    a->SetLine(10);
    auto* b = new KindSym("Run", SymProcedure, main);
    b->SetLine(20);
    // The lists leave their symbols alone when they go: the first procedure is put into three of
    // them in this test, and both are deleted by hand at the end.
    auto* matching = new SymList(false);
    matching->Add(a);
    matching->Add(b);
    AmbiguousRef ref("Run", DtypeAmbiguousRef, matching, new SymList(false));
    EXPECT_EQ(main->ReportAmbiguous(&ref, "procedure", "Run", 30, nullptr), 1);
    EXPECT_EQ(
        Messages(),
        "/src/main.bas:30: Error: ambiguous reference to procedure \"Run\", candidates "
        "include:\n  module \"main\", line 10: Run\n  module \"main\", line 20: Run\n1 error.\n");

    auto* lone = new SymList(false);
    lone->Add(a);
    AmbiguousRef single("Run", DtypeAmbiguousRef, new SymList(false), lone);
    Symbol* out = nullptr;
    // When nothing matches exactly but there is just one other candidate, the reference is
    // settled: the result is 0, the candidate is handed back and no message is filed.
    EXPECT_EQ(main->ReportAmbiguous(&single, "procedure", "Run", 31, &out), 0);
    EXPECT_EQ(out, a);

    auto* others = new SymList(false);
    others->Add(a);
    others->Add(b);
    AmbiguousRef none("Run", DtypeAmbiguousRef, new SymList(false), others);
    // With no match and two other candidates the message changes from an ambiguous reference to an
    // invocation that fits none of them.
    EXPECT_EQ(main->ReportAmbiguous(&none, "procedure", "Run", 32, nullptr), 1);
    EXPECT_EQ(Messages(),
              "/src/main.bas:32: Error: the invocation of procedure \"Run\" does not match any "
              "available candidates:\n  module \"main\", line 10: Run\n  module \"main\", line "
              "20: Run\n1 error.\n");
    delete a;
    delete b;
}

// ---- C identifiers ----

TEST_F(ModelTest, CIdentifiers) {
    Native_CodeGen gen;
    auto* count = new KindSym("count", SymVariable, main, 0, "vv_");
    main->AddSymbol(count, true);
    auto* run = new KindSym("Run", SymProcedure, main, SymPublic, "vf_");
    compiler.GlobalTable()->Add(run);
    auto* temp = new Symbol("~tmp", 2, main, 0);
    auto* under = new Symbol("_x", 2, main, 0);
    auto* imported = new Symbol("@puts", 2, main, SymExternalCName);
    struct Case {
        Symbol* symbol;
        // A variable private to its module gets the letter m and the module name before its
        // prefix, so equal names in two modules do not clash in C; a public one gets only the
        // prefix. A leading tilde becomes _vd_, a leading underscore gets vd_ put before it, and
        // an imported name just loses its @.
        const char* cName;
    } cases[] = {{count, "mmain_vv_count"},
                 {run, "vf_Run"},
                 {temp, "_vd_tmp"},
                 {under, "vd__x"},
                 {imported, "puts"}};
    for (const Case& c : cases) {
        Code out(CodeTypeC);
        c.symbol->EmitCName(&gen, &out, 0);
        EXPECT_EQ(TextOf(out), c.cName) << c.symbol->Name();
    }
    // These three were not added to a table, so the test has to free them; the first two belong to
    // the tables they were added to.
    delete temp;
    delete under;
    delete imported;
}

// A namespace answers its own prefix; imported members are written with "::".
class NamespaceSym : public Symbol {
public:
    NamespaceSym(const char* name, Block* block) : Symbol(name, 2, block, 0) {}
    int32_t Kind() const override { return SymNamespace; }
    // The prefix goes between the symbol's own prefix and its name: vf_, vn_Net and Send give
    // vf_vn_Net_Send.
    const char* NamespacePrefix(uint32_t) const override { return "vn_Net"; }
};

TEST_F(ModelTest, NamespacePrefixesAndPublicNames) {
    Native_CodeGen gen;
    NamespaceSym net("Net", main);
    KindSym send("Send", SymProcedure, main, 0, "vf_");
    send.SetNamespace(&net);
    Code out(CodeTypeC);
    send.EmitCName(&gen, &out, 0);
    EXPECT_EQ(TextOf(out), "vf_vn_Net_Send");

    NamespaceSym outerNs("std", main);
    Symbol member("~vector", 2, main, SymExternalCName);
    member.SetNamespace(&outerNs);
    Code cpp(CodeTypeCpp);
    member.EmitCName(&gen, &cpp, 0);
    // The underscore that stands for the tilde goes in front of the whole qualified name, not in
    // front of the member.
    EXPECT_EQ(TextOf(cpp), "_std::vector");

    // The chain of a nested member ends at the member's own qualifier stop.
    NamespaceSym detail("detail", main);
    detail.SetNamespace(&outerNs);
    Symbol helper("helper", 2, main, SymExternalCName);
    helper.SetNamespace(&detail);
    struct Case {
        Symbol* stop;
        const char* cName;
    } stops[] = {
        {nullptr, "std::detail::helper"}, {&outerNs, "detail::helper"}, {&detail, "helper"}};
    for (const Case& c : stops) {
        // The stop itself is left out along with everything outside it. With std as the stop,
        // std::detail::helper shrinks to detail::helper.
        helper.SetQualifierStop(c.stop);
        Code text(CodeTypeCpp);
        helper.EmitCName(&gen, &text, 0);
        EXPECT_EQ(TextOf(text), c.cName);
    }

    KindSym run("Run", SymProcedure, main, 0, "vf_");
    run.SetOverloadOrdinal(2);
    Code pub(CodeTypeC);
    run.EmitPublicName(&gen, &pub, "P", 0, nullptr);
    // The 2 after P is the overload ordinal, and the 4 is the length of the module name main. In
    // the next case the 3 is the length of Net, and no ordinal follows the M because none was set.
    EXPECT_EQ(TextOf(pub), "VD_PUB_NAME(P2_04main_Run, vf_Run);\n");
    Code inClass(CodeTypeC);
    send.EmitPublicName(&gen, &inClass, "M", 0, &net);
    EXPECT_EQ(TextOf(inClass), "VD_PUB_NAME(M_vn_Net3Net_Send, vf_vn_Net_Send);\n");
}

// ---- Symbols ----

TEST_F(ModelTest, SymbolFieldsAndChecks) {
    Symbol s("name", 2, main, 0x5);
    s.SetFlagsMasked(0x10);
    EXPECT_EQ(s.Flags(), 0x15u);
    // The same call that added 0x10 to 0x5 now replaces the whole 0x15 with 0x2, so the result
    // depends on which bits are passed.
    s.SetFlagsMasked(0x2);
    EXPECT_EQ(s.Flags(), 0x2u);
    // A private declaration keeps the other declaration bits.
    s.SetFlags(0x800001);
    // Bit 0x1 gives way to 0x4, while 0x800000 survives.
    s.MarkPrivate();
    EXPECT_EQ(s.Flags(), 0x800004u);
    s.MarkUnused();
    EXPECT_EQ(s.UseCount(), 0u);
    s.MarkUsed();
    EXPECT_TRUE(s.IsReferenced());
    EXPECT_EQ(s.WarningBits(), main->WarningWord());

    const char* borrowed = "borrowed";
    // With false the constructor keeps the caller's pointer as it is, so the text must live at
    // least as long as the symbol.
    Symbol b(borrowed, false);
    EXPECT_EQ(b.Name(), borrowed);
    // A name set or copied is the stored text, shared with every other holder of it.
    char fresh[] = "fresh";
    b.SetName(fresh, true);
    // Overwriting the buffer shows that the symbol does not point into it.
    std::strcpy(fresh, "stale");
    EXPECT_STREQ(b.Name(), "fresh");
    EXPECT_EQ(b.Name(), StoreName("fresh"));
    Symbol copy(b);
    EXPECT_EQ(copy.Name(), b.Name());
    // Here false hands over an allocated string. The symbol ends up with the stored text, and the
    // copy made before still reads its old name.
    b.SetName(StrDupN("adopted"), false);
    EXPECT_EQ(b.Name(), StoreName("adopted"));
    EXPECT_STREQ(copy.Name(), "fresh");
    EXPECT_STREQ(Symbol("++x1", true).NameBody(), "x1");

    Symbol ok1("$init", 2, main, 0), ok2("@sys", 2, main, 0), good("Abc_1", 2, main, 0);
    Symbol bad("1abc", 2, main, 0);
    bad.SetLine(7);
    // A leading dollar or at sign is accepted, a leading digit is not.
    EXPECT_EQ(ok1.CheckIdentifier() + ok2.CheckIdentifier() + good.CheckIdentifier(), 0);
    EXPECT_EQ(bad.CheckIdentifier(), 1);
    EXPECT_EQ(Messages(),
              "/src/main.bas:7: Error: \"1abc\" is not a valid identifier in this "
              "context\n1 error.\n");

    Symbol external("ext", 2, main, SymExternalFile);
    // Messages about such a symbol name this file instead of the source of its module.
    external.SetExternalFile("/usr/include/x.h");
    external.SetLine(3);
    external.Error(MsgWarning, "%s", "declared here");
    EXPECT_EQ(Messages(), "/usr/include/x.h:3: Warning: declared here\n");
}

TEST_F(ModelTest, ListingLine) {
    Symbol s("speed", 3, main, 0);
    EXPECT_EQ(Capture([&](FILE* f) { s.WriteListing(f); }), "symbol Integer:main.speed");
}

// ---- Messages of the compiler ----

TEST_F(ModelTest, PerModuleCountsAndTotal) {
    compiler.Message(main, 3, MsgError, "bad %s", "thing");
    // The number before the bar becomes the number of the warning and is cut from the text.
    compiler.Message(main, 4, MsgWarning, "7|meh");
    // True counts errors only, false counts warnings too. Reading the messages empties the list,
    // which brings the count to 0 further down.
    EXPECT_EQ(compiler.MessageCount(true), 1);
    EXPECT_EQ(compiler.MessageCount(false), 2);
    EXPECT_EQ(Messages(),
              "/src/main.bas:3: Error: bad thing\n/src/main.bas:4: Warning(7): meh\n"
              "1 error.\n");
    EXPECT_EQ(compiler.MessageCount(false), 0);

    Module* second = compiler.NewModule("b", "/src/b.bas");
    compiler.Message(second, 1, MsgError, "two");
    // This is filed after the error of the second module but printed before it, since messages are
    // grouped by module in the order the modules were made. Those without a module come last,
    // before the total.
    compiler.Message(main, 9, MsgError, "one");
    compiler.Error(MsgNotice, "no place");
    uint32_t total = 0;
    std::string text = Capture([&](FILE* f) { total = compiler.PrintMessages(f, "%l|%f"); });
    EXPECT_EQ(text,
              "9|/src/main.bas Error: one\n1 error.\n1|/src/b.bas Error: two\n"
              "1 error.\nNotice: no place\nTotal errors: 2\n");
    EXPECT_EQ(total, 2u);
}

// Pseudo modules of option files print with the messages that have no module.
TEST_F(ModelTest, UnlistedModulesPrintWithoutGroup) {
    Module args(&compiler, "@args", "/etc/vandrel.cfg", 0);
    // Without a group there is no error count line after the message either.
    args.SetNotListed(true);
    compiler.Message(&args, 2, MsgError, "bad option");
    EXPECT_EQ(Messages(), "/etc/vandrel.cfg:2: Error: bad option\n");
}

}  // namespace

namespace {

// A symbol whose initialisation writes one line.
class InitSym : public Symbol {
public:
    InitSym(const char* name, Block* block) : Symbol(name, 2, block, 0) {}
    void EmitInit(CodeGen*, Code* out) override { out->Printf("    %s = 0;\n", Name()); }
};

// In C a module's init text becomes its initialisation function, which the module's own
// file holds and the generated main() calls.
TEST_F(ModelTest, InitialisationFunction) {
    Native_CodeGen gen;
    main->AddSymbol(new InitSym("speed", main), true);
    Code out(CodeTypeC);
    // The text goes to the module's own buffer and not to the one passed in, which stays empty.
    // The function name is also entered in the compiler's list.
    main->EmitInitializations(&gen, &out);
    EXPECT_EQ(out.Size(), 0u);
    EXPECT_EQ(TextOf(main->InitText()), "VD_INIT_FUNC(vd_init_main)\n{\n    speed = 0;\n}\n");
    OwnedStr name(main->InitFunctionName(false));
    EXPECT_STREQ(name.get(), "vd_init_main");
    EXPECT_EQ(compiler.ModuleInits().Count(), 1);
    EXPECT_STREQ(compiler.ModuleInits().GetAt(0), "vd_init_main");

    // A module with nothing to set up has no function; the main module always has one.
    Module* empty = compiler.NewModule("empty", "/src/empty.bas");
    empty->EmitInitializations(&gen, &out);
    EXPECT_EQ(empty->InitText().Size(), 0u);
    // Being the main module is enough to get a function, here with an empty body, and it is
    // written with another macro that also takes the heap settings.
    empty->SetMainModule(true);
    empty->EmitInitializations(&gen, &out);
    EXPECT_EQ(TextOf(empty->InitText()),
              "VD_INIT_MAIN(vd_init_empty, VD_HEAP_LIMIT, VD_HEAP_SIZE)\n{\n}\n");
    EXPECT_EQ(out.Size(), 0u);
}

// The output file appears under its name only when it is closed.
TEST_F(ModelTest, OutputFileIsRenamedIntoPlaceOnClose) {
    vdtest::ScratchDir scratch("vd_model");
    const char* dir = scratch.Path().c_str();
    std::string target = scratch / "main.c";
    FILE* f = main->OpenOutputFile(dir, ".c");
    ASSERT_NE(f, nullptr);
    // Opening again while the file is open returns the same stream, so callers need not remember
    // whether it was opened.
    EXPECT_EQ(main->OpenOutputFile(dir, ".c"), f);
    EXPECT_STREQ(main->OutputFileName(), "main.c");
    std::fputs("int x;\n", f);
    EXPECT_FALSE(IsPlainFile(target.c_str()));
    EXPECT_TRUE(main->CloseOutputFile());
    EXPECT_TRUE(IsPlainFile(target.c_str()));

    // A module that goes away with its file still open (a compile that failed half
    // way) leaves the earlier file as it was and no temporary file behind.
    auto* failed = new Module(&compiler, "main", "/src/main.bas", 7);
    FILE* partial = failed->OpenOutputFile(dir, ".c");
    ASSERT_NE(partial, nullptr);
    std::fputs("int y", partial);
    delete failed;
    FILE* kept = std::fopen(target.c_str(), "r");
    ASSERT_NE(kept, nullptr);
    char text[32] = "";
    EXPECT_NE(std::fgets(text, sizeof text, kept), nullptr);
    std::fclose(kept);
    EXPECT_STREQ(text, "int x;\n");
    // A count of 1 means that main.c was the only file left in the directory.
    EXPECT_EQ(RemoveFilesIn(dir, "*"), 1);
}

}  // namespace

namespace {

// A symbol that records what its notes and level passes ask of it.
class Recorder : public KindSym {
public:
    using KindSym::KindSym;
    // The call is only recorded and not passed to the base, unlike RaiseLevel below, which still
    // does its usual work.
    void AddSize(Symbol* member, uint32_t offset) override {
        sizedBy = member;
        sizedAt = offset;
    }
    bool RaiseLevel(int16_t value) override {
        raised = value;
        return Symbol::RaiseLevel(value);
    }
    Symbol* sizedBy = nullptr;
    uint32_t sizedAt = 0;
    // The start value of -1 means that no pass has reached the symbol, as the levels used in the
    // tests are positive.
    int16_t raised = -1;
};

TEST_F(ModelTest, NotesReachTheirDependentsOnce) {
    Recorder member("m", SymVariable, main), record("r", SymVariable, main);
    member.AttachNote(&record, 12);
    // Releasing calls AddSize on the dependent with this symbol and the noted offset, 12, and then
    // drops the notes, so a second release would find nothing to pass on.
    member.ReleaseNotes();
    EXPECT_EQ(record.sizedBy, &member);
    EXPECT_EQ(record.sizedAt, 12u);
    EXPECT_EQ(member.Notes(), nullptr);
}

// Finishing and level raising follow use, the kept mark and the module's options.
TEST_F(ModelTest, FinishAndLevelPasses) {
    SymTab* table = main->GetSymTab();
    auto* usedVar = new Recorder("usedVar", SymVariable, main);
    auto* idleVar = new Recorder("idleVar", SymVariable, main);
    auto* keptProc = new Recorder("keptProc", SymProcedure, main);
    auto* idleProc = new Recorder("idleProc", SymProcedure, main);
    auto* usedProc = new Recorder("usedProc", SymProcedure, main);
    for (Symbol* s : {(Symbol*)usedVar, (Symbol*)idleVar, (Symbol*)keptProc, (Symbol*)idleProc,
                      (Symbol*)usedProc})
        table->Add(s);
    usedVar->MarkUsed();
    usedProc->MarkUsed();
    keptProc->SetKept(true);
    table->FinishAll();
    EXPECT_TRUE(usedVar->IsFinished());
    EXPECT_FALSE(idleVar->IsFinished());
    EXPECT_TRUE(keptProc->IsFinished());
    EXPECT_FALSE(idleProc->IsFinished());
    // Levels go to procedures only, and only to those that are used or kept: the used variable
    // stays at -1 just like the idle procedure.
    table->PropagateLevels(2);
    EXPECT_EQ(usedProc->raised, 2);
    EXPECT_EQ(keptProc->raised, 2);
    EXPECT_EQ(idleProc->raised, -1);
    EXPECT_EQ(usedVar->raised, -1);

    // With these options the passes no longer skip what is unreferenced, so a second run finishes
    // the idle symbols and raises the idle procedure to 3.
    main->SetOptimizeBits(OptUnreferencedVars | OptUnreferencedCode, 1);
    table->FinishAll();
    table->PropagateLevels(3);
    EXPECT_TRUE(idleVar->IsFinished());
    EXPECT_TRUE(idleProc->IsFinished());
    EXPECT_EQ(idleProc->raised, 3);
}

// A statement that dumps its line.
class LineStmt : public Statement {
public:
    using Statement::Statement;
    void Dump(FILE* file, int32_t indent) override {
        // The star takes the field width from the indent and pads an empty string to it, so an
        // indent of 0 prints no spaces.
        std::fprintf(file, "%*sline %u", indent, "", line);
    }
};

TEST_F(ModelTest, Dumps) {
    main->AddSymbol(new KindSym("speed", SymVariable, main), true);
    main->AddSymbol(new KindSym("Go", SymProcedure, main), true);
    EXPECT_EQ(Capture([&](FILE* f) { main->Dump(f, 1); }),
              " Module main\n Private Symbols:\n symbol Byte:main.speed\n\n"
              " Private Procedures:\n symbol Byte:main.Go\n\n");

    Block block(main, nullptr, "P");
    EXPECT_EQ(Capture([&](FILE* f) { block.Dump(f, 2); }), "  <empty block>");
    auto* a = new LineStmt(&block);
    auto* b = new LineStmt(&block);
    block.AddStatement(a, 4);
    block.AddStatement(b, 5);
    // Reachability picks the mark in front of a statement: plus when it can be reached, minus when
    // it cannot.
    b->SetReachable(false);
    EXPECT_EQ(Capture([&](FILE* f) { block.Dump(f, 0); }), "+ line 4\n- line 5");
}

TEST_F(ModelTest, LabelReferenceCounts) {
    Block outer(main, nullptr, "P");
    auto* inner = new Block(&outer, nullptr, nullptr);
    outer.AddStatement(inner, 2);
    // A reference counted in a nested block is also seen by the block around it. The second
    // argument selects one of two separate counts, so the other one stays empty.
    inner->CountLabelRef(true, false);
    EXPECT_TRUE(outer.HasLabelRefs(false));
    EXPECT_FALSE(outer.HasLabelRefs(true));
    inner->CountLabelRef(false, false);
    // One release more than there were references must still read as none.
    inner->CountLabelRef(false, false);
    EXPECT_FALSE(outer.HasLabelRefs(false));
    inner->CountLabelRef(true, true);
    EXPECT_TRUE(inner->HasLabelRefs(true));
}

}  // namespace

namespace {

// A symbol whose C definition is its name on a line.
class DefSym : public KindSym {
public:
    using KindSym::KindSym;
    bool EmitCDefinition(int32_t, CodeGen*, Code* out, uint32_t) override {
        out->Printf("%s;\n", Name());
        return true;
    }
};

// Definitions come in sections: enumerations, procedures, constants, the rest.
TEST_F(ModelTest, CDefinitionSections) {
    Native_CodeGen gen;
    SymTab* table = main->GetSymTab();
    // The symbols are added out of section order on purpose, so the expected text proves the
    // sorting. The unused procedure is left out, while the variables, the constant and the
    // enumeration appear without being marked as used.
    table->Add(new DefSym("var1", SymVariable, main));
    auto* proc = new DefSym("proc1", SymProcedure, main);
    table->Add(proc);
    table->Add(new DefSym("idle", SymProcedure, main));
    table->Add(new DefSym("const1", SymConstant, main));
    table->Add(new DefSym("enum1", SymEnum, main));
    auto* hidden = new DefSym("hidden", SymVariable, main, SymPrivate);
    table->Add(hidden);
    auto* overload = new DefSym("proc1", SymProcedure, main);
    table->AddOverloadEntry(overload);
    proc->MarkUsed();
    overload->MarkUsed();
    Code all(CodeTypeC);
    table->EmitCDefinitions(&gen, &all, nullptr, 0, 0);
    EXPECT_EQ(TextOf(all), "enum1;\nproc1;\nproc1;\nconst1;\nvar1;\nhidden;\n\n");
    Code declarations(CodeTypeC);
    // With flag 2 the private variable drops out and the rest keeps its order.
    table->EmitCDefinitions(&gen, &declarations, nullptr, 2, 0);
    EXPECT_EQ(TextOf(declarations), "enum1;\nproc1;\nproc1;\nconst1;\nvar1;\n\n");
    Code none(CodeTypeC);
    // Neither this flag nor the other code generator lets a symbol through, and then even the
    // closing blank line is omitted.
    table->EmitCDefinitions(&gen, &none, nullptr, 0x400, 0);
    TQVM_CodeGen vm;
    table->EmitCDefinitions(&vm, &none, nullptr, 0, 0);
    EXPECT_EQ(none.Size(), 0u);
}

}  // namespace
