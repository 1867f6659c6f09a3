// Aliases: a variable laid over the bytes or bits of a host variable. The check finds
// the host and the offset from the host term, the placement takes the host's address,
// and every access and C text goes through the host.
#include "compiler/model/alias.h"

#include <cstdlib>
#include <memory>

#include "common/util/dtype.h"
#include "common/util/numbers.h"
#include "common/util/strings.h"
#include "compiler/core/block.h"
#include "compiler/core/code.h"
#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/expression.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"

namespace {

// The check mode of a term that names a variable by reference.
const int32_t CheckByReference = 6;

// The symbols an alias may overlay: variables, aliases, parameters and return values.
bool IsRamVariable(const Symbol* symbol) {
    switch (symbol->Kind()) {
    case SymVariable:
    case SymAlias:
    case SymParameter:
    case SymReturnValue: return true;
    default: return false;
    }
}

// The bit that a placed sub-byte variable starts at in the byte its address names (an
// alias counts its host's bit in it); 0 for any other variable.
uint32_t PlacedBit(const Variable* v) {
    const auto* bits = dynamic_cast<const BitVariable*>(v);
    return bits && bits->IsSubByteType() ? bits->BitVariable::BitShift() : 0;
}

// The bits up to a constant element of a Bit or Nibble array, from its number.
uint32_t ConstantBits(Expression* number, uint32_t width) {
    ExprTerm* value = number ? number->GetConstValue(DtypeAny) : nullptr;
    if (!value)
        ThrowInternal(
            "attempt to generate a reference to a sub-byte type array with a non-constant index");
    return value->Word() * width;
}

}  // namespace

// A whole-byte alias reaches its bytes from the host's address; a Bit or Nibble its bits.
Alias::Alias(const char* name, int32_t dataType, Variable* host, uint32_t bits, Block* block)
    : BitVariable(name, dataType, block), aliasHost(host), bitOffset(bits) {
    if (dataType != DtypeBit && dataType != DtypeNibble) aliasByteOffset = bits / 8;
}

Alias::Alias(const char* name, int32_t dataType, ExprTerm* term, Module* module)
    : BitVariable(name, dataType, module), hostTerm(term) {}

Alias::Alias(const char* name, const DimRecord* dims, int32_t dataType, ExprTerm* term,
             Module* module)
    : BitVariable(name, dims, dataType, module), hostTerm(term) {
    unbounded = dims != nullptr;
}

Alias::~Alias() { delete hostTerm; }

int32_t Alias::Kind() const { return SymAlias; }
const char* Alias::KindName() const { return "alias"; }
bool Alias::IsAlias() const { return true; }
bool Alias::HasAliases() const { return true; }
Variable* Alias::Host() const { return aliasHost; }
bool Alias::IsIndirect() const { return aliasHost && aliasHost->IsIndirect(); }
// A whole-byte alias with a host is a pointer macro (EmitCDefinition).
bool Alias::CNameIsAddress() const {
    return (aliasHost && !IsSubByteType()) || BitVariable::CNameIsAddress();
}
bool Alias::IsIndirectSubByte() const { return IsIndirect() && IsSubByteType(); }
bool Alias::IsIntegral() const {
    return aliasHost ? aliasHost->IsIntegral() : BitVariable::IsIntegral();
}

int32_t Alias::StorageClass() const {
    return aliasHost ? aliasHost->StorageClass() : BitVariable::StorageClass();
}

int32_t Alias::AddressType() const {
    return aliasHost ? aliasHost->AddressType() : BitVariable::AddressType();
}

// ---- Uses and versions: the host's, while the chain is sound ----

void Alias::MarkUsed() {
    BitVariable::MarkUsed();
    if (aliasHost && !recursive) aliasHost->AddAliasUse();
}

void Alias::MarkUnused() {
    BitVariable::MarkUnused();
    if (aliasHost && !recursive) aliasHost->DropAliasUse();
}

// The chain's first host answers for every alias over it; a chain that leads back here
// answers for itself.
bool Alias::IsReferenced() const {
    if (!aliasHost || recursive || askingHost) return ReferencedWithAliases();
    askingHost = true;
    const bool referenced = aliasHost->IsReferenced();
    askingHost = false;
    return referenced;
}

bool Alias::ReferencedWithAliases() const {
    if (askingAliases) return false;
    askingAliases = true;
    const bool referenced = BitVariable::ReferencedWithAliases();
    askingAliases = false;
    return referenced;
}

// The uses of the aliases laid over this one are uses of the host's storage too: through a
// chain of aliases they reach no host's own count.
uint32_t Alias::UseCount() const {
    return aliasHost && !recursive ? aliasHost->UseCount() + AliasUseCount() : BitVariable::UseCount();
}

VarVersion* Alias::VersionInBlock(Block* scope) {
    return aliasHost && !recursive ? aliasHost->VersionInBlock(scope)
                                   : BitVariable::VersionInBlock(scope);
}

VarVersion* Alias::CurrentVersion() {
    return aliasHost && !recursive ? aliasHost->CurrentVersion() : BitVariable::CurrentVersion();
}

VarVersion* Alias::NewVersion(bool pinned) {
    return aliasHost && !recursive ? aliasHost->NewVersion(pinned)
                                   : BitVariable::NewVersion(pinned);
}

void Alias::SetCurrentVersion(VarVersion* version) {
    if (aliasHost && !recursive)
        aliasHost->SetCurrentVersion(version);
    else
        BitVariable::SetCurrentVersion(version);
}

void Alias::ResetVersion() {
    if (aliasHost && !recursive)
        aliasHost->ResetVersion();
    else
        BitVariable::ResetVersion();
}

// ---- Offsets ----

// A host alias that is still resolving its own host was reached from there: the chain
// leads back to it.
bool Alias::IsRecursive() {
    if (recursive) return true;
    if (!aliasHost || aliasHost->Kind() != SymAlias) return false;
    if (static_cast<Alias*>(aliasHost)->resolving) recursive = true;
    if (recursive || recursionInProgress) {
        recursive = true;
        return true;
    }
    recursionInProgress = true;
    recursive = static_cast<Alias*>(aliasHost)->IsRecursive();
    recursionInProgress = false;
    return recursive;
}

Variable* Alias::HostChain(uint32_t& offset) {
    Symbol* symbol = hostTerm ? hostTerm->GetSymbol() : aliasHost;
    Variable* final = AsVariable(symbol);
    for (int guard = 0; final && final->IsAlias() && guard < 64; guard++) {
        offset += final->ByteOffset();
        Variable* next = final->Host();
        if (!next) break;
        final = next;
    }
    return final;
}

uint32_t Alias::ByteOffset() const {
    if (!aliasHost || !hostTerm || !hostTerm->Arguments()) return 0;
    const auto offset = static_cast<uint32_t>(aliasHost->ConstIndexOffset(hostTerm->Arguments()));
    return aliasHost->IsSubByteType() ? offset / 8 : offset;
}

uint32_t Alias::BitShift() const { return BitShiftChain(false); }

// Along the chain, each host alias adds its own offset in its host in turn.
uint32_t Alias::BitShiftChain(bool chain) const {
    if (!chain || !aliasHost) return bitOffset;
    if (aliasHost->IsAlias() && !recursive)
        return bitOffset + static_cast<const Alias*>(aliasHost)->BitShiftChain(true);
    return bitOffset + aliasHost->BitShift();
}

int32_t Alias::ConstIndexOffset(ExprList* indexes) {
    int32_t offset = Variable::ConstIndexOffset(indexes);
    if (IsIndirect()) offset += static_cast<int32_t>(ByteOffset() * (IsSubByteType() ? 8 : 1));
    return offset;
}

// ---- Check ----

int32_t Alias::Check() {
    if (CheckDone()) return 0;
    int32_t errors = BitVariable::Check();
    if (errors) return errors;
    // An alias made with its host (PBasic's names over a variable's bits) joins the host's
    // aliases here, once, so that its uses keep the host declared.
    if (!hostTerm) {
        if (aliasHost) aliasHost->AddAlias(this);
        return 0;
    }
    if (flags & VarByRef) errors += Fail("\"%s\": an Alias variable cannot be a Reference", Name());
    if (unbounded && !dimensionCount) SetSingleDimension(UnboundedLow, UnboundedHigh, false);
    errors += CheckHostTerm();
    if (dataType == DtypeStruct && AggregateFlag(AttrString))
        errors += Fail("an alias that is a structure cannot contain string members");
    if (recursive || IsRecursive()) {
        errors += Fail("alias \"%s\" is recursively defined", Name());
        MakeDummyHost();
    }
    return errors;
}

int32_t Alias::CheckHostTerm() {
    hostTerm->SetContext(block, block ? block->GetProcedure() : nullptr);
    resolving = true;
    int32_t errors = hostTerm->InferType(1);
    if (!errors) errors = hostTerm->Check(CheckByReference, 0);
    resolving = false;
    // A host alias that found the chain back to this one has reported it: so is this.
    if (errors) {
        Symbol* symbol = hostTerm->GetSymbol();
        if (symbol && symbol->Kind() == SymAlias && static_cast<Alias*>(symbol)->recursive)
            recursive = true;
        return errors;
    }
    Symbol* symbol = hostTerm->GetSymbol();
    if (!symbol || !IsRamVariable(symbol))
        return Fail("the target for alias \"%s\" must be a RAM variable or another alias", Name());
    aliasHost = static_cast<Variable*>(symbol);
    aliasHost->AddAlias(this);
    // A chain that leads back here has no place to compute.
    if (IsRecursive()) return 0;
    if ((errors = CheckTargetIndexes())) return errors;
    errors += aliasHost->Check();
    if (ScopeClass() == VisPublic) ExportHostChain();
    if (aliasHost->DataType() == DtypeUndefined) return errors;
    uint32_t bits = static_cast<uint32_t>(aliasHost->ConstIndexOffset(hostTerm->Arguments()));
    if (!aliasHost->IsSubByteType()) bits *= 8;
    aliasByteOffset += bits / 8;
    bitOffset = bits;
    if (dataType == DtypeNibble && bitOffset % 4)
        errors += Fail("\"%s\" must be aliased to a nibble boundary", Name());
    else if (dataType != DtypeBit && dataType != DtypeNibble && bitOffset % 8)
        errors += Fail("\"%s\" must be aliased to a byte boundary", Name());
    else
        errors += CheckHostAlignment();
    // A Nibble or wider alias must find its boundary where the check counted it: the
    // packed variable at the end of the chain starts a byte of its own.
    if (dataType != DtypeBit) TakeOwnBytes();
    if (auto* based = dynamic_cast<ReferenceVar*>(aliasHost)) CopyBase(based, unbounded);
    return errors;
}

// A Public alias is defined in the header over its host: every module's own variable or
// alias on the way to the storage is declared there too, and so, in every use, is named
// with its module's name.
void Alias::ExportHostChain() {
    for (Variable* host = aliasHost; host && host->ScopeClass() == VisModule;) {
        host->SetExportedPrivate(true);
        auto* next = host->Kind() == SymAlias ? static_cast<Alias*>(host) : nullptr;
        host = next && !next->recursive ? next->aliasHost : nullptr;
    }
}

// Only constant indexes give the alias a fixed place in its host.
int32_t Alias::CheckTargetIndexes() {
    ExprList* indexes = hostTerm->Arguments();
    int32_t errors = 0;
    for (int32_t i = 0; indexes && i < indexes->Count(); i++) {
        Expression* index = indexes->GetExpr(i);
        if (!index) {
            ErrorAt(line, MsgInternal, "encountered null expression");
            errors++;
            continue;
        }
        if (index->GetConstValue(DtypeAny)) continue;
        OwnedStr ordinal(OrdinalWord(static_cast<unsigned>(i + 1)));
        errors += Fail("\"%s\", the %s index of the alias target \"%s\" is not constant", Name(),
                       ordinal.get(), aliasHost->Name());
    }
    return errors;
}

// Later passes still find a host: a plain Byte that only this alias uses.
void Alias::MakeDummyHost() {
    recursive = true;
    if (aliasHost) aliasHost->RemoveAlias(this);
    delete hostTerm;
    hostTerm = nullptr;
    dummyHost.reset(new Variable("$dummy", DtypeByte, block));
    aliasHost = dummyHost.get();
}

// A host that is itself a Bit or Nibble alias may lie inside its byte: the position along
// the chain must suit this alias's type.
int32_t Alias::CheckHostAlignment() {
    if (alignmentChecked || !aliasHost) return 0;
    alignmentChecked = true;
    const uint32_t position = BitShiftChain(true);
    if (dataType == DtypeNibble && position % 4)
        return FailAt(block, line, "host variable \"%s\" for alias \"%s\" must be nibble-aligned",
                      aliasHost->Name(), Name());
    if (dataType != DtypeBit && dataType != DtypeNibble && position % 8)
        return FailAt(block, line, "host variable \"%s\" for alias \"%s\" must be byte-aligned",
                      aliasHost->Name(), Name());
    return 0;
}

// ---- Placement ----

void Alias::Place() {
    if (placed || recursive || !aliasHost) return;
    uint32_t address = aliasHost->Address();
    // A sub-byte host's address names the byte it starts in, not its first bit.
    const uint32_t hostBit = IsSubByteType() && !IsIndirect() ? PlacedBit(aliasHost) : 0;
    if (!hostTerm) {
        // A host given directly: the alias lies at its bit offset in the host.
        const bool subByte = IsSubByteType();
        SetAddress(address + (subByte ? 0 : bitOffset / 8), !aliasHost->AddressKnown());
        PlaceAt(aliasHost, subByte ? bitOffset + hostBit : 0);
        placed = true;
        return;
    }
    const uint32_t bytes = aliasByteOffset;
    uint32_t position = 8 * bytes;
    if (IsSubByteType()) {
        if (IsIndirect() || aliasHost->IsSubByteType()) position = bitOffset + hostBit;
    } else if (!IsIndirect()) {
        if (!aliasHost->IsIndirect()) {
            address += bytes;
            position = 0;
        } else {
            position = aliasHost->IsSubByteType() ? bytes * 8 : bytes;
        }
    }
    SetAddress(address, !aliasHost->AddressKnown());
    PlaceAt(aliasHost, position);
    placed = true;
}

// The address comes from the host: the alias is placed before its first use.
void Alias::CheckAddressUse() {
    Place();
    BitVariable::CheckAddressUse();
}

bool Alias::AddressKnown() const { return aliasHost && aliasHost->AddressKnown(); }

uint32_t Alias::Address() const {
    const_cast<Alias*>(this)->Place();
    if (IsSubByteType() || IsIndirect()) return BitVariable::Address();
    return Variable::Address();
}

// ---- TQVM access ----

void Alias::EmitVmLoad(CodeGen* gen, int32_t wantedType, Code* out, Expression* index,
                       uint32_t offset) {
    // An element's number counts from the placed bit: place before any index is built.
    Place();
    if (IsIndirectSubByte()) offset += aliasByteOffset;
    BitVariable::EmitVmLoad(gen, wantedType, out, index, offset);
}

// The address of a sub-byte alias is that of the host's byte that holds it. A sub-byte
// host counts the offset in bits, all of them: the host's own first bit may carry them
// into the next byte.
void Alias::EmitVmAddress(CodeGen* gen, int32_t wantedType, Code* out, ExprList* indexes,
                          uint32_t offset) {
    Place();
    if (IsIndirectSubByte()) offset += aliasByteOffset;
    if (wantedType == DtypeRef && IsSubByteType() && !indexes && !offset && aliasHost) {
        aliasHost->EmitVmAddress(gen, DtypeRef, out, nullptr,
                                 aliasHost->IsSubByteType() ? bitOffset : bitOffset / 8);
        return;
    }
    BitVariable::EmitVmAddress(gen, wantedType, out, indexes, offset);
}

void Alias::EmitVmStore(CodeGen* gen, int32_t valueType, int32_t targetType, Code* out,
                        Expression* index, uint32_t offset) {
    Place();
    if (IsIndirectSubByte()) offset += aliasByteOffset;
    BitVariable::EmitVmStore(gen, valueType, targetType, out, index, offset);
}

void Alias::EmitVmStoreElement(CodeGen* gen, int32_t valueType, Code* out, ExprList* indexes,
                               uint32_t offset) {
    Place();
    if (IsIndirectSubByte()) offset += aliasByteOffset;
    BitVariable::EmitVmStoreElement(gen, valueType, out, indexes, offset);
}

// ---- C text ----

void Alias::NoteCAccess() {
    if (IsSubByteType()) return;
    if (Compiler* compiler = GetCompiler()) compiler->ClearStrictAliasing();
}

// A sub-byte alias reaches its bits through the byte array at the end of its host chain:
// the position adds up the bits of each alias on the way (an alias counts its whole offset
// in bits) and the byte and bit of the packed variable there. An element's number counts
// from that position; a constant element's address is that of its byte.
void Alias::WriteAccessCall(CodeGen* gen, Code* out, int32_t access, int32_t type,
                            ExprList* indexes, ExprTerm* qualifier) {
    if (!aliasHost) {
        BitVariable::WriteAccessCall(gen, out, access, type, indexes, qualifier);
        return;
    }
    const bool direct = !IsIndirect();
    std::unique_ptr<Expression> index;
    uint32_t bit = bitOffset;
    if (indexes && dimensionCount && direct) {
        index.reset(Variable::BuildIndexExpr(indexes, 0));
        if (access == AccessAddress) {
            bit += ConstantBits(index.get(), BitWidth());
            index.reset();
        }
    } else if (indexes && dimensionCount) {
        index.reset(BuildIndexExpr(indexes, 0));
        bit = 0;
    }
    uint32_t bytes = direct ? 0 : aliasByteOffset;
    Variable* target = aliasHost;
    while (direct && target->IsSubByteType() && !target->IsIndirect() && target->Host()) {
        bit += target->BitShift();
        if (!target->IsAlias()) bytes += target->ByteOffset();
        target = target->Host();
    }
    target->BitNibAccessArgs(gen, out, access, type, nullptr, qualifier, index.get(), nullptr,
                             bytes, bit);
}

void Alias::Emit(CodeGen* gen, Code* out, bool addressOf) {
    if (IsSubByteType()) {
        WriteAccessCall(gen, out, addressOf ? AccessAddress : AccessGet, dataType, nullptr,
                        nullptr);
        return;
    }
    NoteCAccess();
    BitVariable::Emit(gen, out, addressOf);
}

void Alias::EmitStrDesc(CodeGen* gen, Code* out, ExprList* indexes, ExprTerm* qualifier,
                        bool asAddress) {
    if (IsSubByteType()) {
        WriteAccessCall(gen, out, asAddress ? AccessAddress : AccessGet, dataType, indexes,
                        qualifier);
        return;
    }
    NoteCAccess();
    if (indexes) {
        BitVariable::EmitStrDesc(gen, out, indexes, qualifier, asAddress);
        return;
    }
    // The alias is a pointer macro.
    if (!asAddress && !IsIndirect()) out->Append("*");
    EmitCName(gen, out, 0);
}

void Alias::EmitStrAssign(CodeGen* gen, Code* out, int32_t type, ExprList* indexes,
                          ExprTerm* qualifier, Expression* value) {
    if (type != DtypeBit && type != DtypeNibble) {
        NoteCAccess();
        BitVariable::EmitStrAssign(gen, out, type, indexes, qualifier, value);
        return;
    }
    WriteAccessCall(gen, out, AccessSet, type, indexes, qualifier);
    value->GenerateCode(gen, DtypeByte, out, 0);
    out->Append(");");
}

void Alias::BitNibAccessArgs(CodeGen* gen, Code* out, int32_t access, int32_t type,
                             ExprList* indexes, ExprTerm* qualifier, Expression* index,
                             Expression* address, uint32_t bytes, uint32_t bit) {
    if (aliasHost && aliasHost->IsIndirect()) bytes += aliasByteOffset;
    if (access == AccessAddress && IsSubByteType() && !indexes && !index && aliasHost) {
        aliasHost->Emit(gen, out, true);
        return;
    }
    BitVariable::BitNibAccessArgs(gen, out, access, type, indexes, qualifier, index, address, bytes,
                                  bit);
}

// A Bit or Nibble alias is reached through its host and needs no definition; any other
// alias is a pointer macro at the host's address plus its offset.
bool Alias::EmitCDefinition(int32_t level, CodeGen* gen, Code* out, uint32_t mode) {
    if (!aliasHost || !gen || !out) return false;
    // A Public alias, and a module's own one that a Public alias lies over, is declared
    // in the header after its host, any other module's own one in its file, a local one
    // in its procedure's body.
    const bool inHeader = (mode & DefExtern) != 0;
    if (ScopeClass() == VisPublic || ExportedPrivate() ? !inHeader : inHeader) return false;
    if (inHeader) aliasHost->WriteExternDeclOnce(level, gen, out);
    if (IsSubByteType()) return false;
    Code address(CodeTypeC);
    const uint32_t c = aliasByteOffset;
    const uint32_t size = aliasHost->ElementSize();
    // A Bit or Nibble host's address names the byte that holds it: the offset counts bytes.
    const bool byteHost = aliasHost->IsSubByteType();
    if (c || byteHost) address.Append("(");
    if ((c && c < size) || byteHost) address.Printf("(%s *)", "uint8_t");
    aliasHost->Emit(gen, &address, true);
    if (c) address.Printf(" + %u", c < size || !size || byteHost ? c : c / size);
    if (c || byteHost) address.Append(")");
    WriteBasedDefine(level, gen, out, address.Terminate(0), false);
    NoteCAccess();
    SetExternWritten(true);
    return true;
}

void Alias::WriteListing(FILE* file) {
    BitVariable::WriteListing(file);
    if (!aliasHost || recursive) {
        std::fputs(" -> <nothing>", file);
        return;
    }
    std::fprintf(file, " offset %u:%u ->\n    ", bitOffset / 8, bitOffset & 7);
    aliasHost->WriteListing(file);
}
