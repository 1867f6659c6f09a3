/*
 * Implements the base symbol: its name and flags, its links to block, table, class and namespace,
 * its C name, its messages and the references waiting for its address. Most questions about
 * compiler, module, language or target pass through the block, and a symbol without one answers
 * with a fixed default. Seldom-used links and texts sit in a separate record that is made on the
 * first write that needs it. Many operations here are plain defaults that do nothing or return
 * zero, false or null. Resolve, Check and Finish each set a flag of their own, and Check resolves
 * first if that has not happened.
 */
#include "compiler/core/symbol.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/core/block.h"
#include "compiler/core/code.h"
#include "compiler/core/compiler.h"
#include "compiler/core/module.h"
#include "compiler/core/namestore.h"
#include "compiler/core/symtab.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/codegen.h"

namespace {

// Writes "ns::" for each namespace from the outermost down to `inner`, leaving out
// `stop` and everything outside it.
void EmitNamespacesUpTo(const Symbol* inner, const Symbol* stop, Code* out) {
    // The recursion comes before the print, which puts the outer names first. For c inside b
    // inside a, with a as the stop, the output is "b::c::".
    if (!inner || inner == stop) return;
    EmitNamespacesUpTo(inner->GetNamespace(), stop, out);
    out->Printf("%s::", inner->Name());
}

char* CopyOrNull(const char* text) { return text ? StrDupN(text) : nullptr; }

// Replaces an owned text by a copy of a non-empty one, or clears it.
void ReplaceText(char*& field, const char* text) {
    // The old text is freed before the new one is read, so text must not point into the field
    // being replaced.
    std::free(field);
    field = text && *text ? StrDupN(text) : nullptr;
}

// Compiler-made names begin with one of these and are never checked as identifiers.
bool IsCompilerMadeName(const char* name) { return std::strchr("!@$#*~", name[0]) != nullptr; }

}  // namespace

// The name key is computed from the stored text, where a null name has already become an empty
// one. The warning word is a snapshot of the block's warnings at this moment.
Symbol::Symbol(const char* name, int32_t dataType, Block* block, uint32_t flags)
    : name(StoreName(name)),
      block(block),
      flags(flags),
      dataType(dataType),
      warningWord(block ? block->WarningFlags() : 0),
      nameKey(FoldedHash(this->name)) {}

Symbol::Symbol(const char* name, int32_t dataType, uint32_t flags)
    : Symbol(name, dataType, nullptr, flags) {}

// Without copy the pointer is kept as it stands and is not freed by the destructor, so the text
// must outlive the symbol.
Symbol::Symbol(const char* name, bool copy)
    : name(copy ? StoreName(name) : name), nameKey(FoldedHash(this->name)) {}

Symbol::Symbol() : name(StoreName("")), nameKey(FoldedHash("")) {}

// The texts in the rare record are duplicated because each symbol's destructor frees its own,
// while the links and the external file are shared. The chain of notes is not taken over, since
// each symbol deletes its own chain.
Symbol::Symbol(const Symbol& other)
    : name(StoreName(other.name)),
      block(other.block),
      table(other.table),
      rare(other.rare
               ? new RareFields{other.rare->nameSpace, other.rare->cls, other.rare->owner,
                                other.rare->qualifierStop, nullptr,
                                CopyOrNull(other.rare->sortName), CopyOrNull(other.rare->cPrefix),
                                CopyOrNull(other.rare->explicitCName),
                                CopyOrNull(other.rare->linkName), other.rare->externalFile}
               : nullptr),
      flags(other.flags),
      dataType(other.dataType),
      line(other.line),
      useCount(other.useCount),
      value(other.value),
      warningWord(other.warningWord),
      overloadOrdinal(other.overloadOrdinal),
      nameKey(other.nameKey),
      level(other.level),
      category(other.category),
      visibility(other.visibility),
      checkDone(other.checkDone),
      resolved(other.resolved),
      finished(other.finished),
      identifierCheck(other.identifierCheck),
      stateFlag(other.stateFlag),
      loopFlag(other.loopFlag),
      kept(other.kept),
      undefineAtBlockEnd(other.undefineAtBlockEnd),
      skipInOrdinalLookup(other.skipInOrdinalLookup) {}

// The name is not freed here: a stored name belongs to the name store and may be shared by many
// symbols.
Symbol::~Symbol() {
    CodeRef::DeleteChain(notes);
    if (!rare) return;
    std::free(rare->cPrefix);
    std::free(rare->explicitCName);
    std::free(rare->linkName);
    std::free(rare->sortName);
    delete rare;
}

// After this call the record exists, which is why the setters below can go on with rare->
// directly.
Symbol::RareFields& Symbol::Rare() {
    if (!rare) rare = new RareFields;
    return *rare;
}

int32_t Symbol::Kind() const { return SymOther; }
Variable* Symbol::VariableSelf() { return nullptr; }
const char* Symbol::KindName() const { return "symbol"; }
bool Symbol::IsSystemDefined() const { return false; }
int32_t Symbol::StringKind() const { return 0; }
const char* Symbol::DataTypeName() const { return ::DataTypeName(dataType); }
bool Symbol::IsAggregate() const { return false; }
void Symbol::SetFlags(uint32_t value) { flags = value; }

// Replaces the whole flag word, except that a value without access bits leaves the present access
// bits in force.
void Symbol::SetFlagsMasked(uint32_t value) {
    flags = (value & SymAccessMask) ? value : value | (flags & SymAccessMask);
}

// A private declaration changes only the access bits: ByRef, storage and other
// declaration bits must survive it.
void Symbol::MarkPrivate() { SetFlagsMasked((flags & ~SymAccessMask) | SymPrivate); }

void Symbol::ClearFlags(uint32_t bits) { flags &= ~bits; }
const char* Symbol::Name() const { return name ? name : ""; }

// Skips leading characters that cannot stand in a C name: "~Foo" gives "Foo", and a name made only
// of such characters gives an empty text.
const char* Symbol::NameBody() const {
    const char* p = Name();
    while (*p && !std::isalnum(static_cast<unsigned char>(*p)) && *p != '_') p++;
    return p;
}

void Symbol::Emit(CodeGen* gen, Code* out) {
    if (WritesC(gen)) gen->EmitSymbolName(this, out, "", "");
}

// With keep set, the present prefix stays. Clearing a prefix on a symbol without a rare record
// returns early, so that no record is made just to hold null. An empty text is stored as a prefix,
// not turned into null.
void Symbol::SetCPrefix(const char* text, bool keep) {
    if (keep || (!text && !rare)) return;
    std::free(Rare().cPrefix);
    rare->cPrefix = CopyOrNull(text);
}

const char* Symbol::CPrefix() const {
    const char* own = OwnCPrefix();
    return own ? own : "vd_";
}

// A symbol with an external C name answers for itself and never asks its namespace; one outside
// any namespace has an empty prefix.
const char* Symbol::NamespacePrefix(uint32_t flags) const {
    if (this->flags & SymExternalCName) return ExplicitCName() ? ExplicitCName() : "";
    Symbol* nameSpace = GetNamespace();
    return nameSpace ? nameSpace->NamespacePrefix(flags) : "";
}

// Names of a module's private table carry the module, so modules can't collide in C.
const char* Symbol::ExternPrefix() const {
    return IsModulePrivate() && !HasExternalCName() ? "m" : "";
}

const char* Symbol::BlockPrefix() const {
    if (!IsModulePrivate() || HasExternalCName()) return "";
    // A symbol kept outside any table (a member's string) carries its block's module.
    Block* owner = table ? table->OwnerBlock() : nullptr;
    Module* module = owner ? owner->GetModule() : GetModule();
    return module ? module->CNamePrefix() : "";
}

bool Symbol::EmitCDefinition(int32_t, CodeGen*, Code*, uint32_t) { return false; }
bool Symbol::EmitStaticDefinition(int32_t, CodeGen*, Code*, uint32_t) { return false; }

void Symbol::EmitCType(CodeGen*, Code* out) {
    if (out) out->Append(DataTypeCName(dataType));
}

// For a symbol outside a module's private table, "count" becomes "vd_count" by default, or
// "vd_ns_count" when the namespace prefix is "ns". NameBody drops a leading '~', so the underscore
// written first keeps "~Foo" ("_vd_Foo") apart from "Foo" ("vd_Foo").
void Symbol::EmitCName(CodeGen* gen, Code* out, uint32_t) {
    if (!out) return;
    if (Name()[0] == '~') out->Append("_");
    if (HasExternalCName()) {
        EmitNamespaceChain(gen, out);
        out->Append(NameBody());
        return;
    }
    out->Printf("%s%s%s", ExternPrefix(), BlockPrefix(), CPrefix());
    const char* prefix = NamespacePrefix(0);
    if (*prefix) out->Printf("%s_", prefix);
    out->Append(NameBody());
}

// The depth comes from the block that owns the table, not from the symbol's own block. A symbol in
// no table counts as depth 0, the same as module level.
int32_t Symbol::ScopeDepth() const {
    Block* owner = table ? table->OwnerBlock() : nullptr;
    return owner ? owner->Depth() : 0;
}

void Symbol::EmitDeclaration(CodeGen*, FILE*) {}
Block* Symbol::TableOwner() const { return table ? table->OwnerBlock() : nullptr; }
void Symbol::SetDataType(int32_t value) { dataType = value; }
int32_t Symbol::DataType() const { return dataType; }

int32_t Symbol::AddressType() const {
    Compiler* compiler = GetCompiler();
    return compiler && compiler->GetDevice() ? TargetAddrType : 0;
}

uint32_t Symbol::ValueMask() const {
    // Starting from all ones means that a type for which DataTypeMask sets nothing keeps the full
    // 32 bits.
    uint32_t mask = 0xFFFFFFFF;
    DataTypeMask(dataType, mask);
    return mask;
}

uint32_t Symbol::DataSize() const { return DataTypeSize(dataType); }
bool Symbol::StateFlag() const { return stateFlag; }
void Symbol::SetStateFlag(bool v) { stateFlag = v; }
bool Symbol::LoopFlag() const { return loopFlag; }
void Symbol::SetLoopFlag(bool v) { loopFlag = v; }
bool Symbol::IsPrivate() const { return (flags & SymPrivate) != 0; }

Symbol* Symbol::ConstantElement(ExprList*, uint32_t* offset) {
    // The offset is cleared even though no element is found, so a caller that passes one never
    // reads an unset value.
    if (offset) *offset = 0;
    return nullptr;
}

int32_t Symbol::ScopeClass() const { return visibility; }

// Moving a symbol takes a new snapshot of the warnings, and a null block clears them. Later
// changes to the block's warning bits do not reach the symbol.
void Symbol::SetBlock(Block* value) {
    block = value;
    warningWord = value ? value->WarningFlags() : 0;
}

bool Symbol::IsModulePrivate() const { return table && table->Type() == SymTabModule; }
void Symbol::SetOwnerInfo(Symbol* value) { SetRareLink(&RareFields::owner, value); }
void Symbol::SetClass(Symbol* value) { SetRareLink(&RareFields::cls, value); }
// Unlike the warning word, the option bits are read from the block at each call, so they follow
// its current settings.
uint32_t Symbol::BlockOptionBits() const { return block ? block->OptimizeFlags() : 0; }
uint32_t Symbol::WarningBits() const { return warningWord; }
void Symbol::MarkUsed() { useCount++; }

void Symbol::MarkUnused() {
    // Stopping at zero keeps an unmatched call from wrapping the unsigned count, which would make
    // the symbol look referenced.
    if (useCount > 0) useCount--;
}

bool Symbol::IsReferenced() const { return useCount != 0; }
uint32_t Symbol::UseCount() const { return useCount; }
bool Symbol::IsDataItem() const { return false; }

// Returns 1 after reporting a bad name, and 0 for a good name or one that is not checked. The
// first character must pass IsNameChar, while later ones go through IsNameCharOrAlnum together
// with their position.
int32_t Symbol::CheckIdentifier() {
    Compiler* compiler = GetCompiler();
    const char* text = Name();
    if (!identifierCheck || !compiler || !*text || IsCompilerMadeName(text)) return 0;
    bool valid = compiler->IsNameChar(static_cast<unsigned char>(text[0]), nullptr);
    for (int32_t i = 1; valid && text[i]; i++)
        valid = compiler->IsNameCharOrAlnum(static_cast<unsigned char>(text[i]), i);
    if (valid) return 0;
    Error(MsgError, "\"%s\" is not a valid identifier in this context", text);
    return 1;
}

int32_t Symbol::Resolve() {
    resolved = true;
    return 0;
}

int32_t Symbol::Check() {
    if (!resolved) Resolve();
    checkDone = true;
    return 0;
}

void Symbol::Finish() { finished = true; }
int32_t Symbol::CheckWith(void*, uint32_t) { return Check(); }
int32_t Symbol::ResolveMembers() { return 0; }
int32_t Symbol::CheckMembers() { return 0; }
int32_t Symbol::CheckMemberSpecials() { return 0; }
int32_t Symbol::CheckConstruction() { return 0; }
void Symbol::PropagateLevel(int16_t) {}
int32_t Symbol::CheckSpecial() { return 0; }
int32_t Symbol::CheckAccess(Block*, uint32_t) { return 0; }
int32_t Symbol::CheckAfterParse() { return 0; }

// A symbol x in block main is listed as "symbol TYPE:main.x"; without a scope name the dot goes
// too, giving "symbol TYPE:x". The owner's name is preferred to the block's.
void Symbol::WriteListing(FILE* file) {
    const char* scope = Owner() ? Owner()->Name() : block ? block->Name() : nullptr;
    if (!scope) scope = "";
    std::fprintf(file, "%s %s:%s%s%s", KindName(), DataTypeName(), scope, *scope ? "." : "",
                 Name());
}

// Takes over text, which must come from malloc, and frees it only after StrCat3 has read it. The
// caller goes on with the returned text instead.
char* Symbol::QualifiedName(char* text) {
    char* result = StrCat3(text, Name(), "");
    std::free(text);
    return result;
}

// The base version accepts any value, even a lower one, and reports success.
bool Symbol::RaiseLevel(int16_t value) {
    level = value;
    return true;
}

void Symbol::TypeArguments(ExprList*) {}
void Symbol::SetLevel(int16_t value) { level = value; }
void Symbol::EmitValue(CodeGen*, Code*, int32_t) {}
void Symbol::EmitInit(CodeGen*, Code*) {}
void Symbol::EmitClear(CodeGen*, Code*) {}
void Symbol::EmitDestroy(CodeGen*, Code*) {}
bool Symbol::AddressKnown() const { return false; }
uint32_t Symbol::Address() const { return 0; }
void Symbol::PlaceAt(uint32_t) {}
Code* Symbol::CodeBuffer() const { return nullptr; }
uint32_t Symbol::CodeSize() const { return 0; }
bool Symbol::OutputFlag() const { return false; }
void Symbol::SetOutputFlag(bool) {}

// The new reference is linked to the existing chain, which ReleaseNotes later resolves as a whole.
void Symbol::AttachNote(Symbol* dependent, uint32_t offset) {
    notes = CodeRef::NewSymbol(dependent, offset, notes);
}

void Symbol::AddSize(Symbol*, uint32_t) {}

// Without copy the text must come from malloc, because the name store frees it. A null or empty
// text leaves the name alone and stays with the caller. The key must change together with the
// name, as lookups probe by the folded key.
void Symbol::SetName(const char* text, bool copy) {
    if (!text || !*text) return;
    name = copy ? StoreName(text) : StoreNameAndFree(const_cast<char*>(text));
    nameKey = FoldedHash(name);
}

// Without copy the symbol takes ownership of the text and frees it later, so it must come from
// malloc.
void Symbol::SetSortName(const char* text, bool copy) {
    if (!text || !*text) return;
    std::free(Rare().sortName);
    rare->sortName = copy ? StrDupN(text) : const_cast<char*>(text);
}

// Each side falls back to its own name when it has no sort name, so a sort name on one symbol can
// match the plain name of another.
bool Symbol::SameSortName(const Symbol* other) const {
    if (!other) return false;
    const char* a = SortName() ? SortName() : name;
    const char* b = other->SortName() ? other->SortName() : other->name;
    return a && b && std::strcmp(a, b) == 0;
}

void Symbol::SetLinkName(const char* text) {
    // Null on a symbol without a rare record has nothing to clear, so no record is made for it.
    // SetExplicitCName follows the same rule.
    if (text || rare) ReplaceText(Rare().linkName, text);
}

void Symbol::SetExplicitCName(const char* text) {
    if (text || rare) ReplaceText(Rare().explicitCName, text);
}

// Only bits inside the mask change: flags 12, mask 6 and bits 2 give 8 | 2 = 10.
void Symbol::SetFlagBits(uint32_t bits, uint32_t mask) { flags = (flags & ~mask) | (bits & mask); }

// The owner's class, sought through the whole chain of owners, outranks the symbol's own class
// link.
Symbol* Symbol::GetClass() const {
    if (!rare) return nullptr;
    Symbol* ownerClass = rare->owner ? rare->owner->GetClass() : nullptr;
    return ownerClass ? ownerClass : rare->cls;
}

// The first link that is set decides, in the order owner, class, namespace, even if the block it
// yields is null.
Block* Symbol::GetOwnerBlock() const {
    if (!rare) return block;
    if (rare->owner) return rare->owner->GetBlock();
    if (rare->cls) return rare->cls->GetBlock();
    if (rare->nameSpace) return rare->nameSpace->GetBlock();
    return block;
}

Compiler* Symbol::GetCompiler() const { return block ? block->GetCompiler() : nullptr; }
Module* Symbol::GetSystemModule() const { return block ? block->GetSystemModule() : nullptr; }
Module* Symbol::GetModule() const { return block ? block->GetModule() : nullptr; }
// The mode 3 for a symbol without a block equals none of the LangMode values, so tests for a
// particular language fail.
int32_t Symbol::LanguageMode() const { return block ? block->LanguageMode() : 3; }
int32_t Symbol::CodeGenKind() const { return block ? block->CodeGenKind() : 5; }
// Without a block, both target questions are answered with true.
bool Symbol::TargetIsAvr() const { return !block || block->TargetIsAvr(); }
bool Symbol::TargetUsesProgMem() const { return !block || block->TargetUsesProgMem(); }

void Symbol::RequireVersion(const char* text) {
    if (Module* module = GetModule()) module->RequireVersion(text);
}

void Symbol::RequireVersionNumbers(uint32_t major, uint32_t minor, uint32_t build) {
    if (Module* module = GetModule()) module->RequireVersionNumbers(major, minor, build);
}

// Helper procedures belong to the record or namespace a symbol is a member of.
Procedure* Symbol::GetTypeHelperProc(CodeGen* gen, int32_t key) {
    Compiler* compiler = GetCompiler();
    Procedure* helper = compiler ? compiler->FindHelperProc(gen, key) : nullptr;
    if (!helper) return nullptr;
    // A successful lookup has a lasting effect: each one raises the helper's use count, and under
    // OptUnreferencedCode the helper is also marked as kept.
    static_cast<Symbol*>(helper)->MarkUsed();
    if (BlockOptionBits() & OptUnreferencedCode) static_cast<Symbol*>(helper)->SetKept(true);
    return helper;
}

Symbol* Symbol::FindHelperProc(const char* name, ExprList* args, uint32_t flags) {
    // Bit 8 says that the request has already been passed on once. The owner or namespace that
    // receives it therefore searches through its own block instead of passing it further out.
    if (!(flags & 8)) {
        if (Symbol* owner = Owner()) return owner->FindHelperProc(name, args, flags | 8);
        if (Symbol* nameSpace = GetNamespace())
            return nameSpace->FindHelperProc(name, args, flags | 8);
    }
    return block ? block->FindHelperProc(name, args) : nullptr;
}

void Symbol::AppendNotes(CodeRef* chain) {
    if (chain) notes = CodeRef::Concat(notes, chain, nullptr);
}

void Symbol::ReleaseNotes() {
    // The references must be resolved while the chain still exists. Setting it to null afterwards
    // keeps the destructor from deleting it a second time.
    ResolveRefList(notes, this);
    CodeRef::DeleteChain(notes);
    notes = nullptr;
}

// Outermost namespace first; the chain ends at this symbol's qualifier stop, which is
// where the C++ scope of the reference already stands.
void Symbol::EmitNamespaceChain(CodeGen*, Code* out) {
    if (out) EmitNamespacesUpTo(GetNamespace(), QualifierStop(), out);
}

// With macro argument X, overload ordinal 2, block "main" and name "Run", and neither namespace
// prefix nor class, the line starts "VD_PUB_NAME(X2_04main_Run, " and ends with the C name. An
// owner class Foo adds "3Foo" after "main". The lengths show where each name ends.
void Symbol::EmitPublicName(CodeGen* gen, Code* out, const char* macroArgument, uint32_t flags,
                            Symbol* ownerClass) {
    if (!gen || !out || !macroArgument || !block) return;
    out->Printf("VD_PUB_NAME(%s", macroArgument);
    if (overloadOrdinal != 0) out->Printf("%u", static_cast<uint32_t>(overloadOrdinal));
    out->Append("_");
    const char* prefix = NamespacePrefix(256);
    if (*prefix) {
        out->Append(prefix);
    } else {
        const char* blockName = block->Name() ? block->Name() : "";
        out->Printf("0%u%s", static_cast<uint32_t>(std::strlen(blockName)), blockName);
    }
    if (ownerClass)
        out->Printf("%u%s", static_cast<uint32_t>(std::strlen(ownerClass->Name())),
                    ownerClass->Name());
    out->Printf("_%s, ", Name());
    EmitCName(gen, out, flags);
    out->Append(");\n");
}

bool Symbol::NameIs(const char* text) const { return text && NameEquals(Name(), text); }

// A symbol without a block reports nothing and returns 0. The external file is used only if the
// caller allows it, the flag is set and a file is recorded; otherwise the message goes to the
// module.
int32_t Symbol::VReport(uint32_t atLine, int32_t severity, bool viaExternalFile, const char* format,
                        va_list args) {
    if (!block) return 0;
    const char* externalFile = ExternalFile();
    if (viaExternalFile && (flags & SymExternalFile) && externalFile) {
        Compiler* compiler = GetCompiler();
        return compiler ? compiler->VMessageAtFile(externalFile, atLine, severity, format, args)
                        : 0;
    }
    Module* module = GetModule();
    return module ? module->VMessage(atLine, severity, format, args) : 0;
}

int32_t Symbol::Error(int32_t severity, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int32_t result = VReport(line, severity, true, format, args);
    va_end(args);
    return result;
}

// The line given here is reported against the module even for a symbol with an external file,
// whereas Error uses the symbol's own line and may name that file.
int32_t Symbol::ErrorAt(uint32_t atLine, int32_t severity, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int32_t result = VReport(atLine, severity, false, format, args);
    va_end(args);
    return result;
}

void Symbol::EmitRef(Code* out, uint8_t opcode, uint32_t n) {
    out->EmitByte(opcode);
    if (AddressKnown()) {
        out->EmitValue(Address(), n);
        return;
    }
    // The position must be taken after the opcode and before the placeholder zero, so that it
    // marks the start of the operand. With 10 bytes in the buffer, the opcode lands at offset 10
    // and the reference is recorded at 11.
    out->AddSymbolRef(this, out->Size(), false);
    out->EmitValue(0, n);
}
