/*
 * Builds the scopes of namespaces and the tables of user types, and runs the naming, checking,
 * finishing and output of what they hold. Shared walks over members go through the virtual
 * MemberSymTab, so the same code serves a namespace's block table and a user type's own table. A
 * namespace takes its C prefix from its parent, which must have its own prefix first. User types
 * record the types they need, and those records decide where a type goes in an ordered list. An
 * enumeration settles its members' numbers in Check, and later value lookups and the source form
 * rely on them.
 */
#include "compiler/model/usertype.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/core/symtab.h"
#include "compiler/model/variable.h"
#include "compiler/tree/expression.h"
#include "compiler/tree/term.h"

namespace {

// Kind of a block without an owner symbol.
const int32_t NoOwnerKind = 25;
// Lookup mode of a namespace's own searches.
const int32_t NamespaceLookupMode = 4;

// Finished when referenced, kept, or when the block keeps unreferenced items.
bool WantsFinish(const Symbol* s, uint32_t optimisation) {
    return s->IsReferenced() || s->IsKept() || !(s->BlockOptionBits() & optimisation);
}

// "<length><text>" appended to an allocated text.
char* AppendCounted(char* text, const char* part) {
    // Sixteen characters hold a 32-bit count, ten digits at most, with its terminator. The part
    // must not be null, since strlen reads it.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(std::strlen(part)));
    return StrAppendN(StrAppendN(text, digits), part);
}

}  // namespace

// ---- NamespaceBlock ----

NamespaceBlock::NamespaceBlock(Block* parent, Namespace* owner, const char* kindName,
                               const char* name, int32_t tableType)
    : Block(parent, kindName, name), ownerSymbol(owner) {
    GetSymTab(true, tableType)->SetOwnerSymbol(owner);
}

NamespaceBlock::~NamespaceBlock() { ownerSymbol = nullptr; }

int32_t NamespaceBlock::OwnerKind() const {
    return ownerSymbol ? ownerSymbol->Kind() : NoOwnerKind;
}

// A name not found from here outward is sought in the enclosing namespace's scope.
Symbol* NamespaceBlock::LookupInScope(const ScopeName& name, ExprList* args, uint32_t flags) {
    if (!name.Text() || !*name.Text()) return nullptr;
    if (Symbol* found = Block::LookupInScope(name, args, flags)) return found;
    // Each call climbs one Parent link, and the search ends with null at a namespace that has
    // none. From Pins inside Io, a name missing in Pins is tried in Io next.
    Namespace* outer = ownerSymbol ? ownerSymbol->Parent() : nullptr;
    NamespaceBlock* outerBlock = outer ? outer->GetNamespaceBlock() : nullptr;
    return outerBlock ? outerBlock->LookupInScope(name, args, flags) : nullptr;
}

// ---- Namespace ----

Namespace::Namespace(const char* text, Module* module, uint32_t flagBits, int32_t type)
    : Symbol(text, type, module ? module->CurrentScope() : nullptr, flagBits) {
    // The block receives this namespace while it is still under construction, so its constructor
    // may only keep the pointer; a virtual call such as Kind would not yet reach a derived class's
    // override.
    memberBlock = new NamespaceBlock(block, this, "namespace", text, SymTabNamespace);
}

Namespace::~Namespace() {
    delete memberBlock;
    std::free(cNamePrefix);
}

// The prefix is null until BuildPrefix has run. Callers get an empty text instead, which a nested
// namespace can copy without a test.
const char* Namespace::NamespacePrefix(uint32_t) const { return cNamePrefix ? cNamePrefix : ""; }

// The member table writes only C and C++ output.
bool Namespace::EmitCDefinition(int32_t level, CodeGen* gen, Code* out, uint32_t flagBits) {
    SymTab* table = MemberSymTab();
    if (!gen || !out || !table || !memberBlock) return false;
    // The table's writer gives no answer that is used here, so growth of the output tells whether
    // anything was written.
    const uint32_t before = out->Size();
    table->EmitCDefinitions(gen, out, nullptr, flagBits, level);
    return out->Size() != before;
}

int32_t Namespace::Check() {
    // A repeated call answers 0, so the errors of the members are not counted twice.
    if (checkDone) return 0;
    Symbol::Check();
    SymTab* table = MemberSymTab();
    return table ? table->CheckSymbols() : 0;
}

void Namespace::Finish() {
    finished = true;
    SymTab* table = MemberSymTab();
    if (!table) return;
    for (Symbol* s = table->Head(); s; s = s->NextInTable()) {
        if (s->IsFinished() || s->IsSystemDefined() || s->Kind() == SymProcedure) continue;
        // A nested namespace is finished whether referenced or not, because its own walk decides
        // member by member. Other symbols need a block and must pass WantsFinish.
        if (s->Kind() == SymNamespace || (s->GetBlock() && WantsFinish(s, OptUnreferencedVars)))
            s->Finish();
    }
}

void Namespace::FinishProcedures() {
    SymTab* table = MemberSymTab();
    if (!table) return;
    for (Symbol* s = table->Head(); s; s = s->NextInTable()) {
        if (s->IsFinished()) continue;
        if (s->Kind() == SymNamespace)
            static_cast<Namespace*>(s)->FinishProcedures();
        else if (s->Kind() == SymProcedure && s->GetBlock() &&
                 (s->IsKept() || !(s->BlockOptionBits() & OptUnreferencedCode)))
            s->Finish();
    }
}

void Namespace::PropagateLevel(int16_t value) {
    if (SymTab* table = MemberSymTab()) table->PropagateLevels(value);
}

bool Namespace::RaiseLevel(int16_t value) {
    // Levels only rise: at level 2 a value of 1 or 2 ends here and is not passed to the members,
    // while 3 goes on to them.
    if (value <= level) return false;
    level = value;
    if (SymTab* table = MemberSymTab()) table->RaiseLevel(value);
    return false;
}

// Virtual, so that adding, checking, finishing and levelling members work unchanged on the
// separate table of a user type. Null when there is no block, which the callers test.
SymTab* Namespace::MemberSymTab() const { return memberBlock ? memberBlock->Symbols() : nullptr; }

// The parent's prefix is copied at this moment, so the parent must have had its own SetParent call
// before; a later change there does not reach this namespace.
void Namespace::SetParent(Namespace* value) {
    parent = value;
    BuildPrefix();
}

// The prefix encodes the nesting as counted names: Io gives 2Io, Pins inside it
// 2Io4Pins, and a private Io of module Main 04Main2Io.
void Namespace::BuildPrefix() {
    std::free(cNamePrefix);
    char* text = nullptr;
    // A parent outranks the private mark: a private Pins inside Io is still 2Io4Pins. The counts
    // keep nestings apart, as A with BC gives 1A2BC but AB with C gives 2AB1C.
    if (parent) {
        text = StrDupN(parent->NamespacePrefix(0));
    } else if (flags & SymPrivate) {
        // A missing block name counts as an empty one, so a private Io then becomes 002Io.
        text = AppendCounted(StrDupN("0"), block && block->Name() ? block->Name() : "");
    } else {
        text = StrDupN("");
    }
    cNamePrefix = AppendCounted(text, Name());
}

bool Namespace::AddMember(Symbol* symbol) {
    SymTab* table = MemberSymTab();
    if (!table || !symbol) return false;
    // The table reports some refusals by exception and others by its result; callers see false for
    // both.
    try {
        return table->AddOrThrow(symbol);
    } catch (SymException) {
        return false;
    }
}

bool Namespace::AddOwned(Symbol* symbol) {
    // Ownership is recorded only once the table has accepted the symbol, so a refused one keeps
    // the owner it had.
    if (!AddMember(symbol)) return false;
    if (symbol->Kind() == SymEnumMember && Kind() == SymEnum)
        static_cast<EnumMember*>(symbol)->SetOwnerEnum(static_cast<Enum*>(this));
    symbol->SetOwnerInfo(this);
    return true;
}

// Searches through the block, whereas FindMember looks in the member table alone. For a user type
// these are different tables.
Symbol* Namespace::FindSymbol(const char* text, ExprList* args, uint32_t flagBits) {
    return memberBlock ? memberBlock->FindSymbol(text, args, flagBits, NamespaceLookupMode)
                       : nullptr;
}

Symbol* Namespace::FindMember(const ScopeName& name, int32_t ordinal) const {
    SymTab* table = MemberSymTab();
    return table ? table->Lookup(name, ordinal) : nullptr;
}

// ---- UserType ----

UserType::UserType(const char* text, int32_t type, Module* module)
    : Namespace(text, module, 0, type), memberTable(new SymTab(block, SymTabLocal)) {}

UserType::~UserType() {
    delete memberTable;
    std::free(typeText);
    std::free(qualifiedName);
}

// A type adds no counted name of its own; its C names carry just the prefix of the namespace
// around it.
const char* UserType::NamespacePrefix(uint32_t flagBits) const {
    Symbol* nameSpace = GetNamespace();
    return nameSpace ? nameSpace->NamespacePrefix(flagBits) : "";
}

// Passes over the Namespace form, which would write the member table as separate definitions.
bool UserType::EmitCDefinition(int32_t level, CodeGen* gen, Code* out, uint32_t flagBits) {
    return Symbol::EmitCDefinition(level, gen, out, flagBits);
}

// Gives a text such as "Enum Color". It is made from the name at the time of the call and does not
// follow a later renaming.
void UserType::SetTypeText(const char* kindWord) {
    std::free(typeText);
    typeText = StrCat3(kindWord, " ", Name());
}

const char* UserType::TypeName(bool qualified) {
    if (!qualified) return typeText ? typeText : "";
    // Built at the first request and kept, so the name and block must be settled by then. Color in
    // block Main gives Main.Color, and a block without a name gives .Color.
    if (!qualifiedName) {
        const char* scope = block && block->Name() ? block->Name() : "";
        qualifiedName = StrCat3(scope, ".", Name());
    }
    return qualifiedName;
}

void UserType::AddDependency(Symbol* symbol) {
    if (!symbol) return;
    UserType* type = nullptr;
    switch (symbol->Kind()) {
    case SymStructMember:
    case SymClassMember:
        // The member's type name is resolved here if need be, so the type must be findable from
        // the member's block by now; otherwise nothing is recorded.
        if (auto* member = AsVariable(symbol)) type = member->GetUserType(true);
        break;
    case SymClass: type = dynamic_cast<UserType*>(symbol); break;
    default: break;
    }
    if (type) dependencies.Add(type, true);
}

bool UserType::DependsOn(const UserType* type, bool directOnly) const {
    // An enumeration or a null type is never a dependency, even if it was recorded. If A holds a B
    // and B holds a C, A depends on C, but not with directOnly.
    if (!type || !type->IsAggregate()) return false;
    if (directOnly) return dependencies.Contains(type);
    std::unordered_set<const UserType*> seen;
    return DependsOnVia(type, seen);
}

// Types that need each other (a recursive definition, reported by their checks) are
// walked once each.
bool UserType::DependsOnVia(const UserType* type,
                            std::unordered_set<const UserType*>& seen) const {
    if (dependencies.Contains(type)) return true;
    // Marked before going deeper, which ends the walk in a cycle. With A and B needing each other,
    // A asked about itself visits B, finds A in B's list and answers true.
    seen.insert(this);
    for (int32_t i = 0; i < dependencies.Count(); i++) {
        auto* listed = static_cast<const UserType*>(dependencies.At(i));
        if (!seen.count(listed) && listed->DependsOnVia(type, seen)) return true;
    }
    return false;
}

// Uses a list of pending types instead of recursion. This type itself enters the set only if one
// of the types it needs leads back to it.
void UserType::AddNeededTypes(std::unordered_set<const UserType*>& needed) const {
    std::vector<const UserType*> pending{this};
    while (!pending.empty()) {
        const UserType* type = pending.back();
        pending.pop_back();
        for (int32_t i = 0; i < type->dependencies.Count(); i++) {
            auto* listed = static_cast<const UserType*>(type->dependencies.At(i));
            if (needed.insert(listed).second) pending.push_back(listed);
        }
    }
}

// The list must already be in order and this type's dependencies recorded. Dependence is tested at
// any depth, so the types this one needs already stand before its first dependent. In the list A,
// C where A needs B, placing B gives B, A, C.
void UserType::InsertBeforeDependents(SymList* list) {
    if (!list) return;
    for (int32_t i = 0; i < list->Count(); i++) {
        auto* listed = dynamic_cast<UserType*>(list->At(i));
        if (listed && listed->DependsOn(this, false)) {
            list->InsertAt(i, this);
            return;
        }
    }
    list->Add(this);
}

// ---- Enum ----

Enum::Enum(const char* text, Module* module) : UserType(text, DtypeEnumType, module) {
    SetTypeText("Enum");
}

Enum::~Enum() = default;

int32_t Enum::DataType() const { return DtypeEnum; }

uint32_t Enum::DataSize() const { return DataTypeSize(DtypeEnum); }

void Enum::EmitDeclaration(CodeGen*, FILE* file) { EmitDeclarationAt(file, 0); }

// The source form writes a value only where it breaks the sequence.
void Enum::EmitDeclarationAt(FILE* file, int32_t indent) {
    if (!file) return;
    for (int32_t i = 0; i < indent; i++) std::fputc('\t', file);
    std::fprintf(file, "%sEnum %s\n", IsPrivate() ? "Private " : "Public ", Name());
    // Holds the value a member would get without being told. For the values 0, 5 and 6 only the
    // second is written, as " = 5", since the third again follows by one.
    uint32_t running = 0;
    for (Symbol* s = memberTable->Head(); s; s = s->NextInTable(), running++) {
        std::fprintf(file, "\t%s", s->Name());
        if (s->Kind() == SymEnumMember) {
            const uint32_t value = static_cast<EnumMember*>(s)->Value();
            if (value != running) {
                std::fprintf(file, " = %u", value);
                running = value;
            }
        }
        std::fputc('\n', file);
    }
    std::fputs("End Enum\n", file);
}

void Enum::WriteListing(FILE* file) { WriteListingAt(file, 0); }

void Enum::WriteListingAt(FILE* file, int32_t indent) {
    if (!file) return;
    // The width argument pads an empty text, which yields the indent as blanks.
    std::fprintf(file, "%*sEnum %s\n", indent, "", Name());
    for (Symbol* s = memberTable->Head(); s; s = s->NextInTable())
        if (s->Kind() == SymEnumMember)
            static_cast<EnumMember*>(s)->WriteListingAt(file, indent + 2);
    std::fprintf(file, "%*sEnd Enum", indent, "");
}

// Returns the first match in declaration order. After a Check without errors the values are
// distinct, but rejected members are set to 0 and can share it.
Symbol* Enum::FindMemberByValue(uint32_t n) const {
    for (Symbol* s = memberTable->Head(); s; s = s->NextInTable())
        if (s->Kind() == SymEnumMember && static_cast<EnumMember*>(s)->Value() == n) return s;
    return nullptr;
}

// The enumeration a term stands for: itself, a member's, or a constant's or variable's
// type.
bool Enum::MatchesExpr(Expression* expression) const {
    if (!expression || expression->Kind() != ExprKindTerm) return false;
    Symbol* symbol = expression->GetSymbol();
    if (!symbol) return false;
    // Members, constants, variables of every kind and calls (of functions, methods and
    // conversions) tell their enumeration alike.
    Symbol* found = symbol->Kind() == SymEnum ? symbol : expression->UserType();
    return found && (found == this || found->SameSortName(this));
}

// Numbers the members: values strictly increase in declaration order, and a member
// without a value follows its predecessor by one.
int32_t Enum::Check() {
    if (checkDone) return 0;
    Symbol::Check();
    if (memberTable->Count() == 0) {
        Error(MsgError, "Enum \"%s\" contains no members", Name());
        return 1;
    }
    if (block && block->GetProcedure() && block->LanguageMode() == LangBasicX)
        Error(MsgError, "defining an enumeration within a procedure is not supported for BasicX");
    SymTab* enclosing = block ? block->Symbols() : nullptr;
    int32_t errors = 0;
    // The lowest value the next member may take. In A, B = 5, C, D = 3 the first three become 0, 5
    // and 6; D is below 7, so it is an error.
    uint32_t running = 0;
    for (Symbol* s = memberTable->Head(); s; s = s->NextInTable()) {
        if (s->Kind() != SymEnumMember) {
            Error(MsgInternal, "unexpected entry in Enum %s table", Name());
            errors++;
            continue;
        }
        auto* member = static_cast<EnumMember*>(s);
        // Member names can be written without their enumeration, so one may not repeat a name of
        // the enclosing block.
        if (Symbol* other = enclosing ? enclosing->Lookup(member->Name(), 0) : nullptr) {
            member->Error(MsgError, "%s name conflicts with %s \"%s\"", member->KindName(),
                          other->KindName(), member->Name());
            errors++;
        }
        errors += member->CheckIdentifier();
        if (!member->ValueExpression() && !member->HasValue()) {
            member->SetValue(running++);
            continue;
        }
        const int32_t valueErrors = member->CheckValue();
        errors += valueErrors;
        ExprTerm* term = valueErrors ? nullptr : member->GetValue();
        // A member whose value cannot be determined gets 0 as a filler, and the running number
        // stays, so the members after it are numbered as if it were absent.
        if (!term || term->TermClass() == TermNone) {
            member->SetValue(0);
            continue;
        }
        const uint32_t value = term->Word();
        if (value < running) {
            member->SetValue(0);
            Error(MsgError, "the value specified for Enum member \"%s\" must be %u or higher",
                  member->Name(), running);
            errors++;
            continue;
        }
        member->SetValue(value);
        running = value + 1;
    }
    return errors;
}

// ---- EnumMember ----

EnumMember::EnumMember(const char* text, Expression* value, Block* scope)
    : Constant(text, DtypeEnumMbr, value, scope) {
    category = 6;
}

EnumMember::~EnumMember() {
    std::free(shortName);
    std::free(fullName);
}

// Answers 0 also when there is no value term, so 0 alone does not prove that a value was set.
uint32_t EnumMember::Value() {
    ExprTerm* term = GetValue();
    return term ? term->Word() : 0;
}

void EnumMember::SetValue(uint32_t n) {
    // The number is held twice, as a constant term and as the symbol's plain value, and both must
    // change together.
    Constant::SetValue(ExprTerm::NewUnsignedInteger(block, n), true);
    Symbol::SetValue(n);
}

int32_t EnumMember::CheckValue() {
    // A settled value is not checked again, and a member without an expression has nothing to
    // check.
    if (HasValue() || !valueExpression) return 0;
    return valueExpression->InferType(1) + valueExpression->Check(0, 1);
}

const char* EnumMember::QualifiedName(bool qualified) {
    if (!shortName)
        shortName = ownerEnum ? StrCat3(ownerEnum->Name(), ".", Name()) : StrDupN(Name());
    if (!qualified) return shortName;
    if (!fullName) {
        const char* scope = block && block->Name() ? block->Name() : "";
        fullName = StrCat3(scope, ".", shortName);
    }
    return fullName;
}

void EnumMember::WriteListing(FILE* file) { WriteListingAt(file, 0); }

void EnumMember::WriteListingAt(FILE* file, int32_t indent) {
    if (!file) return;
    std::fprintf(file, "%*s%s", indent, "", Name());
    if (valueExpression) {
        // The listing shows the expression as declared rather than the number that Check settled.
        OwnedStr text(valueExpression->ToString(StrDupN(""), 0));
        std::fprintf(file, " = %s", text.get());
    }
    std::fputc('\n', file);
}

SymList* CollectEnumMembers(const char* name, const Block* scope) {
    // A dotted name already says which enumeration is meant, so there is nothing to collect. The
    // caller owns the list returned.
    if (!name || !scope || std::strchr(name, '.')) return nullptr;
    auto* members = new SymList(false);
    if (scope->CountEnumMatches(name, members)) return members;
    delete members;
    return nullptr;
}
