/*
 * Makes the members of a structure variable usable as variables of their own. MakeRefTable builds
 * a StructRef for each member it finds, and StructRef takes the offset, flags, dimensions and C
 * prefix from that member. AggregateRef does the shared work: for TQVM it passes loads and stores
 * on to the host with the member's offset added, and for C it writes the member's name and access
 * text. A host may itself be a reference, so offsets, names and write permission build up along
 * the chain. A ByRef member holds only an address in the host, which is pushed first and then used
 * by an indirect opcode.
 */
#include "compiler/model/structref.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/core/exceptions.h"
#include "compiler/core/module.h"
#include "compiler/core/symtab.h"
#include "compiler/model/strings.h"
#include "compiler/model/structure.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/expression.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"

namespace {

// A Bit or Nibble member kept in place: the host reaches it by the index of its bits.
bool InHostBits(const Variable* member) {
    const int32_t type = member->DataType();
    // A ByRef member is left out because the host then holds an address and not the bits
    // themselves.
    return (type == DtypeBit || type == DtypeNibble) && !(member->Flags() & VarByRef);
}

// Capability codes that a reference whose state flag is clear refuses.
bool StateBound(int32_t code) { return code == 1 || code == 3 || code == 4; }

}  // namespace

// ---- Struct: the member table of a variable ----

SymTab* Struct::MakeRefTable(Variable* variable) {
    // Null means there is nothing to refer to. A member table without structure members gives an
    // empty table instead.
    if (!variable || !memberTable) return nullptr;
    Block* scope = variable->GetBlock();
    auto* table = new SymTab(scope, SymTabLocal);
    for (Symbol* s = memberTable->Head(); s; s = s->NextInTable()) {
        if (s->Kind() != SymStructMember) continue;
        auto* member = static_cast<StructMember*>(s);
        // The reference gets the variable's block, not the structure's, since it lives where the
        // variable does.
        auto* ref =
            new StructRef(this, member, variable, member->Name(), member->DataType(), scope);
        ref->SetStorageClass(variable->StorageClass());
        // If the table turns the reference down, by returning false or by throwing SymException,
        // the reference belongs to nobody and is deleted here. The walk then goes on with the next
        // member.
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

// The index text is released with free, not delete, so whatever SetIndexText takes over must come
// from the malloc family.
AggregateRef::~AggregateRef() {
    delete stringProxy;
    std::free(indexText);
}

// Other kinds leave the proxy null, which is why its users test it first. The pointer is set
// without releasing an earlier proxy, so this is to run once per reference, as it does from the
// StructRef constructor.
void AggregateRef::MakeStringProxy(int32_t stringKind) {
    switch (stringKind) {
    case DtypeStrKind42: stringProxy = new AllocStr(Name(), block); break;
    case DtypeStrFixed: stringProxy = new FixedStr(Name(), block); break;
    case DtypeStrBounded: stringProxy = new BoundedStr(Name(), block); break;
    default: break;
    }
}

// A sub-byte value cannot be named or have its address taken directly in C, so it goes through an
// access call. Other types are written by name.
void AggregateRef::Emit(CodeGen* gen, Code* out, bool addressOf) {
    if (IsSubByteType()) {
        WriteAccessCall(gen, out, addressOf ? AccessAddress : AccessGet, dataType, nullptr,
                        nullptr);
        return;
    }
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
    // The host is required because storage class, volatility and the TQVM access are all taken
    // from it.
    if (!hostVariable) ThrowInternal("missing variable data");
    if (CheckDone()) return 0;
    const int32_t errors = Alias::Check();
    SetStorageClass(hostVariable->StorageClass());
    SetVolatile(hostVariable->IsVolatile());
    if (stringProxy) {
        // The proxy gets the path without index text: a host whose NameCopy gives "p" and a member
        // x with the prefix "vm_" make "p.vm_x".
        OwnedStr name(NameCopy());
        stringProxy->SetName(name.get(), true);
    }
    return errors;
}

// The proxy's code comes ahead of the variable's, here as in EmitClear and EmitDestroy.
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
    // The caller passes the host's address. With 100 and a member at byte 6, both the reference
    // and its proxy get 106; the proxy is given the finished sum because it is not to add the
    // offset again.
    value += MemberByteOffset();
    Variable::SetAddress(value, tentative);
    if (stringProxy) stringProxy->SetAddress(value, tentative);
}

// A member of a read-only host (a structure passed ByVal) is read-only too, at any depth.
bool AggregateRef::QueryCapability(int32_t code) const {
    // Passing this test does not grant the capability: Variable still decides, as it does for the
    // other codes.
    if (StateBound(code) && !(StateFlag() && HostWritable())) return false;
    return Variable::QueryCapability(code);
}

// Walks outwards: for a.b.c the reference c tests b, and b then tests a. One clear state flag
// makes the whole chain read-only, and a host that is no reference ends the walk.
bool AggregateRef::HostWritable() const {
    if (!hostVariable) return true;
    if (!hostVariable->StateFlag()) return false;
    auto* outer = dynamic_cast<const AggregateRef*>(hostVariable);
    return !outer || outer->HostWritable();
}

// Takes over hostText, which must be a heap string, and returns the grown string for the caller to
// free. With host "p", index text "[2]" and member x under the prefix "vm_", the result is
// "p[2].vm_x", or "p.vm_x" without the index.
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
    // A chain to a Bit or Nibble member names that member's own bytes, as WriteAccessCall does.
    if (PackedAccess packed; qualifier && PackedMemberAccess(qualifier, asAddress, packed)) {
        Variable::BitNibAccessArgs(gen, out, packed.access, packed.type, indexes, qualifier,
                                   nullptr, nullptr, 0, packed.bit);
        return;
    }
    // Tested only without a qualifier: with one, the data addressed is the member at the end of
    // the chain, and this member's own type does not matter.
    if (!qualifier && IsSubByteData()) {
        WriteAccessCall(gen, out, asAddress ? AccessAddress : AccessGet, dataType, indexes,
                        nullptr);
        return;
    }
    EmitCAccess(gen, out, 0, indexes, qualifier, asAddress);
}

// C reaches a Bit or Nibble member's bytes by the member's name (through the host's
// pointer where the host is one), so the host's offset is not counted here.
void AggregateRef::WriteAccessCall(CodeGen* gen, Code* out, int32_t access, int32_t type,
                                   ExprList* indexes, ExprTerm* qualifier) {
    if (qualifier) {
        Variable::BitNibAccessArgs(gen, out, access, type, indexes, qualifier, nullptr, nullptr, 0,
                                   0);
        return;
    }
    // An index counts only when the member has dimensions. It reaches the call in one form and
    // never both: as an expression for access other than AccessAddress, or as a bit number for
    // AccessAddress. Without an index these are null and 0.
    const bool indexed = indexes && dimensionCount;
    std::unique_ptr<Expression> index(
        indexed && access != AccessAddress ? BuildIndexExpr(indexes, 0) : nullptr);
    const uint32_t bit = indexed && access == AccessAddress ? ReferencedBit(indexes, 0) : 0;
    Variable::BitNibAccessArgs(gen, out, access, type, nullptr, nullptr, index.get(), nullptr, 0,
                               bit);
}

// The member's own bytes, or those of the member its qualifier chain ends at.
void AggregateRef::EmitCPackedBytes(CodeGen* gen, Code* out, ExprList* indexes,
                                    ExprTerm* qualifier) {
    // An array named without a qualifier already stands for its address in C, so only that case
    // goes without "&".
    if (qualifier || !dimensionCount) out->Append("&");
    // Taken behind the "&", so that WriteCElementRef is given the start of the member's own text.
    const uint32_t start = out->Size();
    EmitCName(gen, out, dataType, false);
    WriteCElementRef(gen, out, start, indexes, qualifier, (flags & VarByRef) && !indexes);
}

int32_t AggregateRef::CheckPassedWhole(Block* scope, uint32_t atLine) {
    return CheckPassedBits(scope, atLine, nullptr, 3);
}

int32_t AggregateRef::CheckPassedBits(Block* scope, uint32_t atLine, ExprList* indexes,
                                      int32_t mode) {
    // Only modes 3 and 4 are checked here; others return no errors, as does data that is not
    // sub-byte. Without an index or dimensions, it is the member's own start bit that gets tested.
    if (!IsSubByteData() || (mode != 3 && mode != 4)) return 0;
    uint32_t start = 0;
    MemberOffset(&start);
    if (!indexes || !dimensionCount) return CheckPassedStart(scope, atLine, start);
    return CheckPassedElement(scope, atLine, indexes, start - bitShift);
}

void AggregateRef::StrCast(CodeGen* gen, Code* out) {
    if (stringProxy) stringProxy->StrCast(gen, out);
}

// The fallback for a reference without member data: byte 0 and bit 0. The bit offset is optional,
// but is always written when a pointer is given, so callers may rely on it.
uint32_t AggregateRef::MemberOffset(uint32_t* bitOffset) const {
    if (bitOffset) *bitOffset = 0;
    return 0;
}

void AggregateRef::EmitCName(CodeGen* gen, Code* out, int32_t, bool address) {
    if (!out) return;
    // The string cast goes in front of the "&" so that it applies to the address. An array name
    // needs no "&".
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
    // A member that holds the address of its data is that address, and read through it.
    const bool through = (flags & VarByRef) && !qualifiers && !(indexes && (flags & VarImplicit1D));
    if (address && !through) {
        // The first qualifier, or this member without one, decides about the "&": an array is left
        // without it unless indexes are given.
        Symbol* first = qualifiers ? qualifiers->GetSymbol() : this;
        auto* tested = AsVariable(first);
        if (!tested || !tested->DimensionCount() || indexes) out->Append("&");
    }
    const uint32_t start = out->Size();
    if (through && !address) out->Append("(*");
    EmitCName(gen, out, type, false);
    WriteCElementRef(gen, out, start, indexes);
    if (through && !address) out->Append(")");
    bool byRef = (flags & VarByRef) && !indexes;
    if (ExprTerm* q = qualifiers) {
        out->Append(byRef ? "->" : ".");
        Symbol* symbol = q->GetSymbol();
        if (symbol) symbol->EmitCName(gen, out, 0);
        auto* variable = AsVariable(symbol);
        if (variable) variable->WriteCElementRef(gen, out, start, q->Arguments());
        byRef = symbol && (symbol->Flags() & VarByRef);
    }
}

void AggregateRef::AppendIndex(uint32_t n) {
    // The largest value gives "[4294967295]", 12 characters and the terminator, so 16 bytes are
    // enough. Calls add up: 2 and then 5 give "[2][5]".
    char piece[16];
    std::snprintf(piece, sizeof piece, "[%u]", n);
    indexText = StrAppendN(indexText, piece);
}

void AggregateRef::SetIndexText(const char* text, bool copy) {
    // The old text is freed before the new one is read, so the pointer returned by IndexText must
    // not be passed in here.
    std::free(indexText);
    indexText = nullptr;
    // With copy false the reference takes ownership. Empty text is stored as null, and an empty
    // string that was handed over is freed at once, as nothing would keep it.
    if (text && *text)
        indexText = copy ? StrDupN(text) : const_cast<char*>(text);
    else if (text && !copy)
        std::free(const_cast<char*>(text));
}

// The text stays owned by the reference, and the pointer is good only until the index text is next
// changed.
const char* AggregateRef::IndexText(bool emptyWhenNone) const {
    if (indexText) return indexText;
    return emptyWhenNone ? "" : nullptr;
}

// Call this after changing the index text, since AppendIndex and SetIndexText leave the proxy's
// alternative name as it was. Unlike the name set by Check, this one includes the indexes.
void AggregateRef::UpdateProxyName() {
    if (!stringProxy) return;
    stringProxy->SetAltName(PrefixedName(""), false);
}

// Undoes both halves of an element selection. Clearing only the index text would leave the proxy
// naming the old element.
void AggregateRef::ClearElement() {
    if (stringProxy) stringProxy->SetAltName(nullptr, false);
    SetIndexText(nullptr, false);
}

// ---- StructRef ----

StructRef::StructRef(Struct* owner, StructMember* of, Variable* host, const char* text,
                     int32_t type, Block* scope)
    : AggregateRef(text, type, host, scope), structure(owner), member(of) {
    // Without a member the reference stays bare, and Check later throws for it.
    if (!member) return;
    // Only these two flags are taken over from the member; they select the indirect paths in the C
    // and TQVM access below.
    flags |= member->Flags() & (VarByRef | VarImplicit1D);
    SetIdentifierCheck(member->IdentifierCheck());
    if (TypeHasAttr(type, AttrUserType)) SetUserType(member->GetUserType(false));
    MakeStringProxy(member->StringKind());
    if (host) {
        SetOwnerInfo(host->Owner());
        SetClass(host->GetClass());
        line = host->Line();
    }
    // Has to follow MakeStringProxy and SetClass, because it needs the proxy to exist and passes
    // on the class just taken from the host.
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
    // A call that arrives while this check is still running returns 0, so a cycle of references
    // ends instead of recursing without limit.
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
    // Access passes when the using module is unknown or is the one that declared the member.
    // Modules are compared by identity, not by name.
    if (!IsPrivate() || !member || !user || user == member->GetModule()) return 0;
    ReportAtBlock(from, atLine, MsgError,
                  "private structure member \"%s\" is not accessible in module \"%s\"", Name(),
                  user->Name() ? user->Name() : "");
    return 1;
}

int32_t StructRef::CheckIndexing(Block* scope, uint32_t atLine, ExprList* indexes, int32_t mode) {
    // The member's own declaration judges the indexes. The bit position is examined only when that
    // succeeds, so a wrong index is not reported twice.
    const int32_t errors = member ? member->CheckIndexing(scope, atLine, indexes, mode)
                                  : AggregateRef::CheckIndexing(scope, atLine, indexes, mode);
    return errors ? errors : CheckPassedBits(scope, atLine, indexes, mode);
}

uint32_t StructRef::MemberOffset(uint32_t* bitOffset) const {
    if (!structure || !member) return AggregateRef::MemberOffset(bitOffset);
    if (bitOffset) *bitOffset = member->BitOffset();
    return member->Offset();
}

bool StructRef::IsArray() const { return member ? member->IsArray() : isArray; }

int32_t StructRef::CheckPublicType() {
    // A private structure is exempt from the public type check.
    if (!structure || structure->IsPrivate()) return 0;
    return AggregateRef::CheckPublicType();
}

// ---- AggregateRef: TQVM access at the member's offset in the host ----

AggregateRef::IndirectOps AggregateRef::IndirectOpsOf(int32_t type) {
    // The entries are load, store, step up and step down, and 0 means there is no such opcode. Bit
    // and Nibble are picked by type before the size is looked at. Sizes other than 1, 2 and 4 have
    // no opcodes.
    if (type == DtypeBit) return {GETBIT, PUTBIT, 0, 0};
    if (type == DtypeNibble) return {GETNIB, PUTNIB, 0, 0};
    if (type == DtypeStr) return {0, POPIS_S, 0, 0};
    if (IsAggregateType(type) || type == DtypeRef) return {0, 0, 0, 0};
    switch (DataTypeSize(type)) {
    case 1: return {PSHIS_B, POPIS_B, INCI_B, DECI_B};
    case 2: return {PSHIS_W, POPIS_W, INCI_W, DECI_W};
    case 4: return {PSHIS_D, POPIS_D, INCI_D, DECI_D};
    default: return {0, 0, 0, 0};
    }
}

void AggregateRef::PushReferencedData(CodeGen* gen, Code* out, Expression* index, uint32_t offset) {
    const bool implicit = flags & VarImplicit1D;
    // Leaves the address of the data on the stack. Without the implicit flag, the index selects
    // which of the member's held addresses is loaded. With it there is one held address and the
    // index is added to it: 1000 held, index value 6 and offset 4 give 1010.
    hostVariable->EmitVmLoad(gen, TargetAddrType, out, implicit ? nullptr : index,
                             MemberByteOffset());
    if (implicit && index) {
        index->GenerateCode(gen, TargetAddrType, out, 0);
        out->EmitByte(ADD_W);
    }
    out->EmitIncDec(static_cast<int32_t>(offset), TargetAddrType);
}

void AggregateRef::EmitVmLoad(CodeGen* gen, int32_t wantedType, Code* out, Expression* index,
                              uint32_t offset) {
    // Data kept in place is the host's own data further on. For a.b.c with b at 4 and c at 2, an
    // offset of 1 reaches a as 7, each reference adding its part.
    if (!(flags & VarByRef)) {
        hostVariable->EmitVmLoad(gen, wantedType, out, index, offset + MemberByteOffset());
        return;
    }
    PushReferencedData(gen, out, index, offset);
    // For DtypeRef the pushed address is itself the result. A type without a load opcode also
    // leaves just the address.
    if (wantedType != DtypeRef)
        if (const uint8_t load = IndirectOpsOf(wantedType).load) out->EmitByte(load);
}

void AggregateRef::EmitVmAddress(CodeGen* gen, int32_t wantedType, Code* out, ExprList* indexes,
                                 uint32_t offset) {
    if (InHostBits(this) && wantedType != DtypeRef) {
        // The host reads the member's bits, which then become the wanted type.
        std::unique_ptr<Expression> index(indexes ? BuildIndexExpr(indexes, 0) : nullptr);
        // The index expression is only borrowed by the host, so it must stay alive until the code
        // is written.
        hostVariable->EmitVmLoad(gen, dataType, out, index.get(), offset + MemberByteOffset());
        ConvertValue(gen, out, dataType, wantedType);
        return;
    }
    if (!indexes && !(flags & VarByRef)) {
        hostVariable->EmitVmAddress(gen, wantedType, out, nullptr, offset + MemberByteOffset());
        return;
    }
    // An element of a Bit or Nibble member passed on: the address of the byte it starts.
    if (IsSubByteData() && wantedType == DtypeRef && dimensionCount && !(flags & VarByRef)) {
        uint32_t bits = 0;
        const uint32_t bytes = MemberOffset(&bits);
        // If the member starts at byte 5 and ReferencedBit gives 13, the address is that of byte
        // 6: 13 / 8 adds 1, and the position within the byte is dropped.
        hostVariable->EmitVmAddress(gen, wantedType, out, nullptr,
                                    offset + bytes + ReferencedBit(indexes, bits) / 8);
        return;
    }
    std::unique_ptr<Expression> index(indexes ? BuildIndexExpr(indexes, 0) : nullptr);
    EmitVmLoad(gen, wantedType, out, index.get(), offset);
}

// A value of the address type stored with type DtypeAddressStore sets the address the
// member holds; any other goes where that address points.
void AggregateRef::EmitVmStore(CodeGen* gen, int32_t valueType, int32_t targetType, Code* out,
                               Expression* index, uint32_t offset) {
    if (!(flags & VarByRef)) {
        hostVariable->EmitVmStore(gen, valueType, targetType, out, index,
                                  offset + MemberByteOffset());
        return;
    }
    if (targetType == DtypeAddressStore) {
        // A value of type DtypeAddressStore is already an address and is treated as
        // TargetAddrType, so it is not converted as data.
        ConvertValue(gen, out, valueType == DtypeAddressStore ? TargetAddrType : valueType,
                     TargetAddrType);
        // The target is the slot in the host that holds the address, so the offset into the
        // referenced data plays no part. An implicit one-dimensional member has a single slot,
        // hence no index.
        hostVariable->EmitVmStore(gen, TargetAddrType, TargetAddrType, out,
                                  (flags & VarImplicit1D) ? nullptr : index, MemberByteOffset());
        return;
    }
    // The value is converted while it is on top of the stack. The address is pushed after it, and
    // the store opcode then finds both in that order.
    ConvertValue(gen, out, valueType, targetType);
    PushReferencedData(gen, out, index, offset);
    const uint8_t store = IndirectOpsOf(targetType).store;
    if (!store) ThrowInternal("unsupported data type for assignment operation");
    out->EmitByte(store);
}

// An element of an array member is the host's data at the member's element offset: the
// host has no dimensions of its own to place the member's indexes.
void AggregateRef::EmitVmStoreElement(CodeGen* gen, int32_t valueType, Code* out, ExprList* indexes,
                                      uint32_t offset) {
    // The host can take over only when the member is in place, is not an indexed array and is not
    // a Bit or Nibble. The rest goes through EmitVmStore with an index expression.
    if (!(flags & VarByRef) && !(indexes && dimensionCount) && !InHostBits(this)) {
        hostVariable->EmitVmStoreElement(gen, valueType, out, indexes, offset + MemberByteOffset());
        return;
    }
    std::unique_ptr<Expression> index(indexes ? BuildIndexExpr(indexes, 0) : nullptr);
    // An address store keeps its special type, and an aggregate member takes the value's type. Any
    // other member has the value converted to its own type.
    const int32_t target = valueType == DtypeAddressStore ? DtypeAddressStore
                           : IsAggregateType(dataType)    ? valueType
                                                          : dataType;
    EmitVmStore(gen, valueType, target, out, index.get(), offset);
}

void AggregateRef::EmitReferencedStep(CodeGen* gen, Code* out, Expression* index, uint32_t offset,
                                      bool up) {
    const IndirectOps ops = IndirectOpsOf(dataType);
    // Tested before anything is pushed, so an unsuitable type such as a string or Bit throws
    // without leaving half an operation in the code.
    if (!(up ? ops.up : ops.down))
        ThrowInternal(up ? "invalid type for increment" : "invalid type for decrement");
    PushReferencedData(gen, out, index, offset);
    out->EmitByte(up ? ops.up : ops.down);
}

void AggregateRef::EmitIncrement(CodeGen* gen, Code* out, int32_t type, Expression* index,
                                 uint32_t offset) {
    // The ByRef path works by the member's own data type and ignores the type passed in.
    if (flags & VarByRef)
        EmitReferencedStep(gen, out, index, offset, true);
    else
        Alias::EmitIncrement(gen, out, type, index, offset);
}

void AggregateRef::EmitDecrement(CodeGen* gen, Code* out, int32_t type, Expression* index,
                                 uint32_t offset) {
    if (flags & VarByRef)
        EmitReferencedStep(gen, out, index, offset, false);
    else
        Alias::EmitDecrement(gen, out, type, index, offset);
}

// Follows the hosts outwards until one is no reference: a.b.c gives a. The result is null if the
// variable is null or the outermost reference has no host.
Variable* DataHolder(Variable* variable) {
    while (auto* member = dynamic_cast<AggregateRef*>(variable)) variable = member->HostVariable();
    return variable;
}

int32_t DataMemory(Variable* variable) {
    Variable* holder = DataHolder(variable);
    const int32_t kind = holder ? holder->Kind() : SymVariable;
    // Only persistent and program memory are told apart; everything else, a missing holder
    // included, counts as SymVariable.
    return kind == SymPersistent || kind == SymProgMem ? kind : SymVariable;
}

uint32_t AggregateElementSize(Variable* variable) {
    // A total of 12 bytes in 3 elements gives 4. An element count of 0 is taken as 1, which avoids
    // a division by zero and yields the total size.
    return variable->TotalSize() / (variable->ElementCount() ? variable->ElementCount() : 1);
}
