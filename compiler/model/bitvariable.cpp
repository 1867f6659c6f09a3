// Bit and Nibble variables: their placement in a host, their sizes and checks, their
// TQVM access through a byte and a mask, and their C definitions.
#include <cstring>
#include <memory>

#include "common/util/dtype.h"
#include "compiler/core/block.h"
#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/model/alias.h"
#include "compiler/model/variable.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/expression.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"

namespace {

// The bits of a byte that a Bit or Nibble at a bit position occupies.
uint32_t MaskAt(int32_t type, uint32_t bit) {
    if (type == DtypeBit) return 1u << (bit & 7);
    if (type == DtypeNibble) return bit & 4 ? 0xF0 : 0x0F;
    return 0;
}

// The bit a variable starts at in the first byte of the variable at the end of its host
// chain: an alias knows it from its check, before any placement.
uint32_t StartBit(const BitVariable* v) {
    if (const auto* alias = dynamic_cast<const Alias*>(v)) return alias->BitShiftChain(true);
    return v->BitShift();
}

}  // namespace

BitVariable::BitVariable(const char* name, int32_t dataType, Block* block)
    : BitVariable(name, nullptr, dataType, block) {}

BitVariable::BitVariable(const char* name, const DimRecord* dims, int32_t dataType, Block* block)
    : ReferenceVar(name, dims, dataType, block) {
    subByte = dataType == DtypeBit || dataType == DtypeNibble;
    mask = dataType == DtypeBit ? 0x01 : dataType == DtypeNibble ? 0x0F : 0;
}

BitVariable::~BitVariable() = default;

// ---- Placement ----

void BitVariable::PlaceAt(Variable* where, uint32_t bitOffset) {
    host = where;
    if (IsIndirect()) {
        byteOffset = 0;
    } else {
        byteOffset = bitOffset / 8;
        bitOffset &= 7;
    }
    bitShift = dataType == DtypeBit ? bitOffset & 7 : dataType == DtypeNibble ? bitOffset & 4 : 0;
    mask = MaskAt(dataType, bitShift);
}

bool BitVariable::IsIndirect() const { return host ? host->IsIndirect() : false; }

uint32_t BitVariable::Address() const {
    uint32_t base = host ? host->Address() : Variable::Address();
    return IsIndirect() ? base : base + byteOffset;
}

bool BitVariable::AddressKnown() const {
    return host ? host->AddressKnown() : Variable::AddressKnown();
}

// A packed variable has no address of its own.
int32_t BitVariable::AddressType() const {
    return subByte && !ownStorage ? 0 : Symbol::AddressType();
}

uint32_t BitVariable::StorageSize() const {
    if (subByte && ownStorage)
        return static_cast<uint32_t>((static_cast<uint64_t>(totalSize) * BitWidth() + 7) / 8);
    return Variable::StorageSize();
}

bool BitVariable::IsAddressable() const { return ownStorage || !IsSubByteType(); }

// A sub-byte variable passed by reference hands on the address of the byte that holds
// it; CheckIndexing has made sure that it starts that byte.
bool BitVariable::QueryCapability(int32_t code) const {
    if (code == 3 && subByte) return true;
    return ReferenceVar::QueryCapability(code);
}
bool BitVariable::IsSubByteType() const { return TypeHasAttr(dataType, AttrSubByte); }
uint32_t BitVariable::ByteOffset() const { return byteOffset; }
uint32_t BitVariable::BitShift() const { return bitShift; }
Variable* BitVariable::Host() const { return host; }

// ---- Checks ----

int32_t BitVariable::Check() {
    if (CheckDone()) return 0;
    Module* module = GetModule();
    if (subByte && storageClass == StorageStatic && (initValue || initList) && module)
        module->AddInitVariable(this);
    return ReferenceVar::Check();
}

int32_t BitVariable::TakeAddress(Block* scope, uint32_t atLine, ExprList* indexes) {
    if (dataType != DtypeBit && dataType != DtypeNibble)
        return Variable::TakeAddress(scope, atLine, indexes);
    addressTaken = true;
    const bool indexed = indexes && dimensionCount;
    if (ownStorage && !indexed) return 0;
    uint32_t offset = 0;
    if (ownStorage && ConstantElement(indexes, &offset) && offset == 0) return 0;
    return FailAt(scope, atLine, "invalid attempt to take the address of %s%s %s \"%s\"",
                  indexed ? "an element of " : "", DataTypeName(),
                  dimensionCount ? "array" : "variable", Name());
}

int32_t BitVariable::CheckIndexing(Block* scope, uint32_t atLine, ExprList* indexes, int32_t mode) {
    int32_t errors = Variable::CheckIndexing(scope, atLine, indexes, mode);
    if (errors || !subByte || (mode != 3 && mode != 4)) return errors;
    if (!indexes) return CheckPassedWhole(scope, atLine);
    TakeOwnBytes();
    // The element's offset counts from the array's first bit in its byte.
    return CheckPassedElement(scope, atLine, indexes, StartBit(this) - bitShift);
}

// A sub-byte variable passed whole by reference hands on the address of its first byte,
// which it must start.
int32_t BitVariable::CheckPassedWhole(Block* scope, uint32_t atLine) {
    if (!subByte) return 0;
    TakeOwnBytes();
    return CheckPassedStart(scope, atLine, StartBit(this));
}

int32_t BitVariable::CheckPassedStart(Block* scope, uint32_t atLine, uint32_t startBit) const {
    if (startBit & 7)
        return FailAt(scope, atLine,
                      "\"%s\": a sub-byte type may be passed by reference only if it is "
                      "byte-aligned",
                      Name());
    return 0;
}

// An element passed by reference hands on the byte it starts: its indexes are constant,
// and its offset, counted on from the array's start bit, lands on a byte boundary.
int32_t BitVariable::CheckPassedElement(Block* scope, uint32_t atLine, ExprList* indexes,
                                        uint32_t startBit) {
    uint32_t offset = 0;
    if (!ConstantElement(indexes, &offset))
        return FailAt(scope, atLine,
                      "\"%s\": an element of a sub-byte type array passed by reference must "
                      "have constant indices",
                      Name());
    if ((offset + startBit) % 8)
        return FailAt(scope, atLine,
                      "\"%s\": an element of a sub-byte type array may be passed by reference "
                      "only if it is byte-aligned",
                      Name());
    return 0;
}

// A packed variable passed by reference (or the packed variable an alias lies on) gets
// bytes of its own, which it starts: where the packing would put it is not known yet.
void BitVariable::TakeOwnBytes() {
    Variable* root = this;
    while (root->Host()) root = root->Host();
    if (!root->HasOwnStorage() && TypeHasAttr(root->DataType(), AttrSubByte))
        root->SetOwnStorage(true);
}

// ---- TQVM access ----

// Pushes the address of the byte that holds a scalar, a byte offset further on.
static void PushScalarAddress(const BitVariable* v, Code* out, uint32_t offset) {
    out->EmitOpWord(v->StorageClass() == StorageFrame ? PSHR_A : PSHI_W, v->Address() + offset);
}

// The address of a scalar's byte: for a based one (a Bit passed by reference) the
// address it is based on, else its own place.
void BitVariable::PushScalarByte(CodeGen* gen, Code* out, uint32_t offset) {
    if (!IsBased()) {
        CheckAddressUse();
        PushScalarAddress(this, out, offset);
        return;
    }
    std::unique_ptr<Expression> base(BaseAddressExpr(gen, offset));
    if (!base) ThrowInternal("failed to generate base address expression");
    base->GenerateCode(gen, TargetAddrType, out, 0);
}

// The bit that a reference to the variable, or to a constant element of it, starts at,
// counted from the variable's first byte and an offset further on: it must start a byte.
uint32_t BitVariable::ReferencedBit(ExprList* indexes, uint32_t offset) {
    uint32_t bits = bitShift;
    if (indexes && dimensionCount && !ConstantElement(indexes, &bits))
        ThrowInternal(
            "attempt to generate a reference to a sub-byte type array with a non-constant index");
    const uint32_t position = bits + offset;
    if (position % 8)
        ThrowInternal(
            "attempt to generate a reference to a non-byte-aligned sub-byte type variable");
    return position;
}

void BitVariable::EmitVmAddress(CodeGen* gen, int32_t wantedType, Code* out, ExprList* indexes,
                                uint32_t offset) {
    if (subByte && wantedType == DtypeRef) {
        // The address of a sub-byte variable, or of a constant element, is the address
        // of its byte.
        ReferenceVar::EmitVmAddress(gen, wantedType, out, nullptr,
                                    ReferencedBit(indexes, offset) / 8);
        return;
    }
    if (subByte && wantedType != DtypeRef && indexes && dimensionCount) {
        EmitVmElement(gen, out, true, indexes, offset);
        ConvertValue(gen, out, dataType, wantedType);
        return;
    }
    if (!subByte || wantedType == DtypeRef || (indexes && dimensionCount)) {
        ReferenceVar::EmitVmAddress(gen, wantedType, out, indexes, offset);
        return;
    }
    PushScalarByte(gen, out, offset);
    out->EmitOpByte(PSHIS_T, mask);
    ConvertValue(gen, out, dataType, wantedType);
}

void BitVariable::EmitVmLoad(CodeGen* gen, int32_t wantedType, Code* out, Expression* index,
                             uint32_t offset) {
    if (wantedType == DtypeRef && subByte && !(ownStorage && !index && !offset))
        ThrowInternal("attempt to generate a reference to a sub-byte type variable");
    ReferenceVar::EmitVmLoad(gen, wantedType, out, index, offset);
}

void BitVariable::EmitVmStoreElement(CodeGen* gen, int32_t valueType, Code* out, ExprList* indexes,
                                     uint32_t offset) {
    if (subByte && indexes && dimensionCount) {
        ConvertValue(gen, out, valueType, dataType);
        EmitVmElement(gen, out, false, indexes, offset);
        return;
    }
    if (!subByte) {
        ReferenceVar::EmitVmStoreElement(gen, valueType, out, indexes, offset);
        return;
    }
    ConvertValue(gen, out, valueType, dataType);
    PushScalarByte(gen, out, offset);
    out->EmitOpByte(POPIS_T, mask);
}

// An element lies several to a byte: a constant one is reached through the byte that
// holds it and a mask, a varying one through the machine's bit and nibble instructions,
// from the address of the array's first byte.
void BitVariable::EmitVmElement(CodeGen* gen, Code* out, bool load, ExprList* indexes,
                                uint32_t offset) {
    std::unique_ptr<Expression> index(BuildIndexExpr(indexes, 0));
    if (!index) ThrowInternal("failed to generate array index expression");
    if (IsBased()) {
        std::unique_ptr<Expression> base(BaseAddressExpr(gen, offset));
        if (!base) ThrowInternal("failed to generate base address expression");
        ExprTerm* constant = base->GetConstValue(DtypeAny);
        if (constant && index->GetConstValue(DtypeAny)) {
            VmSubByteAccess(gen, load, dataType, out, constant->Word(), index.get(), false);
            return;
        }
        base->GenerateCode(gen, TargetAddrType, out, 0);
    } else {
        CheckAddressUse();
        const uint32_t a = Address() + offset;
        if (!IsIndirect()) {
            VmSubByteAccess(gen, load, dataType, out, a, index.get(), IsFrameBased());
            return;
        }
        out->EmitOpWord(IsFrameBased() ? PSHR_W : PSHA_W, a);
        out->EmitIncDec(static_cast<int32_t>(byteOffset), DtypeUInt);
    }
    index->GenerateCode(gen, TargetAddrType, out, 0);
    const bool bit = dataType == DtypeBit;
    out->EmitByte(bit ? (load ? GETBIT : PUTBIT) : (load ? GETNIB : PUTNIB));
}

// An initial value of an array element lies several to a byte: it is stored at the
// byte and under the mask of its own bit position.
void BitVariable::InitValue(CodeGen* gen, Code* out, Expression* value, uint32_t element,
                            bool inList) {
    if (!subByte || !inList || !value || WritesC(gen)) {
        Variable::InitValue(gen, out, value, element, inList);
        return;
    }
    value->GenerateCode(gen, dataType, out, 0);
    CheckAddressUse();
    const uint32_t position = bitShift + element * BitWidth();
    PushScalarAddress(this, out, position / 8);
    out->EmitOpByte(POPIS_T, MaskAt(dataType, position));
}

Expression* BitVariable::BuildIndexExpr(ExprList* indexes, int32_t baseOffset) {
    int32_t raised = dataType == DtypeBit      ? static_cast<int32_t>(bitShift)
                     : dataType == DtypeNibble ? static_cast<int32_t>(bitShift / 4)
                                               : 0;
    return Variable::BuildIndexExpr(indexes, baseOffset + raised);
}

// ---- C text ----

// The address of a sub-byte variable is the address of the byte that holds it.
void BitVariable::Emit(CodeGen* gen, Code* out, bool addressOf) {
    if (!subByte) {
        Variable::Emit(gen, out, addressOf);
        return;
    }
    WriteAccessCall(gen, out, addressOf ? AccessAddress : AccessGet, dataType, nullptr, nullptr);
}

void BitVariable::EmitStrDesc(CodeGen* gen, Code* out, ExprList* indexes, ExprTerm* qualifier,
                              bool asAddress) {
    // The address of a variable with bytes of its own (or of a parameter, the address it
    // holds) is named as any variable's; an element's or a placed variable's is the
    // address of the byte that holds it.
    const bool named = asAddress && !host && !(indexes && dimensionCount);
    if (!subByte || named) {
        Variable::EmitStrDesc(gen, out, indexes, qualifier, asAddress);
        return;
    }
    WriteAccessCall(gen, out, asAddress ? AccessAddress : AccessGet, dataType, indexes, qualifier);
}

void BitVariable::EmitStrAssign(CodeGen* gen, Code* out, int32_t type, ExprList* indexes,
                                ExprTerm* qualifier, Expression* value) {
    if (!subByte) {
        Variable::EmitStrAssign(gen, out, type, indexes, qualifier, value);
        return;
    }
    WriteAccessCall(gen, out, AccessSet, type, indexes, qualifier);
    value->GenerateCode(gen, DtypeByte, out, 0);
    out->Append(");");
}

void BitVariable::EmitCStoreAt(CodeGen* gen, Code* out, int32_t type, uint32_t element,
                               Expression* value) {
    if (!subByte) {
        Variable::EmitCStoreAt(gen, out, type, element, value);
        return;
    }
    WriteElementCall(gen, out, AccessSet, type, element);
    value->GenerateCode(gen, DtypeByte, out, 0);
    out->Append(");");
}

// A Bit or Nibble has no C lvalue to step: its set call takes the value one up or down.
void BitVariable::EmitCStep(CodeGen* gen, Code* out, ExprList* indexes, bool up) {
    WriteAccessCall(gen, out, AccessSet, dataType, indexes, nullptr);
    WriteAccessCall(gen, out, AccessGet, dataType, indexes, nullptr);
    out->Append(up ? " + 1);" : " - 1);");
}

void BitVariable::EmitIncrementElement(CodeGen* gen, Code* out, ExprList* indexes,
                                       uint32_t offset) {
    if (subByte && WritesC(gen))
        EmitCStep(gen, out, indexes, true);
    else
        ReferenceVar::EmitIncrementElement(gen, out, indexes, offset);
}

void BitVariable::EmitDecrementElement(CodeGen* gen, Code* out, ExprList* indexes,
                                       uint32_t offset) {
    if (subByte && WritesC(gen))
        EmitCStep(gen, out, indexes, false);
    else
        ReferenceVar::EmitDecrementElement(gen, out, indexes, offset);
}

// The host chain is walked to the outermost host, which names the byte array. An element's
// number goes into the bit position; the address of a constant element is the address of
// its byte.
void BitVariable::WriteAccessCall(CodeGen* gen, Code* out, int32_t access, int32_t type,
                                  ExprList* indexes, ExprTerm* qualifier) {
    const bool indexed = indexes && dimensionCount;
    std::unique_ptr<Expression> index(
        indexed && access != AccessAddress ? BuildIndexExpr(indexes, 0) : nullptr);
    uint32_t bit = !indexed ? bitShift : access == AccessAddress ? ReferencedBit(indexes, 0) : 0;
    uint32_t bytes = IsIndirect() && host ? host->ByteOffset() : byteOffset;
    Variable* last = this;
    for (Variable* h = IsBased() ? nullptr : host; h; h = h->Host()) {
        last = h;
        if (!h->IsSubByteType()) break;
        if (!indexed) bit += h->BitShift();
        bytes += h->ByteOffset();
    }
    last->BitNibAccessArgs(gen, out, access, type, nullptr, qualifier, index.get(), nullptr, bytes,
                           bit);
}

void BitVariable::WriteElementCall(CodeGen* gen, Code* out, int32_t access, int32_t type,
                                   uint32_t element) {
    uint32_t bytes = byteOffset;
    uint32_t bit = bitShift;
    if (dataType == DtypeBit) {
        bytes += element / 8;
        bit += element & 7;
    } else {
        bytes += element / 2;
        bit += 4 * (element & 1);
    }
    Variable* target = host ? host : this;
    target->BitNibAccessArgs(gen, out, access, type, nullptr, nullptr, nullptr, nullptr, bytes,
                             bit);
}

void BitVariable::BitNibAccessArgs(CodeGen* gen, Code* out, int32_t access, int32_t type,
                                   ExprList* indexes, ExprTerm* qualifier, Expression* index,
                                   Expression* address, uint32_t bytes, uint32_t bit) {
    if (IsIndirect() && host) bytes += host->ByteOffset();
    Variable::BitNibAccessArgs(gen, out, access, type, indexes, qualifier, index,
                               address ? address : BaseExpression(), bytes, bit + bitShift);
}

bool BitVariable::EmitCDefinition(int32_t level, CodeGen* gen, Code* out, uint32_t mode) {
    if (!subByte) return ReferenceVar::EmitCDefinition(level, gen, out, mode);
    if (!ownStorage || !out) return false;
    gen->EmitIndent(level, out);
    const bool isLocal = ScopeClass() == VisLocal;
    // A module's own host of a Public alias is declared in the header and defined once.
    if (ExportedPrivate()) {
        if (mode & DefExtern) out->Append("extern ");
    } else if (ScopeClass() == VisModule || (isLocal && storageClass == StorageStatic)) {
        out->Append("static ");
    } else if (mode & (DefExtern | DefExternMember)) {
        out->Append("extern ");
    }
    out->Append("uint8_t ");
    EmitCName(gen, out, 0);
    if (dimensionCount) {
        out->Append("[");
        gen->EmitTypedConstant(StorageSize(), DtypeUInt, out);
        out->Append("]");
    }
    if (const char* attribute = StorageAttribute()) out->Printf(" %s", attribute);
    if (!IsReferenced()) out->Append(" VD_UNUSED");
    // Only a definition is initialised. An array's values are packed several to a
    // byte, which a C initializer of bytes cannot list one by one: its start-up code
    // stores them (EmitCInitCode).
    if ((mode & DefDefinition) && !dimensionCount) Initializer(gen, out, initList);
    out->Append(";\n");
    return true;
}

void BitVariable::EmitCInitCode(CodeGen* gen, Code* out) {
    if (!subByte || !WritesC(gen)) return;
    if (initValue) {
        gen->EmitIndent(1, out);
        WriteAccessCall(gen, out, AccessSet, dataType, nullptr, nullptr);
        initValue->GenerateCode(gen, DtypeByte, out, 0);
        out->Append(");\n");
        return;
    }
    for (int i = 0; initList && i < initList->Count(); i++) {
        gen->EmitIndent(1, out);
        EmitCStoreAt(gen, out, dataType, static_cast<uint32_t>(i),
                     static_cast<Expression*>(initList->GetAt(i)));
        out->Append("\n");
    }
}

void BitVariable::WriteListing(FILE* file) {
    if (!subByte) {
        Variable::WriteListing(file);
        return;
    }
    WriteListingHead(file);
    std::fprintf(file, "[%s, byte %u, mask 0x%02x]", host ? host->Name() : "--", byteOffset, mask);
    if (!IsReferenced()) std::fputs(" (not referenced)", file);
}
