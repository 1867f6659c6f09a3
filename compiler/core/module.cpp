/*
 * Gathers the declarations of one source module and turns its initialisation code into output
 * text. The Declare methods build a symbol and pass it to Enter, which checks the name against the
 * module's opposite table and then lets AddSymbol file it in the table TableFor picks. That choice
 * depends on openNamespace, so EnterNamespace and LeaveNamespace must bracket the declarations of
 * a namespace. For C output, EmitInitOf and AddInitVariable collect material first,
 * EmitInitializations then builds the function, and WriteInitCode writes it last.
 */
#include "compiler/core/module.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "common/util/dtype.h"
#include "common/util/paths.h"
#include "common/util/strings.h"
#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/symtab.h"
#include "compiler/model/alias.h"
#include "compiler/model/constant.h"
#include "compiler/model/persistvar.h"
#include "compiler/model/progvar.h"
#include "compiler/model/strings.h"
#include "compiler/model/structure.h"
#include "compiler/model/usertype.h"
#include "compiler/model/variable.h"
#include "compiler/routines/calltargets.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/expression.h"
#include "compiler/tree/term.h"

namespace {

// Option bits of the module's first word that SetLanguage changes for BasicX.
const uint32_t BasicXCleared = OptAllocStr | OptBlockScopedLocals | OptUnreferencedVars;

}  // namespace

// A declaration that no source form makes (the front end refuses it first) is a fault of the
// compiler.
void UnsupportedDeclaration(const char* what) {
    // NewVariable counts on control not coming back from here: its branch for a persistent string
    // leaves the variable null, and the SetFlags call after the switch would dereference it.
    OwnedStr text(StrCat3("attempted to create an unsupported ", what, ""));
    ThrowInternal(text.get());
}

// Cuts at the last dot only and turns each character that is not a letter, digit or underscore
// into an underscore, so the result can be part of a C name. A file named main.v2.bas gives
// main_v2. A null or empty path gives null, and the caller frees the text.
char* ModuleNameFromPath(const char* path) {
    if (!path || !*path) return nullptr;
    const char* file = FileNameOf(path);
    const char* dot = std::strrchr(file, '.');
    char* text = StrDupN(file, dot ? static_cast<int>(dot - file) : -1);
    for (char* p = text; *p; p++)
        if (!std::isalnum(static_cast<unsigned char>(*p)) && *p != '_') *p = '_';
    return text;
}

int32_t ReportAtBlock(Block* block, uint32_t line, int32_t severity, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int32_t result = VReportAtBlock(block, line, severity, format, args);
    va_end(args);
    return result;
}

// A block without a module has nobody to report to, so the message is dropped and the result is 0.
int32_t VReportAtBlock(Block* block, uint32_t line, int32_t severity, const char* format,
                       va_list args) {
    Module* module = block ? block->GetModule() : nullptr;
    return module ? module->VMessage(line, severity, format, args) : 0;
}

Module::Module(Compiler* compiler, const char* name, const char* path, int32_t number)
    : Block(compiler, "module", name),
      compiler(compiler),
      number(number),
      path(path ? StrDupN(path) : nullptr),
      warningStack(0, 20),
      warningOnStack(0, 20),
      warningOffStack(0, 20) {
    // The private table is asked for at once here but not in the constructor below, so code that
    // walks symbols has to test it for null first.
    GetSymTab(true, SymTabModule);
}

Module::Module(Compiler* compiler, const char* name)
    : Block(compiler, "module", name ? name : "@sys"),
      compiler(compiler),
      number(0),
      path(StrDupN("")),
      warningStack(0, 20),
      warningOnStack(0, 20),
      warningOffStack(0, 20) {}

// The character buffers come from the string helpers and go back with free, while the tables and
// lists are objects and need delete. The compiler is only borrowed and stays alive.
Module::~Module() {
    std::free(path);
    delete externTable;
    std::free(outputFileName);
    delete callTargets;
    delete initVariables;
    std::free(cNamePrefix);
}

int32_t Module::CodeGenKind() const { return compiler ? compiler->CodeGenKind() : 5; }

Module* Module::GetSystemModule() const { return compiler ? compiler->GetSystemModule() : nullptr; }

int32_t Module::Check() { return CheckHiding() + ResolveCallTargets(callTargets, false); }

int32_t Module::CheckAfterParse() { return symbols ? symbols->CheckAfterParse() : 0; }

// The module's initialisation function: the symbols' initialisation code is collected
// in the init text, which becomes the body of the function in C output.
void Module::EmitInitializations(CodeGen* gen, Code* out) {
    // Outside C output each symbol writes straight to the caller's code, and neither initText nor
    // initVariables is touched.
    if (!WritesC(gen)) {
        if (symbols)
            for (Symbol* s = symbols->Head(); s; s = s->NextInTable()) s->EmitInit(gen, out);
        return;
    }
    // In C the module's init text becomes its initialisation function, which the
    // module's own file holds: the statements, then the static locals it sets up.
    Code statements(initText.codeType);
    // Text that EmitInitOf collected earlier is copied in front, so it runs before the
    // initialisation code of the symbols in the table.
    statements.AppendCode(&initText, 0);
    if (symbols)
        for (Symbol* s = symbols->Head(); s; s = s->NextInTable()) s->EmitInit(gen, &statements);
    Code statics(initText.codeType);
    for (int32_t i = 0; initVariables && i < initVariables->Count(); i++) {
        auto* variable = AsVariable(initVariables->At(i));
        if (!variable) continue;
        const bool owned = variable->GetBlock() && variable->GetBlock()->GetProcedure();
        // Only a static variable of a procedure with a type of at least a whole byte gets a
        // definition in statics. The others need statements in the function body, and those are
        // left out when nothing refers to the variable.
        if (!owned || variable->StorageClass() != StorageStatic || variable->IsSubByteType()) {
            if (variable->IsReferenced()) variable->EmitCInitCode(gen, &statements);
        } else if (variable->IsReferenced() || (OptionWord() & OptUnreferencedVars)) {
            variable->EmitStaticDefinition(0, gen, &statics, DefDefinition);
        }
    }
    Code heap(initText.codeType);
    // Only the main module's function carries these calls, which are kept apart from the
    // statements so that they can be placed first.
    if (mainModule && GetCompiler()) GetCompiler()->WriteInitCalls(&heap);
    // The old text may be dropped only now that statements holds a copy. From here initText is
    // rebuilt as the finished function, so a second run would wrap that function in another one.
    initText.Reset();
    // The static locals come first: the initialisation function may set them up.
    if (statics.Size()) {
        initText.AppendCode(&statics, 0);
        initText.Append("\n");
    }
    // The main module gets a function even when there is nothing to put in it; another module
    // without statements gets none.
    if (statements.Size() || heap.Size() || mainModule) {
        OwnedStr function(InitFunctionName(true));
        if (mainModule && TargetIsAvr())
            initText.Printf("VD_INIT_MAIN(%s, VD_HEAP_LIMIT, VD_HEAP_SIZE)\n", function.get());
        else
            initText.Printf("VD_INIT_FUNC(%s)\n", function.get());
        initText.Append("{\n");
        // The calls come before the module's own statements, so what they set up is ready when
        // those run.
        initText.AppendCode(&heap, 0);
        initText.AppendCode(&statements, 0);
        initText.Append("}\n");
        // An empty function of the main module is written but not registered with the compiler.
        if ((statements.Size() || heap.Size()) && GetCompiler())
            GetCompiler()->AddModuleInit(function.get());
    }
}

void Module::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*sModule %s\n", indent, "", Name());
    if (!symbols) return;
    std::fprintf(file, "%*sPrivate Symbols:\n", indent, "");
    symbols->ListVariables(file, indent);
    std::fprintf(file, "\n%*sPrivate Procedures:\n", indent, "");
    symbols->ListKind(file, SymProcedure, indent);
    std::fputc('\n', file);
}

// A second procedure of a name becomes an overload of the first when the module allows it.
bool Module::AddSymbol(Symbol* symbol, bool makePrivate) {
    if (!symbol) return false;
    if (makePrivate) symbol->MarkPrivate();
    SymTab* table = TableFor(makePrivate);
    // The lookup is made in the table the symbol would go to, so only a procedure of the same
    // scope and visibility is found here. A clash between private and public names is the business
    // of CheckDuplicate.
    Symbol* present = table ? table->Lookup(symbol->Name(), 0) : nullptr;
    if (OverloadingAllowed() && present && present->Kind() == SymProcedure &&
        symbol->Kind() == SymProcedure) {
        // The overload joins the table that holds the first procedure and takes over its
        // visibility, replacing the private mark set above if the two differ. All overloads filed
        // here therefore share one table and one visibility.
        SymTab* holder = present->Table() ? present->Table() : table;
        holder->AddOverloadEntry(symbol);
        symbol->SetTable(holder);
        symbol->SetVisibility(present->Visibility());
        return true;
    }
    return table && table->AddOrThrow(symbol);
}

// The block's own lookup comes first, so the extern table is asked only for a name that nothing
// else in scope answers.
Symbol* Module::LookupInScope(const ScopeName& name, ExprList* args, uint32_t flags) {
    if (Symbol* found = Block::LookupInScope(name, args, flags)) return found;
    return externTable ? externTable->LookupQualified(name, 0) : nullptr;
}

// The class of a new variable follows its type and its declaration flags; a
// program-memory item takes its attribute bits from the flags.
Symbol* Module::NewVariable(const char* text, int32_t dataType, void* dimensions, uint32_t flags) {
    auto* dims = static_cast<const DimRecord*>(dimensions);
    // A dimension record with a count of 0 is treated like no record at all where hasDims is
    // tested.
    const bool hasDims = dims && dims->count > 0;
    const bool persistent = flags & DeclPersistent, progMem = flags & DeclProgMem;
    const bool allocated = OptionWord() & OptAllocStr;
    Variable* variable = nullptr;
    switch (dataType) {
    case DtypeStr:
        if (hasDims) {
            if (!allocated) UnsupportedDeclaration("array of strings");
            variable = new AllocStr(text, dims, this);
        } else if (persistent) {
            UnsupportedDeclaration("string type");
        } else if (progMem) {
            variable = new ProgVar(text, DtypeStr, flags, this);
        } else if (allocated || (flags & DeclAllocStr)) {
            // A plain string without flags becomes an AllocStr when OptAllocStr is set and a
            // BoundedStr otherwise; DeclAllocStr asks for an AllocStr for this one variable
            // whatever the option says.
            variable = new AllocStr(text, this);
        } else {
            variable = new BoundedStr(text, this);
        }
        break;
    case DtypeBit:
    case DtypeNibble:
        variable = new BitVariable(text, hasDims ? dims : nullptr, dataType, this);
        // Bit and nibble variables give up storage of their own unless the declaration asks for
        // it.
        if (!(flags & DeclOwnStorage)) variable->SetOwnStorage(false);
        break;
    case DtypeStrFixed: variable = new FixedStr(text, hasDims ? dims : nullptr, this); break;
    case DtypeStrBounded:
        if (persistent)
            variable = new PersistVar(text, DtypeStrBounded, dims, this);
        else if (progMem)
            variable = new ProgVar(text, DtypeStr, flags, dims, this);
        else
            variable = new BoundedStr(text, hasDims ? dims : nullptr, this);
        break;
    default:
        // The order decides when several flags are set: persistent wins over program memory, and
        // both win over a reference.
        if (persistent)
            variable = new PersistVar(text, dataType, dims, this);
        else if (progMem)
            variable = new ProgVar(text, dataType, flags, dims, this);
        else if (flags & DeclReference)
            variable = new ReferenceVar(text, dims, dataType, this);
        else
            variable = new Variable(text, dims, dataType, this);
        break;
    }
    // Set in one place for every class, because most of the constructors above are not given the
    // flags.
    variable->SetFlags(flags);
    return variable;
}

// The host is a term naming a variable with constant indexes.
Symbol* Module::NewAliasObject(const char* text, void* dimensions, int32_t dataType,
                               Expression* host) {
    // A null host is accepted and makes an alias without a term; only a host of another expression
    // kind is refused.
    auto* term = host && host->Kind() == ExprKindTerm ? static_cast<ExprTerm*>(host) : nullptr;
    if (host && !term) {
        // The host belongs to this method already, so it must be deleted before the call that
        // throws.
        delete host;
        UnsupportedDeclaration("alias target");
    }
    auto* dims = static_cast<const DimRecord*>(dimensions);
    if (dims) return new Alias(text, dims, dataType, term, this);
    return new Alias(text, dataType, term, this);
}

// DtypeStr gives an AllocStr here whatever the options say, unlike NewVariable, which looks at
// OptAllocStr. The other types go through NewVariable without dimensions or flags.
Symbol* Module::NewStringVar(const char* text, int32_t dataType) {
    if (dataType == DtypeStr) return new AllocStr(text, this);
    return NewVariable(text, dataType, nullptr, 0);
}

// Enters a new symbol after the duplicate check; a refused entry deletes it.
Symbol* Module::Enter(Symbol* symbol, int32_t kind, bool makePrivate) {
    // CheckDuplicate looks in the table of the opposite visibility and AddSymbol in the symbol's
    // own, so both are needed. On either kind of refusal the symbol is gone, and a caller must use
    // only the returned pointer from here on.
    try {
        CheckDuplicate(symbol->Name(), kind, makePrivate);
        if (AddSymbol(symbol, makePrivate)) return symbol;
    } catch (SymException) {
        delete symbol;
        throw;
    }
    delete symbol;
    return nullptr;
}

// A procedure without a name is turned away before Enter takes it over, so it still belongs to the
// caller; a named one does not, even when null comes back.
Symbol* Module::DeclareProcedure(Symbol* procedure, bool makePrivate) {
    if (!procedure || !*procedure->Name()) return nullptr;
    return Enter(procedure, SymProcedure, makePrivate);
}

Symbol* Module::DeclareClass(Symbol* cls, bool makePrivate) {
    if (!cls || !*cls->Name()) return nullptr;
    return Enter(cls, SymClass, makePrivate);
}

Symbol* Module::DeclareVariable(const char* text, int32_t dataType, void* dimensions,
                                uint32_t flags) {
    if (!text || !*text) return nullptr;
    bool makePrivate = (flags & SymPrivate) != 0;
    // The check runs before the variable is built, so a clash found here leaves nothing to delete.
    // When the thrown value is 0 the name still gets a placeholder, and the exception goes on to
    // the caller in both cases.
    try {
        CheckDuplicate(text, SymVariable, makePrivate);
    } catch (SymException e) {
        if (e == 0) DeclarePlaceholder(text);
        throw;
    }
    auto* variable = static_cast<Variable*>(NewVariable(text, dataType, dimensions, flags));
    // Storage class and volatility are set before the symbol is entered, so neither the table nor
    // the compiler's data list receives a half-described variable.
    variable->SetStorageClass(StorageStatic);
    variable->SetVolatile((flags & DeclVolatile) != 0);
    Symbol* entered = Enter(variable, SymVariable, makePrivate);
    FileVariable(entered);
    return entered;
}

void Module::FileVariable(Symbol* variable) {
    if (compiler) compiler->AddDataItem(variable);
}

Symbol* Module::DeclareAlias(const char* text, void* dimensions, int32_t dataType, Expression* host,
                             bool makePrivate) {
    // The host is taken over on every path, so it is deleted even when there is no name to
    // declare.
    if (!text || !*text) {
        delete host;
        return nullptr;
    }
    // The alias owns the host from here on; Enter's duplicate check deletes both.
    return Enter(NewAliasObject(text, dimensions, dataType, host), SymAlias, makePrivate);
}

// The constant owns the value from here on, also when the declaration is refused.
Symbol* Module::DeclareConstant(const char* text, int32_t dataType, Expression* value,
                                bool makePrivate) {
    if (!text || !*text) {
        delete value;
        return nullptr;
    }
    return Enter(new Constant(text, dataType, value, this), SymConstant, makePrivate);
}

// Namespaces reopen: a second declaration of the name answers the first.
Namespace* Module::DeclareNamespace(const char* text, uint32_t flags) {
    if (!text || !*text) return nullptr;
    const bool makePrivate = (flags & SymPrivate) != 0;
    // This comes before the search for an earlier namespace, so a name that clashes with the
    // opposite visibility throws instead of reopening anything.
    CheckDuplicate(text, SymNamespace, makePrivate);
    // A reopened namespace keeps the flags of its first declaration. If the name belongs to a
    // symbol of another kind, the search gives null and Enter has to deal with the clash.
    if (Namespace* present = FindNamespace(text, makePrivate, nullptr)) return present;
    auto* ns = new Namespace(text, this, flags, DtypeNull);
    ns->SetParent(openNamespace);
    return static_cast<Namespace*>(Enter(ns, SymNamespace, makePrivate));
}

Symbol* Module::DeclareEnum(const char* text, bool makePrivate) {
    if (!text || !*text) return nullptr;
    // Checked here as well as in Enter, so a clash throws before anything has been allocated.
    CheckDuplicate(text, SymEnum, makePrivate);
    return Enter(new Enum(text, this), SymEnum, makePrivate);
}

Symbol* Module::DeclareStruct(const char* text, bool makePrivate) {
    if (!text || !*text) return nullptr;
    CheckDuplicate(text, SymStruct, makePrivate);
    return Enter(new Struct(text, this, DtypeStructType), SymStruct, makePrivate);
}

Symbol* Module::DeclareUnion(const char* text, bool makePrivate) {
    if (!text || !*text) return nullptr;
    // A union is checked and entered under SymStruct, the kind that structures use, so the two
    // share one set of names.
    CheckDuplicate(text, SymStruct, makePrivate);
    return Enter(new Union(text, this), SymStruct, makePrivate);
}

// Entering A and then B makes A the parent of B, and the parent links serve as the stack that
// LeaveNamespace walks back. A namespace that is already open must not be entered again, as its
// parent chain would become a loop.
void Module::EnterNamespace(Namespace* ns) {
    if (!ns) return;
    ns->SetParent(openNamespace);
    openNamespace = ns;
}

Namespace* Module::LeaveNamespace() {
    // At module level there is nothing to leave, so a surplus call does no harm and returns null.
    if (openNamespace) openNamespace = openNamespace->Parent();
    return openNamespace;
}

Block* Module::CurrentScope() const {
    if (openNamespace) return openNamespace->GetNamespaceBlock();
    // The cast is needed because the method is const while callers receive a block they may
    // change.
    return const_cast<Module*>(this);
}

// When the name is taken by something other than a namespace, the result is null and that symbol
// is handed back through other. A null in both places means that the name is free in this table.
Namespace* Module::FindNamespace(const char* text, bool makePrivate, Symbol** other) {
    if (other) *other = nullptr;
    SymTab* table = TableFor(makePrivate);
    Symbol* found = table ? table->Lookup(text, 0) : nullptr;
    if (found && found->Kind() == SymNamespace) return static_cast<Namespace*>(found);
    if (other) *other = found;
    return nullptr;
}

int32_t Module::FileSymbols() {
    if (compiler) compiler->StoragePass(symbols, compiler->GetCodeGen());
    return 0;
}

// The text must not be the module's own path, because that is freed before the new text is copied.
void Module::SetPath(const char* text) {
    std::free(path);
    path = text ? StrDupN(text) : nullptr;
}

// Built on first use and then kept, so a later SetPath does not change it. The path must be set
// before the first call; a file named io.bas gives io_ as the prefix.
const char* Module::CNamePrefix() {
    if (!cNamePrefix) {
        OwnedStr base(ModuleNameFromPath(path));
        cNamePrefix = StrCat3(base.get(), "_", "");
    }
    return cNamePrefix;
}

// A file named io.bas gives vd_init_io, which the caller frees. Without force, null tells that
// there is no init text; EmitInitializations passes true because it has just emptied that text.
char* Module::InitFunctionName(bool force) const {
    if (!force && initText.length == 0) return nullptr;
    OwnedStr base(ModuleNameFromPath(path));
    return StrCat3("vd_init_", base.get(), "");
}

// Only the default word changes, so bits that SetOptimizeBits forced on or off stay forced.
// LangPBasic wipes the word, while the other two modes change single bits and leave the rest as
// they find it.
void Module::SetLanguage(int32_t mode) {
    language = mode;
    if (mode == LangVandrel) {
        optionDefault |= OptAllocStr;
    } else if (mode == LangBasicX) {
        optionDefault &= ~BasicXCleared;
        optionDefault |= OptStrict;
    } else if (mode == LangPBasic) {
        optionDefault = 0;
    }
}

// Mode 0 forces the bits on, mode 1 forces them off, and any other value releases them from both
// words. Setting a bit in one word clears it in the other, so the two never claim the same bit.
// With on 1 and off 2, bits 3 in mode 1 leave on 0 and off 3.
void ForceBits(uint32_t& on, uint32_t& off, uint32_t bits, int32_t mode) {
    if (mode == 0) {
        on |= bits;
        off &= ~bits;
    } else if (mode == 1) {
        off |= bits;
        on &= ~bits;
    } else {
        on &= ~bits;
        off &= ~bits;
    }
}

void Module::SetOptimizeBits(uint32_t bits, int32_t mode) {
    ForceBits(optionOn, optionOff, bits, mode);
}

void Module::SetWarningBits(uint32_t bits, int32_t mode) {
    ForceBits(warningOn, warningOff, bits, mode);
}

// The stacks hold signed values, and the casts keep every bit: 0xFFFFFFFF is stored as -1 and
// comes back unchanged. All three parts are pushed together so that the stacks keep the same
// depth.
void Module::PushWarningBits() {
    warningStack.Push(static_cast<int32_t>(warningDefault));
    warningOnStack.Push(static_cast<int32_t>(warningOn));
    warningOffStack.Push(static_cast<int32_t>(warningOff));
}

// Each part is restored only when its stack holds a saved value.
void Module::PopWarningBits() {
    auto pop = [](ValList& stack, uint32_t& part) {
        if (stack.Count() == 0) return;
        part = static_cast<uint32_t>(stack.Top());
        // Reading the top does not take it off, so the entry is removed separately.
        stack.RemoveAt(stack.Count() - 1);
    };
    pop(warningStack, warningDefault);
    pop(warningOnStack, warningOn);
    pop(warningOffStack, warningOff);
}

int32_t Module::StringSize() const {
    // With allocated strings the variable takes the size of a target address, and the configured
    // string size plays no part.
    if (OptionWord() & OptAllocStr) return static_cast<int32_t>(DataTypeSize(TargetAddrType));
    return stringSize;
}

void Module::RequireVersion(const char* text) {
    if (compiler) compiler->RequireMinVersion(text);
}

void Module::RequireVersionNumbers(uint32_t major, uint32_t minor, uint32_t build) {
    if (compiler) compiler->RaiseMinVersion(major, minor, build);
}

int32_t Module::VMessage(uint32_t line, int32_t severity, const char* format, va_list args) {
    return compiler ? compiler->VMessage(this, line, severity, format, args) : 0;
}

void Module::SetExternTable(SymTab* table) {
    // Setting the same table again must change nothing, since the delete below would otherwise
    // destroy the table being installed. The module owns the table it is given.
    if (table == externTable) return;
    delete externTable;
    externTable = table;
}

// Private names go to the module's table or a mirror in it, public ones to the open namespace or
// else the global table. The result is null without a compiler or when no mirror can be made, so
// callers test it.
SymTab* Module::TableFor(bool makePrivate) {
    if (makePrivate) return PrivateTableFor(openNamespace);
    if (openNamespace) return openNamespace->MemberSymTab();
    return compiler ? compiler->GlobalTable() : nullptr;
}

// Private declarations inside a namespace go to a private mirror of the open namespace
// chain, whose namespaces are made in the module's private table as they are needed.
SymTab* Module::PrivateTableFor(Namespace* ns) {
    if (!ns) return GetSymTab(true, SymTabModule);
    // The outer levels are settled first. For B inside A, the recursion reaches the module's
    // private table, finds or makes a mirror of A there, and then looks for B among that mirror's
    // members.
    SymTab* outer = PrivateTableFor(ns->Parent());
    if (!outer) return nullptr;
    Symbol* found = outer->Lookup(ns->Name(), 0);
    if (found && found->Kind() == SymNamespace)
        return static_cast<Namespace*>(found)->MemberSymTab();
    // The name is held by a symbol that is no namespace, so no mirror can stand here and the
    // caller gets no table.
    if (found) return nullptr;
    // The mirror is declared in the module itself, as a private namespace would be.
    Namespace* open = openNamespace;
    // The constructor is given this module, so the open namespace is put aside while it runs and
    // restored once the mirror exists.
    openNamespace = nullptr;
    auto* mirror = new Namespace(ns->Name(), this, SymPrivate, DtypeNull);
    mirror->SetLine(ns->Line());
    openNamespace = open;
    // In a nested level the outer table belongs to the parent's mirror, so the mirrors are linked
    // to each other and not to the public namespaces. At the outermost level the parent is null.
    Symbol* parentMirror = outer->OwnerSymbol();
    mirror->SetParent(parentMirror && parentMirror->Kind() == SymNamespace
                          ? static_cast<Namespace*>(parentMirror)
                          : nullptr);
    if (!outer->Add(mirror)) {
        delete mirror;
        return nullptr;
    }
    return mirror->MemberSymTab();
}

// A public name may not repeat a private one of the same module, nor a private name a
// public one; procedures may share a name when the module allows overloading.
void Module::CheckDuplicate(const char* text, int32_t kind, bool makePrivate) {
    // Inside a namespace this check is skipped, and only the table that takes the symbol can
    // refuse it.
    if (openNamespace) return;
    // Only the opposite table is searched: the public one for a private name, the private one for
    // a public name.
    SymTab* other = makePrivate ? (compiler ? compiler->GlobalTable() : nullptr) : symbols;
    Symbol* found = other ? other->LookupQualified(text, 3) : nullptr;
    // The global table is shared by the modules, so a name found there counts as a duplicate only
    // if this module declared it. Hiding another module's name is left to WarnHiding.
    if (!found || found->GetModule() != this) return;
    if (OverloadingAllowed() && kind == SymProcedure && found->Kind() == SymProcedure) return;
    // The thrown value is the category of the symbol already there, and DeclareVariable tests it
    // for 0.
    throw static_cast<SymException>(found->Category());
}

// Warns when a symbol hides a name of an enclosing scope or another module.
int32_t Module::WarnHiding(Symbol* symbol, Block* outer) {
    if (!symbol || !outer) return 0;
    // The search starts in the enclosing block, so the symbol is not compared with names of its
    // own scope.
    Symbol* found = outer->FindSymbol(symbol->Name(), nullptr, 0, language);
    if (!found || found->DataType() == DtypeUndefined) return 0;
    if (OverloadingAllowed() && symbol->Kind() == SymProcedure && found->Kind() == SymProcedure)
        return 0;
    // With objects enabled, a symbol that belongs to a class is compared only with members of that
    // same class; a field named like a global variable gives no warning.
    if ((OptionWord() & OptObjects) && symbol->GetClass() &&
        found->GetClass() != symbol->GetClass())
        return 0;
    if (symbol->Kind() == SymReturnValue) return 0;
    // No PBasic name reaches a routine of another module: hiding one changes nothing.
    if (language == LangPBasic && found->Kind() == SymProcedure && found->GetModule() != this)
        return 0;
    const char* noun = symbol->Kind() == SymParameter ? "parameter"
                       : symbol->Replacement()        ? "definition of Alias"
                                                      : "definition of";
    // The number leads the message, with a bar between it and the text. A warning bit of 0x10 has
    // four zero bits below it and would give 5.
    const uint32_t number = WarningNumber(WarnHiddenData);
    const char* name = symbol->Name();
    if (found->IsSystemDefined()) {
        Block* owner = found->TableOwner();
        const char* ownerName = owner && owner->Name() ? owner->Name() : "";
        const char* ownerKind = owner && owner->KindName() ? owner->KindName() : "";
        if (found->Visibility() == VisPublic)
            symbol->Error(MsgWarning, "%u|%s \"%s\" hides system %s globally", number, noun, name,
                          found->KindName());
        else if (found->Visibility() == VisModule)
            symbol->Error(MsgWarning, "%u|%s \"%s\" hides system %s in module \"%s\"", number, noun,
                          name, found->KindName(), ownerName);
        else
            symbol->Error(MsgWarning, "%u|%s \"%s\" hides system %s in this %s", number, noun, name,
                          found->KindName(), ownerKind);
    } else if (found->GetModule() == this) {
        // The first wording fits when the search began at the module itself. From an inner block,
        // the table that holds the found symbol decides between an outer level and the module
        // level.
        if (outer == this)
            symbol->Error(MsgWarning, "%u|%s \"%s\" hides module-level %s", number, noun, name,
                          found->KindName());
        else
            symbol->Error(MsgWarning, "%u|%s \"%s\" hides %s at %s level", number, noun, name,
                          found->KindName(),
                          found->Table() && found->Table()->Type() == SymTabLocal ? "an outer"
                                                                                  : "the module");
    } else {
        Module* other = found->GetModule();
        symbol->Error(MsgWarning, "%u|%s \"%s\" hides public %s in module \"%s\"", number, noun,
                      name, found->KindName(), other && other->Name() ? other->Name() : "");
    }
    // Each hidden name counts as 1, so a caller can add the results up.
    return 1;
}

int32_t Module::TaskCount() const { return compiler ? compiler->TaskCount() : 0; }

void Module::RecordTaskStart(Statement* taskStart, Procedure* task) {
    if (compiler) compiler->AddTask(taskStart, task);
}

// Lists the matching candidates if there are any, otherwise the ones that do not match. The result
// is 1 when an error was reported and 0 when there was nothing to report.
int32_t Module::ReportAmbiguous(AmbiguousRef* ref, const char* kindNoun, const char* name,
                                uint32_t line, Symbol** single) {
    if (!ref) return 0;
    SymList* matching = ref->Matching();
    SymList* nonMatching = ref->NonMatching();
    SymList* listed = matching && matching->Count() ? matching : nonMatching;
    if (!listed || listed->Count() == 0) return 0;
    // A lone procedure that does not match is no error here: it is handed back through single, and
    // the caller decides what to do with it.
    if (listed == nonMatching && listed->Count() == 1 && listed->At(0)->Kind() == SymProcedure) {
        if (single) *single = listed->At(0);
        return 0;
    }
    const bool ambiguous = listed == matching;
    char* message =
        StrCat3(ambiguous ? "ambiguous reference to " : "the invocation of ", kindNoun, " \"");
    // Appending may move the text, so the returned pointer has to replace the old one each time.
    message = StrAppendN(message, name);
    message = StrAppendN(message, ambiguous ? "\", candidates include:"
                                            : "\" does not match any available candidates:");
    for (int32_t i = 0; i < listed->Count(); i++) {
        Symbol* candidate = listed->At(i);
        Block* owner = candidate->GetBlock();
        char location[64];
        // The fixed text takes 10 characters and a 64-bit line number at most 20, so the buffer is
        // large enough.
        std::snprintf(location, sizeof location,
                      "\", line %lu: ", static_cast<unsigned long>(candidate->Line()));
        message = StrAppendN(message, "\n  module \"");
        message = StrAppendN(message, owner && owner->Name() ? owner->Name() : "");
        message = StrAppendN(message, location);
        OwnedStr qualified(candidate->QualifiedName(StrDupN("")));
        message = StrAppendN(message, qualified.get());
    }
    // The text goes in as an argument and not as the format, so a percent sign in it is printed as
    // it stands.
    ReportAtBlock(this, line, MsgError, "%s", message);
    std::free(message);
    return 1;
}

bool Module::IsAddressSuffix(const char* text, char kind, int32_t languageMode) {
    // Only these two language modes know the suffixes; in the others the text is never taken for
    // one. The kind character must agree with the suffix, so .DataAddress after an ampersand is
    // refused.
    if (languageMode != LangVandrel && languageMode != LangBasicX) return false;
    if (!text || text[0] != '.') return false;
    if (kind == '%') return CompareNoCase(text, ".DataAddress") == 0;
    if (kind == '&') return CompareNoCase(text, ".CodeAddress") == 0;
    return false;
}

// 38 and 37 are the character codes of the ampersand and the percent sign, which IsAddressSuffix
// pairs with the same two suffixes. Letter case does not matter, and 0 means the text is no
// address suffix.
int32_t Module::AddressSuffixKind(const char* text) {
    if (!text) return 0;
    if (CompareNoCase(text, ".CodeAddress") == 0) return 38;
    if (CompareNoCase(text, ".DataAddress") == 0) return 37;
    if (std::strcmp(text, ".@") == 0) return 40;
    return 0;
}

// The output file is written under a temporary name beside its place and renamed
// there when it is closed, so an interrupted build never leaves half a file; a module
// deleted before its output was complete leaves the old file as it was.
FILE* Module::OpenOutputFile(const char* directory, const char* extension) {
    // An open file is returned as it is, and the directory and extension of this call are ignored.
    if (outputFile.IsOpen()) return outputFile.Stream();
    OwnedStr base(ModuleNameFromPath(path ? path : Name()));
    char* file = StrCat3(base.get(), extension ? extension : "", "");
    // The directory is used for opening only. With directory out, extension .c and the source
    // blink.bas, the file opened is blink.c in out, while outputFileName keeps just blink.c.
    OwnedStr full(directory && *directory ? JoinPath(directory, file, nullptr) : StrDupN(file));
    if (!outputFile.Open(full.get())) {
        std::free(file);
        return nullptr;
    }
    // The old name is replaced only after a successful open, so a failure leaves it unchanged. The
    // module then owns the new text.
    std::free(outputFileName);
    outputFileName = file;
    return outputFile.Stream();
}

FILE* Module::GetOutputFile(bool open) {
    // A file opened this way has neither directory nor extension, so a caller that needs them must
    // call OpenOutputFile first.
    if (!outputFile.IsOpen() && open) return OpenOutputFile(nullptr, nullptr);
    return outputFile.Stream();
}

// The stored name is dropped whether or not the commit succeeds; the result tells whether the new
// file took its place.
bool Module::CloseOutputFile() {
    std::free(outputFileName);
    outputFileName = nullptr;
    return outputFile.Commit();
}

// For C output this must follow EmitInitializations, since until then the text holds loose
// statements and not a function. False means that nothing was written.
bool Module::WriteInitCode(FILE* file) const {
    if (initText.length == 0 || !file) return false;
    initText.Write(file, 0, initText.length);
    return true;
}

bool Module::WriteInlineCode(FILE* file) const {
    if (inlineText.length == 0 || !file) return false;
    inlineText.Write(file, 0, inlineText.length);
    return true;
}

void Module::AddInlineCode(int32_t kind, const char* sourcePath, uint32_t offset, uint32_t length) {
    inlineText.WriteInlineAsm(kind, sourcePath, offset, length);
}

void Module::EmitInitOf(CodeGen* gen, Symbol* symbol) {
    // Collected only for C output, where EmitInitializations later moves the text to the front of
    // the statements. For other generators the call does nothing.
    if (symbol && WritesC(gen)) symbol->EmitInit(gen, &initText);
}

void Module::AddInitVariable(Symbol* variable) {
    if (!variable) return;
    // Made on first use, which is why EmitInitializations tests the list for null.
    if (!initVariables) initVariables = new SymList(false);
    initVariables->Add(variable, false);
}

void Module::AddCallTargets(CallTargets* list) {
    if (!list) return;
    if (!callTargets) callTargets = new SymList(true);
    // The lists gathered here are what Check later resolves.
    FileCallTargets(callTargets, list);
}

CallTargets* Module::FindCallTargets(const Symbol* procedure) const {
    // The module's own targets for a procedure take precedence over the compiler's global ones.
    if (CallTargets* list = FindCallTargetsOf(callTargets, procedure)) return list;
    return compiler ? compiler->FindGlobalCallTargets(procedure) : nullptr;
}
