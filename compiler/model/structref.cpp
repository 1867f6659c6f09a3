#include "compiler/model/structref.h"

#include <cstdlib>
#include <cstring>

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/core/exceptions.h"
#include "compiler/core/module.h"
#include "compiler/core/symtab.h"
#include "compiler/model/strings.h"
#include "compiler/model/structure.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/expression.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"

namespace {

// Capability codes that a reference whose state flag is clear refuses.
bool StateBound(int32_t code) { return code == 1 || code == 3 || code == 4; }

}  // namespace

// ---- Struct: the member table of a variable ----

SymTab* Struct::MakeRefTable(Variable* variable) {
    if (!variable || !memberTable) return nullptr;
    Block* scope = variable->GetBlock();
    auto* table = new SymTab(scope, SymTabLocal);
    for (Symbol* s = memberTable->Head(); s; s = s->NextInTable()) {
        if (s->Kind() != SymStructMember) continue;
        auto* member = static_cast<StructMember*>(s);
        auto* ref =
            new StructRef(this, member, variable, member->Name(), member->DataType(), scope);
        ref->SetStorageClass(variable->StorageClass());
        bool entered = false;
        try {
            entered = table->AddOrThrow(ref);
        } catch (SymException) {}
        if (!entered) delete ref;
    }
    return table;
}

// ---- AggregateRef ----

AggregateRef::AggregateRef(const char* text, int32_t type, Variable* host, Block* scope)
    : Alias(text, type, host, 0, scope), hostVariable(host) {}

AggregateRef::~AggregateRef() {
    delete stringProxy;
    std::free(indexText);
}

void AggregateRef::MakeStringProxy(int32_t stringKind) {
    switch (stringKind) {
    case DtypeStrKind42: stringProxy = new AllocStr(Name(), block); break;
    case DtypeStrFixed: stringProxy = new FixedStr(Name(), block); break;
    case DtypeStrBounded: stringProxy = new BoundedStr(Name(), block); break;
    default: break;
    }
}

void AggregateRef::Emit(CodeGen* gen, Code* out, bool addressOf) {
    EmitCName(gen, out, dataType, addressOf);
}

void AggregateRef::SetCPrefix(const char* text, bool keep) {
    Alias::SetCPrefix(text, keep);
    if (stringProxy) stringProxy->SetCPrefix(text, keep);
}

bool AggregateRef::IsPrivate() const { return (flags & SymPrivate) != 0; }

bool AggregateRef::IsReferenced() const { return ReferenceVar::IsReferenced(); }
uint32_t AggregateRef::UseCount() const { return ReferenceVar::UseCount(); }

// Marking a reference marks its members, and so its string proxy.
void AggregateRef::MarkMembersUsed() {
    if (stringProxy) stringProxy->MarkUsed();
    Variable::MarkMembersUsed();
}

void AggregateRef::MarkMembersUnused() {
    if (stringProxy) stringProxy->MarkUnused();
    Variable::MarkMembersUnused();
}

// The reference takes the host's storage; its string proxy is named after the host.
int32_t AggregateRef::Check() {
    if (!hostVariable) ThrowInternal("missing variable data");
    if (CheckDone()) return 0;
    const int32_t errors = Alias::Check();
    SetStorageClass(hostVariable->StorageClass());
    SetVolatile(hostVariable->IsVolatile());
    if (stringProxy) {
        OwnedStr name(NameCopy());
        stringProxy->SetName(name.get(), true);
    }
    return errors;
}

void AggregateRef::EmitInit(CodeGen* gen, Code* out) {
    if (stringProxy) stringProxy->EmitInit(gen, out);
    Variable::EmitInit(gen, out);
}

void AggregateRef::EmitClear(CodeGen* gen, Code* out) {
    if (stringProxy) stringProxy->EmitClear(gen, out);
    Variable::EmitClear(gen, out);
}

void AggregateRef::EmitDestroy(CodeGen* gen, Code* out) {
    if (stringProxy) stringProxy->EmitDestroy(gen, out);
    Variable::EmitDestroy(gen, out);
}

// The reference lies at the member's offset in its host.
void AggregateRef::SetAddress(uint32_t value, bool tentative) {
    value += MemberByteOffset();
    Variable::SetAddress(value, tentative);
    if (stringProxy) stringProxy->SetAddress(value, tentative);
}

bool AggregateRef::QueryCapability(int32_t code) const {
    if (StateBound(code) && !StateFlag()) return false;
    return Variable::QueryCapability(code);
}

char* AggregateRef::MemberPath(char* hostText, bool withIndex) const {
    char* text = hostText;
    if (withIndex && indexText) text = StrAppendN(text, indexText);
    text = StrAppendN(text, ".");
    text = StrAppendN(text, CPrefix());
    return StrAppendN(text, Name());
}

char* AggregateRef::NameCopy() const {
    return MemberPath(hostVariable ? hostVariable->NameCopy() : StrDupN(""), false);
}

char* AggregateRef::PrefixedName(const char* prefix) const {
    return MemberPath(hostVariable ? hostVariable->PrefixedName(prefix) : StrDupN(prefix), true);
}

void AggregateRef::EmitStrDesc(CodeGen* gen, Code* out, ExprList* indexes, ExprTerm* qualifier,
                               bool asAddress) {
    EmitCAccess(gen, out, 0, indexes, qualifier, asAddress);
}

void AggregateRef::StrCast(CodeGen* gen, Code* out) {
    if (stringProxy) stringProxy->StrCast(gen, out);
}

uint32_t AggregateRef::MemberOffset(uint32_t* bitOffset) const {
    if (bitOffset) *bitOffset = 0;
    return 0;
}

void AggregateRef::EmitCName(CodeGen* gen, Code* out, int32_t, bool address) {
    if (!out) return;
    if (address) {
        if (dataType == DtypeStr) StrCast(gen, out);
        if (!dimensionCount) out->Append("&");
    }
    Symbol::EmitCName(gen, out, 0);
}

// The member's C text: the name, its indexes (each less its low bound) and each
// qualifier behind "->" when what comes before it is a reference, else ".".
void AggregateRef::EmitCAccess(CodeGen* gen, Code* out, int32_t type, ExprList* indexes,
                               ExprTerm* qualifiers, bool address) {
    if (!gen || !out || !gen->IsC()) return;
    if (address) {
        Symbol* first = qualifiers ? qualifiers->GetSymbol() : this;
        auto* tested = dynamic_cast<Variable*>(first);
        if (!tested || !tested->DimensionCount() || indexes) out->Append("&");
    }
    EmitCName(gen, out, type, false);
    WriteCElementRef(gen, out, indexes);
    bool byRef = (flags & VarByRef) && !indexes;
    for (ExprTerm* q = qualifiers; q; q = dynamic_cast<ExprTerm*>(q->Qualifier())) {
        out->Append(byRef ? "->" : ".");
        Symbol* symbol = q->GetSymbol();
        if (symbol) symbol->EmitCName(gen, out, 0);
        auto* variable = dynamic_cast<Variable*>(symbol);
        if (variable) variable->WriteCElementRef(gen, out, q->Arguments());
        byRef = symbol && (symbol->Flags() & VarByRef);
    }
}

void AggregateRef::AppendIndex(uint32_t n) {
    char piece[16];
    std::snprintf(piece, sizeof piece, "[%u]", n);
    indexText = StrAppendN(indexText, piece);
}

void AggregateRef::SetIndexText(const char* text, bool copy) {
    std::free(indexText);
    indexText = nullptr;
    if (text && *text)
        indexText = copy ? StrDupN(text) : const_cast<char*>(text);
    else if (text && !copy)
        std::free(const_cast<char*>(text));
}

const char* AggregateRef::IndexText(bool emptyWhenNone) const {
    if (indexText) return indexText;
    return emptyWhenNone ? "" : nullptr;
}

void AggregateRef::UpdateProxyName() {
    if (!stringProxy) return;
    stringProxy->SetAltName(PrefixedName(""), false);
}

void AggregateRef::ClearElement() {
    if (stringProxy) stringProxy->SetAltName(nullptr, false);
    SetIndexText(nullptr, false);
}

// ---- StructRef ----

StructRef::StructRef(Struct* owner, StructMember* of, Variable* host, const char* text,
                     int32_t type, Block* scope)
    : AggregateRef(text, type, host, scope), structure(owner), member(of) {
    if (!member) return;
    flags |= member->Flags() & (VarByRef | VarImplicit1D);
    SetIdentifierCheck(member->IdentifierCheck());
    if (TypeHasAttr(type, AttrUserType)) SetUserType(member->GetUserType(false));
    MakeStringProxy(member->StringKind());
    if (host) {
        SetOwnerInfo(host->Owner());
        SetClass(host->GetClass());
        line = host->Line();
    }
    if (stringProxy) {
        stringProxy->SetClass(GetClass());
        stringProxy->CopyDimensions(member);
    }
    CopyDimensions(member);
}

StructRef::~StructRef() = default;

const char* StructRef::CPrefix() const {
    return structure && structure->HasExternalCName() ? "" : "vm_";
}

bool StructRef::IsPrivate() const {
    return (member && member->IsPrivate()) || AggregateRef::IsPrivate();
}

int32_t StructRef::Check() {
    if (checking) return 0;
    if (!member) ThrowInternal("missing member data");
    if (!structure) ThrowInternal("missing structure data");
    checking = true;
    const int32_t errors = AggregateRef::Check();
    checking = false;
    return errors;
}

// A private member is reachable only inside the module that declared it, its
// procedures included.
int32_t StructRef::CheckAccess(Block* from, uint32_t atLine) {
    Module* user = from ? from->GetModule() : nullptr;
    if (!IsPrivate() || !member || !user || user == member->GetModule()) return 0;
    ReportAtBlock(from, atLine, MsgError,
                  "private structure member \"%s\" is not accessible in module \"%s\"", Name(),
                  user->Name() ? user->Name() : "");
    return 1;
}

int32_t StructRef::CheckIndexing(Block* scope, uint32_t atLine, ExprList* indexes, int32_t mode) {
    return member ? member->CheckIndexing(scope, atLine, indexes, mode)
                  : AggregateRef::CheckIndexing(scope, atLine, indexes, mode);
}

uint32_t StructRef::MemberOffset(uint32_t* bitOffset) const {
    if (!structure || !member) return AggregateRef::MemberOffset(bitOffset);
    if (bitOffset) *bitOffset = member->BitOffset();
    return member->Offset();
}

bool StructRef::IsArray() const { return member ? member->IsArray() : isArray; }

int32_t StructRef::CheckPublicType() {
    if (!structure || structure->IsPrivate()) return 0;
    return AggregateRef::CheckPublicType();
}

// ---- AggregateRef: TQVM access at the member's offset in the host ----

void AggregateRef::EmitVmLoad(CodeGen* gen, int32_t wantedType, Code* out, Expression* index,
                              uint32_t offset) {
    hostVariable->EmitVmLoad(gen, wantedType, out, index, offset + MemberByteOffset());
}

void AggregateRef::EmitVmAddress(CodeGen* gen, int32_t wantedType, Code* out, ExprList* indexes,
                                 uint32_t offset) {
    if (!indexes) {
        hostVariable->EmitVmAddress(gen, wantedType, out, nullptr, offset + MemberByteOffset());
        return;
    }
    Expression* index = BuildIndexExpr(indexes, 0);
    hostVariable->EmitVmLoad(gen, wantedType, out, index, offset + MemberByteOffset());
    delete index;
}

void AggregateRef::EmitVmStore(CodeGen* gen, int32_t valueType, int32_t targetType, Code* out,
                               Expression* index, uint32_t offset) {
    hostVariable->EmitVmStore(gen, valueType, targetType, out, index, offset + MemberByteOffset());
}

void AggregateRef::EmitVmStoreElement(CodeGen* gen, int32_t valueType, Code* out, ExprList* indexes,
                                      uint32_t offset) {
    hostVariable->EmitVmStoreElement(gen, valueType, out, indexes, offset + MemberByteOffset());
}
