// Classes: declaration, the filing of members, methods, constants and nested types, the
// lookup of members through the class and its ancestors, the relations between classes,
// the special methods and the choice of a constructor for an object.
#include "compiler/model/class.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/core/symtab.h"
#include "compiler/model/classhelper.h"
#include "compiler/model/classmember.h"
#include "compiler/model/method.h"
#include "compiler/model/progvar.h"
#include "compiler/routines/parameter.h"
#include "compiler/routines/procblock.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"

namespace {

// Builds a class symbol in stages and then answers questions about it. While the body is read, the
// Add functions file each symbol in the table of the ClassBlock, which Class shares through
// memberTable, and FileSpecial notes special methods on the way. AddDefaultMethods then runs at
// the end of the body, since DefaultConstructor, OwnSpecialMethod and FindConstructor depend on
// the choices it makes. Lookups start in the class's own table and go on through base and the
// mixin imports. Use marking and the checks after parsing walk the same member table.
struct SpecialRow {
    const char* name;
    int32_t kind;
};

// Read in both directions: SpecialKindOf goes from name to kind, SpecialName from kind to name. A
// new special method needs a row here as well as a case in FileSpecial.
const SpecialRow SpecialNames[] = {
    {"_Create", SpecialCreate},
    {"_Destroy", SpecialDestroy},
    {"_Assign", SpecialAssign},
};

// The part of a name after "::", or the whole name.
const char* AfterScope(const char* name) {
    const char* colons = std::strstr(name, "::");
    return colons ? colons + 2 : name;
}

}  // namespace

int32_t SpecialKindOf(const char* name) {
    // The three names share the leading underscore, so most names are turned away before any
    // comparison. A null name is answered the same way.
    if (!name || name[0] != '_') return SpecialNone;
    for (const SpecialRow& row : SpecialNames)
        if (CompareNoCase(name, row.name) == 0) return row.kind;
    return SpecialNone;
}

const char* SpecialName(int32_t kind) {
    for (const SpecialRow& row : SpecialNames)
        if (row.kind == kind) return row.name;
    // An unknown kind gives an empty string rather than null, so the result can be joined to other
    // text without a test.
    return "";
}

int32_t ClassStyle(const Symbol* symbol) {
    Symbol* owner = symbol ? symbol->GetClass() : nullptr;
    if (!owner) return 0;
    return (owner->Flags() & ClassCpp) ? 2 : 1;
}

// ---- ClassBlock ----

ClassBlock::ClassBlock(Block* parent, Class* owner)
    : NamespaceBlock(parent, owner, "class", owner ? owner->Name() : nullptr, SymTabClass) {}

ClassBlock::~ClassBlock() = default;

Class* ClassBlock::OwnerClass() const { return static_cast<Class*>(OwnerSymbol()); }

// The class's own members other than data, then its ancestors' and the members it takes
// over from its included classes; then the scopes around the class.
Symbol* ClassBlock::LookupInScope(const ScopeName& name, ExprList* args, uint32_t flags) {
    const char* text = name.Text();
    if (!text || !*text) return nullptr;
    // Names qualified with "::" skip the class's members and go straight to the general block
    // lookup. An unqualified name reaches that lookup when no member matches.
    if (text[0] != ':' && !(name.HasColon() && std::strstr(text, "::")))
        if (Symbol* found = LookupMembers(name, flags)) return ChooseOverload(found, args, text);
    return Block::LookupInScope(name, args, flags);
}

Symbol* ClassBlock::LookupMembers(const ScopeName& name, uint32_t flags) {
    Class* owner = OwnerClass();
    // The nearest class wins. For each class its own table is asked before its mixin imports, and
    // both before the next ancestor. A block without an owner finds nothing.
    for (Class* c = owner; c; c = c->Base()) {
        SymTab* table = c->MemberSymTab();
        Symbol* found = table ? table->LookupQualified(name, flags) : nullptr;
        // A data member is passed over rather than ending the search, so a method or constant of
        // the same name can still be found in the imports or in an ancestor.
        if (found && found->Kind() != SymClassMember) return found;
        SymTab* imports = static_cast<SymTab*>(c->MixinImports());
        found = imports ? imports->Lookup(name, 0) : nullptr;
        if (found && found->Kind() != SymClassMember) return found;
    }
    return nullptr;
}

// ---- Class: construction ----

Class::Class(const char* text, Module* module, uint32_t flagBits, const char* base,
             StringList* included)
    : Struct(text, module, DtypeClassType), mixinMembers(false), derivedClasses(false) {
    flags = flagBits;
    // The members live in the class's own scope.
    delete memberBlock;
    // The new block takes the class's name from its owner, so it can be made only after the Struct
    // part has been constructed.
    memberBlock = new ClassBlock(block, this);
    delete memberTable;
    // From here on memberTable is an alias of the block's table and not an object of its own. The
    // destructor relies on this when it clears the pointer instead of deleting it.
    memberTable = memberBlock->Symbols();
    // An empty base name is stored as null, so a single null test tells whether a base was named.
    // The text is a private copy, freed by the destructor.
    baseName = base && *base ? StrDupN(base) : nullptr;
    // The list is not copied: the class takes it over and deletes it in its destructor, so the
    // caller must not free it.
    includedNames = included;
}

Class::~Class() {
    // The member table belongs to the class block.
    memberTable = nullptr;
    std::free(baseName);
    delete includedNames;
    std::free(thisName);
    delete signatureTable;
    delete static_cast<SymTab*>(mixinImports);
    delete vtableVariable;
    std::free(externalScope);
    // The entries are lists allocated one per slot and held as plain pointers, so they are deleted
    // here one by one through a cast to their real type.
    for (int32_t i = 0; i < slotOverrides.Count(); i++)
        delete static_cast<SymList*>(slotOverrides.GetAt(i));
    // The helpers of C output belong to the class; those of TQVM code to the compiler's
    // table of helper procedures.
    for (int32_t kind = 0; kind < ClassHelperKinds; kind++)
        if (!(filedHelpers & (1u << kind))) delete helperProcs[kind];
}

const char* Class::CPrefix() const {
    // A prefix set on the symbol itself wins. Otherwise an external class keeps its bare name in
    // C, and other classes get "vc_".
    if (const char* own = OwnCPrefix()) return own;
    return IsExternal() ? "" : "vc_";
}

// A member function of a class of the C++ kind reaches its object as "this".
const char* Class::ObjectName() {
    if (IsCpp()) return "this";
    // Built at the first request and kept, so the returned pointer stays valid as long as the
    // class does. A class Point gives "vt__this_Point".
    if (!thisName) thisName = StrCat3(ObjectNamePrefix, Name(), "");
    return thisName;
}

// ---- Filing ----

uint32_t Class::AccessDefaulted(uint32_t flagBits, uint32_t fallback) const {
    // Three sources in falling order: access written on the member, the access of the current
    // section, then the caller's fallback. The other flag bits pass through unchanged.
    if (flagBits & SymAccessMask) return flagBits;
    if (defaultAccess & SymAccessMask) return flagBits | (defaultAccess & SymAccessMask);
    return flagBits | fallback;
}

bool Class::NameTaken(const char* text, Block* scope, uint32_t atLine) {
    // Mixins are left out of this search, so a name brought in by an included class does not count
    // as taken. A name in an ancestor does, once base is set.
    Symbol* earlier = FindMember(text, false);
    if (!earlier) return false;
    ReportAtBlock(scope, atLine, MsgError, "class member \"%s\" already defined at line %lu", text,
                  static_cast<unsigned long>(earlier->Line()));
    return true;
}

ClassMember* Class::AddMember(const char* text, const DimRecord* dims, int32_t type,
                              const char* typeName, uint32_t flagBits, Block* scope,
                              uint32_t atLine, bool mixin) {
    if (!text || !*text || !scope) return nullptr;
    if (NameTaken(text, scope, atLine)) return nullptr;
    ClassMember* member =
        mixin ? new MixinMember(text, scope) : new ClassMember(text, dims, type, scope);
    member->SetLine(atLine);
    if (typeName) member->SetTypeName(typeName);
    member->SetOwnerClass(this);
    // The owner class is set before filing. When filing is refused the member belongs to nobody
    // else, so it is deleted and the caller gets null.
    if (!Namespace::AddMember(member)) {
        delete member;
        return nullptr;
    }
    // Data members without an access of their own or of their section become private, whereas
    // nested types and methods fall back to public.
    member->SetFlags(AccessDefaulted(flagBits, SymPrivate));
    if (member->Flags() & ClassCpp) member->SetVolatile(true);
    return member;
}

Variable* Class::AddVariable(const char* text, const DimRecord* dims, int32_t type,
                             const char* typeName, uint32_t flagBits, Block* scope,
                             uint32_t atLine) {
    if (!text || !*text || !scope) return nullptr;
    if (NameTaken(text, scope, atLine)) return nullptr;
    auto* variable = static_cast<Variable*>(
        scope->NewVariable(text, type, const_cast<DimRecord*>(dims), flagBits & ~SymAccessMask));
    if (!variable) return nullptr;
    variable->SetLine(atLine);
    if (typeName) variable->SetTypeName(typeName);
    if (!Namespace::AddMember(variable)) {
        delete variable;
        return nullptr;
    }
    const bool isStatic = (flagBits & ClassStatic) != 0;
    // A Static member has one instance for the class. Any other variable declared here gets frame
    // storage.
    variable->SetStorageClass(isStatic ? StorageStatic : StorageFrame);
    const uint32_t word = AccessDefaulted(flagBits, SymPrivate);
    variable->SetFlagBits(word & SymAccessMask, SymAccessMask);
    // A static variable gets public visibility even when its access is private: access is kept in
    // the flag bits and is a separate matter from visibility.
    if (!(word & SymPrivate) || isStatic) variable->SetVisibility(VisPublic);
    if (isStatic)
        if (Compiler* compiler = GetCompiler()) compiler->AddDataItem(variable);
    return variable;
}

// A method of a name already filed is one more overload of that name.
bool Class::AddMethodProc(Method* method) {
    if (!method) return false;
    Symbol* present = FindMember(method->Name(), false);
    // FindMember also returns methods of ancestors. The table test keeps those apart: a name found
    // in this class's own table gains an overload, while an inherited name is filed anew and so
    // can override.
    if (present && present->Kind() == SymMethod && present->Table() == memberTable) {
        Procedure::AddOverload(memberTable, method);
        // The overload path does not pass through Namespace::AddMember, so the owning class is set
        // by hand.
        method->SetClass(this);
    } else if (!Namespace::AddMember(method)) {
        // The method is not deleted on refusal. It stays with the caller, as GenerateSpecial shows
        // by deleting it.
        return false;
    }
    FileSpecial(method);
    return true;
}

void Class::FileSpecial(Method* method) {
    // The first method of each role is kept. Further constructors are reached from
    // firstConstructor through NextOverload, so a later one must not replace it.
    switch (method->SpecialKind()) {
    case SpecialCreate:
        if (!firstConstructor) firstConstructor = method;
        break;
    case SpecialDestroy:
        if (!destructor) destructor = method;
        break;
    case SpecialAssign:
        if (!assignMethod) assignMethod = method;
        break;
    default: break;
    }
}

Symbol* Class::AddConstant(const char* text, int32_t type, Expression* value, uint32_t flagBits) {
    Module* module = GetModule();
    if (!text || !*text || !module || FindMember(text, false)) {
        // The function owns the value from the moment of the call, so it is freed even when the
        // constant is refused. A taken name is refused without a message, unlike in AddMember and
        // AddVariable.
        delete value;
        return nullptr;
    }
    auto* constant = new Constant(text, type, value, block);
    if (!Namespace::AddMember(constant)) {
        delete constant;
        return nullptr;
    }
    constant->SetFlagBits(AccessDefaulted(flagBits, SymPrivate) & SymAccessMask, SymAccessMask);
    return constant;
}

// A nested type lives in the class's enclosing scope and is filed as a class member.
Symbol* Class::FileNestedType(Symbol* type, uint32_t flagBits) {
    if (!Namespace::AddMember(type)) {
        // The type is consumed either way: on failure it is already deleted, so callers may use
        // only the returned pointer.
        delete type;
        return nullptr;
    }
    type->SetFlagBits(AccessDefaulted(flagBits, SymPublic) & SymAccessMask, SymAccessMask);
    return type;
}

Symbol* Class::AddEnum(const char* text, uint32_t flagBits) {
    Module* module = GetModule();
    // A name already held by the class or an ancestor gives null and no message; reporting it is
    // left to the caller. AddStruct and AddUnion follow the same rule.
    if (!text || !*text || !module || FindMember(text, false)) return nullptr;
    return FileNestedType(new Enum(text, module), flagBits);
}

Symbol* Class::AddStruct(const char* text, uint32_t flagBits) {
    Module* module = GetModule();
    if (!text || !*text || !module || FindMember(text, false)) return nullptr;
    return FileNestedType(new Struct(text, module, DtypeStructType), flagBits);
}

Symbol* Class::AddUnion(const char* text, uint32_t flagBits) {
    Module* module = GetModule();
    if (!text || !*text || !module || FindMember(text, false)) return nullptr;
    return FileNestedType(new Union(text, module), flagBits);
}

Method* Class::CreateMethod(const char* text, int32_t type, uint32_t flagBits) {
    // The method is made but not yet filed. It belongs to the caller until AddMethodProc accepts
    // it.
    return new Method(this, text, type, block, AccessDefaulted(flagBits, SymPublic),
                      GetClassBlock());
}

// A generated special method: filed, marked generated, with its object parameter.
Method* Class::GenerateSpecial(const char* text) {
    Method* method = CreateMethod(text, DtypeSub, SymPublic);
    method->SetLine(line);
    if (!AddMethodProc(method)) {
        delete method;
        return nullptr;
    }
    method->SetGenerated(true);
    method->AddObjectParameter(this, true);
    return method;
}

void Class::AddDefaultMethods() {
    // The declared constructors are sorted before any is generated. One without parameters becomes
    // the default; one with two parameters, both optional, has count 2 and required 0 and becomes
    // the optional-arguments constructor. The first of each sort is kept.
    for (Method* m = firstConstructor; m; m = static_cast<Method*>(m->NextOverload())) {
        int32_t required = 0;
        const int32_t count = m->ParamCount(&required);
        if (count == 0 && !defaultConstructor) defaultConstructor = m;
        if (count > 0 && required == 0 && !optionalArgsConstructor) optionalArgsConstructor = m;
    }
    // An external class has its choices made above but gets no generated methods.
    if (IsExternal()) return;
    if (!defaultConstructor) {
        // This also happens when the class declares only constructors that take parameters. The
        // generated one then joins them as an overload, and firstConstructor keeps pointing at the
        // declared one.
        defaultConstructor = GenerateSpecial(SpecialName(SpecialCreate));
        if (defaultConstructor && !firstConstructor) firstConstructor = defaultConstructor;
    }
    // The result need not be stored, because AddMethodProc passes the method to FileSpecial, which
    // fills in destructor.
    if (!destructor) GenerateSpecial(SpecialName(SpecialDestroy));
    if (assignMethod) return;
    Method* method = GenerateSpecial(SpecialName(SpecialAssign));
    if (!method) return;
    // A generated assignment takes the object to copy from as "src", typed as this class, after
    // the object parameter that GenerateSpecial has already added.
    auto* source = new Parameter("src", DtypeUserType, PassByVal, false, nullptr, GetModule());
    source->SetUserType(this);
    source->SetDataType(DtypeClass);
    source->SetLine(line);
    method->AttachParameter(source, false);
}

// ---- Lookup ----

Symbol* Class::FindMember(const char* text, bool withMixins) {
    if (!text || !*text) return nullptr;
    const char* colons = std::strstr(text, "::");
    if (colons) {
        const size_t length = static_cast<size_t>(colons - text);
        // The lengths must agree as well as the letters, so "Poi::x" does not match a class Point.
        // An empty scope, as in "::x", matches any class.
        const bool matches =
            length == 0 || (std::strlen(Name()) == length &&
                            CompareNoCaseN(text, Name(), static_cast<int>(length)) == 0);
        if (matches)
            if (Symbol* found = memberTable->Lookup(colons + 2, 0)) return found;
    } else if (Symbol* found = memberTable->Lookup(text, 0)) {
        return found;
    }
    if (base)
        if (Symbol* found = base->FindMember(text, withMixins)) return found;
    if (!withMixins || !mixinImports) return nullptr;
    // The imports are filed under bare names, so the scope is cut off first. This class's imports
    // come last, after the whole chain of ancestors.
    return static_cast<SymTab*>(mixinImports)->Lookup(AfterScope(text), 0);
}

// "Class::Method(a)" names the overload the arguments fit; without arguments, the one
// that takes none, else the first. A constructor that no overload fits is left to the
// constructor check, which names the count of arguments.
Symbol* Class::LookupScoped(const char* text, ExprList* args) {
    Symbol* found = Find(text);
    auto* method = found && found->Kind() == SymMethod ? static_cast<Method*>(found) : nullptr;
    // Ordinary names with arguments take the common overload choice. Constructors go on below,
    // where a poor fit gives back the first overload instead of an overload error.
    if (args && !(method && method->SpecialKind() == SpecialCreate))
        return Block::ChooseOverload(found, args, text);
    if (!method) return found;
    ExprList none(nullptr);
    SymList matching(false);
    SymList other(false);
    method->SplitOverloads(&matching, &other, args ? args : &none);
    // Only a single match is decisive. With none or several, the symbol found by name is returned.
    return matching.Count() == 1 ? matching.At(0) : found;
}

bool Class::IsDerivedFrom(const Class* a, const Class* b) {
    if (!b) return false;
    // The walk starts at a itself, so a class counts as derived from itself. A null a gives false,
    // which lets MixinMemberFor pass a member class without testing it.
    for (const Class* c = a; c; c = c->base)
        if (c == b) return true;
    return false;
}

bool Class::IsSameOrDerived(const Class* other) const {
    if (!other) return false;
    return other == this || IsDerivedFrom(this, other);
}

bool Class::IsClassOf(const Class* other, bool derivedAllowed) const {
    if (!other) return false;
    if (other == this) return true;
    // The direction is the reverse of IsSameOrDerived: here the other class must descend from this
    // one.
    return derivedAllowed && IsDerivedFrom(other, this);
}

Class* Class::ClassOfExpr(Expression* expression) {
    if (!expression || expression->DataType() != DtypeClass) return nullptr;
    Symbol* symbol = expression->GetSymbol();
    auto* variable = AsVariable(symbol);
    // An object's class comes from its variable's type, and for a call from the procedure's return
    // type. The dynamic_cast turns any other user type into null.
    if (variable) return dynamic_cast<Class*>(variable->GetUserType(true));
    if (auto* procedure = dynamic_cast<Procedure*>(symbol))
        return dynamic_cast<Class*>(procedure->ReturnUserType());
    return nullptr;
}

bool Class::IsClassOfExpr(Expression* expression, bool derivedAllowed) const {
    return IsClassOf(ClassOfExpr(expression), derivedAllowed);
}

bool Class::Contains(const Class* other) const {
    if (!other) return false;
    if (other == this) return true;
    if (base && base->Contains(other)) return true;
    for (int32_t i = 0; i < mixinMembers.Count(); i++) {
        Class* included = static_cast<MixinMember*>(mixinMembers.At(i))->MemberClass();
        // The search is recursive through bases and mixins, so a class held several levels down is
        // found too. A mixin member whose class is not set is skipped.
        if (included && included->Contains(other)) return true;
    }
    return false;
}

bool Class::IncludesClass(const Class* other) const {
    if (!other) return false;
    for (const Class* c = other; c; c = c->base)
        for (int32_t i = 0; i < c->mixinMembers.Count(); i++) {
            Class* included = static_cast<MixinMember*>(c->mixinMembers.At(i))->MemberClass();
            // The question is asked from the included side: does the other class, or one of its
            // ancestors, directly include this class or a class derived from it?
            if (included && IsDerivedFrom(included, this)) return true;
        }
    return false;
}

MixinMember* Class::MixinMemberFor(const Class* other) const {
    if (!other) return nullptr;
    for (const Class* c = this; c; c = c->base)
        for (int32_t i = 0; i < c->mixinMembers.Count(); i++) {
            auto* member = static_cast<MixinMember*>(c->mixinMembers.At(i));
            if (IsDerivedFrom(member->MemberClass(), other)) return member;
        }
    return nullptr;
}

bool Class::IsMemberName(const Symbol* symbol) {
    // The match is by name and not by identity, so a symbol from elsewhere that shares its name
    // with a member is judged by that member.
    Symbol* found = symbol ? Find(symbol->Name()) : nullptr;
    if (!found) return false;
    if (found->Kind() == SymVariable || found->Kind() == SymProgMem ||
        found->Kind() == SymPersistent)
        return true;
    return found->Kind() == SymMethod && (found->Flags() & ClassStatic);
}

bool Class::IsOrdinaryMemberName(const char* text) {
    if (!text || std::strstr(text, "::") || std::strchr(text, '.')) return false;
    return SpecialKindOf(text) == SpecialNone;
}

Method* Class::FindBySignature(const char* signature, bool ownOnly) const {
    if (!signature) return nullptr;
    // With ownOnly the loop ends after this class. Otherwise the nearest class holding the
    // signature answers, so an override is found before the method it overrides.
    for (const Class* c = this; c; c = ownOnly ? nullptr : c->base) {
        Symbol* found = c->signatureTable ? c->signatureTable->Lookup(signature, 0) : nullptr;
        if (found) return static_cast<Method*>(static_cast<AltKeySym*>(found)->Object());
    }
    return nullptr;
}

void Class::AddSignature(Method* method, const char* signature) {
    if (!method || !signature) return;
    if (!signatureTable) signatureTable = new SymTab(block, SymTabLocal);
    // Only this class's table is asked, so repeating an ancestor's signature is allowed. A repeat
    // within the class is reported and the first method stays filed.
    if (Symbol* present = signatureTable->Lookup(signature, 0)) {
        method->Error(MsgError, "%s: a method with this signature is defined at line %u", signature,
                      present->Line());
        return;
    }
    auto* entry = new AltKeySym(signature, true, method);
    entry->SetLine(method->Line());
    if (!signatureTable->Add(entry)) delete entry;
}

// ---- Special methods ----

Method* Class::DefaultConstructor(bool ownOnly) const {
    // The nearest class with a default constructor answers. Destructor and AssignMethod walk in
    // the same way, so with ownOnly false a caller may receive an ancestor's method.
    for (const Class* c = this; c; c = ownOnly ? nullptr : c->base)
        if (c->defaultConstructor) return c->defaultConstructor;
    return nullptr;
}

Method* Class::Destructor(bool ownOnly) const {
    for (const Class* c = this; c; c = ownOnly ? nullptr : c->base)
        if (c->destructor) return c->destructor;
    return nullptr;
}

Method* Class::AssignMethod(bool ownOnly) const {
    for (const Class* c = this; c; c = ownOnly ? nullptr : c->base)
        if (c->assignMethod) return c->assignMethod;
    return nullptr;
}

Method* Class::OwnSpecialMethod(int32_t kind) const {
    Method* method = kind == SpecialCreate    ? defaultConstructor
                     : kind == SpecialDestroy ? destructor
                     : kind == SpecialAssign  ? assignMethod
                                              : nullptr;
    // A method written by the user gives null here; the answer is limited to those GenerateSpecial
    // made.
    return method && method->IsGenerated() ? method : nullptr;
}

// Some constructor takes as many arguments (the object counting on both sides).
int32_t Class::CheckConstructorArgs(Block* scope, uint32_t atLine, ExprList* args) {
    if (!args || args->Count() == 0) return 0;
    // The extra one stands for the object. With two arguments, given is 3, and a constructor with
    // count 4 and required 2 accepts it since 4 >= 3 and 2 <= 3.
    const int32_t given = args->Count() + 1;
    for (Method* m = firstConstructor; m; m = static_cast<Method*>(m->NextOverload())) {
        int32_t required = 0;
        const int32_t count = m->ParamCount(&required);
        if (count >= given && required <= given) return 0;
    }
    const auto n = static_cast<uint32_t>(args->Count());
    ReportAtBlock(scope, atLine, MsgError, "no constructor for class \"%s\" takes %u parameter%s",
                  Name(), n, n == 1 ? "" : "s");
    return 1;
}

int32_t Class::FindConstructor(Expression* initializer, Block* scope, uint32_t atLine,
                               Method*& constructor, ExprList*& args) {
    constructor = nullptr;
    args = nullptr;
    // No initializer is not an error: both results stay null and the count is 0.
    if (!scope || !initializer) return 0;
    auto* term =
        initializer->Kind() == ExprKindTerm ? static_cast<ExprTerm*>(initializer) : nullptr;
    if (!term || term->TermClass() != TermName) {
        ReportAtBlock(scope, atLine, MsgError, "invalid object constructor");
        return 1;
    }
    std::string text = term->Text() ? term->Text() : "";
    // A lone "_" is shorthand for the constructor of the variable's own class, so for Point it
    // becomes "Point::_Create".
    if (text == "_") text = std::string(Name()) + "::" + SpecialName(SpecialCreate);
    int32_t errors = 0;
    const size_t colons = text.find("::");
    if (colons != std::string::npos && CompareNoCase(text.substr(0, colons).c_str(), Name()) != 0) {
        ReportAtBlock(scope, atLine, MsgError,
                      "the class name specified in the constructor \"%s\" doesn't match the "
                      "variable's class",
                      text.c_str());
        errors++;
    }
    const std::string method = colons == std::string::npos ? text : text.substr(colons + 2);
    // Tested even after a wrong class name, so one initializer can report both mistakes and answer
    // 2.
    if (SpecialKindOf(method.c_str()) != SpecialCreate) {
        ReportAtBlock(scope, atLine, MsgError, "invalid constructor method name \"%s\"",
                      text.c_str());
        errors++;
    }
    if (errors) return errors;
    if (colons == std::string::npos) text = std::string(Name()) + "::" + method;
    // Without an argument list the default constructor is taken, an ancestor's if need be. The
    // term is left untouched and args stays null.
    if (!term->Arguments()) {
        constructor = DefaultConstructor(false);
        return 0;
    }
    // The term now carries the qualified name, so its type inference looks the constructor up in
    // this class. The context must be set before InferType and Check run.
    term->SetText(text.c_str(), true, -1);
    term->SetContext(scope, scope->GetProcedure());
    errors = term->InferType(0);
    errors += term->Check(3, 1);
    if (errors) return errors;
    constructor = dynamic_cast<Method*>(term->GetSymbol());
    // The list still belongs to the term, so it lives no longer than the initializer.
    args = term->Arguments();
    return 0;
}

int32_t Class::CheckAssignMethod() { return assignMethod ? assignMethod->Check() : 0; }

// ---- Use ----

void Class::MarkSpecials(bool used) {
    for (Symbol* s :
         {static_cast<Symbol*>(defaultConstructor), static_cast<Symbol*>(optionalArgsConstructor),
          static_cast<Symbol*>(destructor), static_cast<Symbol*>(base)})
        if (s) s->MarkUse(used);
}

// The types of the members and the special methods follow the class's use.
void Class::MarkUses(bool used) {
    // Types can refer back to each other, for example through a member whose type leads to this
    // class. A nested call then adjusts just the symbol's own count and stops the recursion.
    if (marked) {
        MarkSymbol(used);
        return;
    }
    marked = true;
    for (Symbol* s = memberTable->Head(); s; s = s->NextInTable()) {
        auto* member = dynamic_cast<AggregateMbr*>(s);
        UserType* type =
            member && member->IsAggregateTyped() ? member->GetUserType(false) : nullptr;
        if (type) type->MarkUse(used);
    }
    MarkSpecials(used);
    // Cleared again, because the flag guards one walk. The next use must go through the members
    // once more.
    marked = false;
    MarkSymbol(used);
}

// The class symbol's own count.
void Class::MarkSymbol(bool used) {
    if (used)
        Symbol::MarkUsed();
    else
        Symbol::MarkUnused();
}

void Class::MarkUsed() { MarkUses(true); }

void Class::MarkUnused() { MarkUses(false); }

void Class::CountDerivedUse(bool add) {
    // The class itself is counted as well as each ancestor, so calls with true and false must pair
    // up for the counts to return to zero.
    for (Class* c = this; c; c = c->base) c->derivedUseCount += add ? 1 : -1;
}

// The methods in use (or kept) run the flow pass of the level; a method reached only
// through a table is one of them.
void Class::PropagateLevel(int16_t value) {
    if (memberTable) memberTable->PropagateLevels(value);
    FlowPass(value);
}

void Class::Finish() { finished = true; }

bool Class::NeedsAttr(uint32_t mask) const {
    // HasTypeAttr can lead back to this class through a member's type. The nested call answers
    // false and leaves the result to the outer walk.
    if (walking) return false;
    walking = true;
    bool found = false;
    for (Symbol* s = memberTable->Head(); s && !found; s = s->NextInTable())
        if (s->Kind() == SymClassMember) found = static_cast<ClassMember*>(s)->HasTypeAttr(mask);
    walking = false;
    return found || (base && base->NeedsAttr(mask));
}

uint32_t Class::ObjectNeeds() const {
    if (IsCpp()) return 0;
    uint32_t bits = 0;
    // A virtual table pointer needs set-up even when no constructor was written, so it sets the
    // same bit as one.
    if ((needs & (NeedsInit | NeedsUserConstructor)) || hasVirtual || needsVtablePointer)
        bits |= NeedsInit;
    if (needs & (NeedsCleanup | NeedsUserDestructor)) bits |= NeedsCleanup;
    if (needs & (NeedsAssign | NeedsUserAssign)) bits |= NeedsAssign;
    // The base's needs are added, since each object contains its base part. A class with virtual
    // methods whose base has a user destructor needs both set-up and cleanup.
    return bits | (base ? base->ObjectNeeds() : 0);
}

void Class::MarkObjectMethods(bool used) {
    const uint32_t bits = ObjectNeeds();
    // Ancestors are searched too, because the need may come from the base. Where no class supplies
    // the method the entry is null and is skipped below.
    Method* methods[] = {bits & NeedsInit ? DefaultConstructor(false) : nullptr,
                         bits & NeedsCleanup ? Destructor(false) : nullptr,
                         bits & NeedsAssign ? AssignMethod(false) : nullptr};
    for (Method* method : methods) {
        if (method && used)
            method->MarkUsed();
        else if (method)
            method->MarkUnused();
    }
    if (used && (bits & NeedsAssign)) MarkAssignmentUsed(true);
}

void Class::EmitClear(CodeGen*, Code*) {}
void Class::EmitDestroy(CodeGen*, Code*) {}

void Class::WriteListing(FILE* file) {
    if (!file) return;
    std::fprintf(file, "Class %s\n", Name());
    for (Symbol* s = memberTable->Head(); s; s = s->NextInTable())
        std::fprintf(file, "  %s\n", s->Name());
    std::fputs("End Class", file);
}

void Class::EmitDeclaration(CodeGen*, FILE*) {}

int32_t Class::CheckAfterParse() {
    // The check runs once per class. Later calls answer 0, so the errors are counted a single
    // time.
    if (afterParseChecked) return 0;
    afterParseChecked = true;
    int32_t errors = 0;
    for (Symbol* s = memberTable->Head(); s; s = s->NextInTable()) {
        if (s->Kind() != SymMethod) continue;
        // The table walk reaches a method name once, so its overloads are followed separately.
        // Generated methods are left out.
        for (auto* m = static_cast<Method*>(s); m; m = static_cast<Method*>(m->NextOverload()))
            if (!m->IsGenerated()) errors += m->CheckAfterParse();
    }
    return errors;
}

void Class::AddHelperProc(Procedure* procedure) {
    if (procedure) extraHelpers.Add(procedure, true);
}
