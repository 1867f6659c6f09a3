// Qualified terms in TQVM code: the offset of the selected member from the head
// variable, and the reads, writes, increments and decrements at that offset.
#include <memory>

#include "common/util/dtype.h"
#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/model/method.h"
#include "compiler/model/structref.h"
#include "compiler/model/variable.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/binary.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/qualterm.h"
#include "compiler/tree/sum.h"
#include "compiler/tree/unary.h"

// A chain of more than one link selects a member of its head: a structure's, or an
// object's data member.
bool ExprQualTerm::SelectsMember() const {
    if (!next || !Head()) return false;
    if (boundType == DtypeStruct) return true;
    if (boundType != DtypeClass) return false;
    Symbol* last = const_cast<ExprQualTerm*>(this)->LastLink()->GetSymbol();
    return last && last->Kind() != SymMethod;
}

// A method as the last link is called through the object the links before it name.
bool ExprQualTerm::GenerateMethodCall(CodeGen* gen, int32_t wanted, Code* code, uint32_t flags) {
    if (!next) return false;
    ExprTerm* last = LastLink();
    auto* method = dynamic_cast<Method*>(last->GetSymbol());
    if (!method || last->TermClass() != TermProcRef) return false;
    std::unique_ptr<ExprQualTerm> object(static_cast<ExprQualTerm*>(Clone(true)));
    delete object->DetachLast();
    method->SetCallObject(object.get());
    last->GenerateCode(gen, wanted, code, flags);
    method->SetCallObject(nullptr);
    return true;
}

// The offset sum: the head's element, then each member's offset and element; a Bit or
// Nibble member counts in its own unit, its bit offset added last.
Expression* ExprQualTerm::MemberOffset(int32_t& memberType, bool inBytes) {
    return SegmentOffset(this, nullptr, memberType, inBytes);
}

// The link after `from` whose member holds the address of its data: a read goes through
// that address, and so does a write unless it sets the address (the member's
// DataAddress). Null when the chain reaches its member in place.
ExprQualTerm* ExprQualTerm::ReferenceAfter(ExprQualTerm* from, bool write) const {
    for (ExprQualTerm* link = from->next; link && link->symbol; link = link->next) {
        if (!(link->symbol->Flags() & VarByRef)) continue;
        if (!(write && !link->next && link->TermClass() == TermDataAddress)) return link;
    }
    return nullptr;
}

// A byte offset counted in the bits or nibbles of a Bit or Nibble member.
static Expression* InUnits(Expression* bytes, uint32_t unit, Block* block) {
    if (unit == 1 || !bytes) return bytes;
    // A sum of its own takes the offset's terms apart, as the member's sum would.
    auto* terms = new ExprSum(nullptr, block, TargetAddrType);
    terms->AddOperand(bytes, false);
    return new ExprBinary(OpMul, terms, NewIntegralTerm(block, TargetAddrType, unit), block,
                          TargetAddrType);
}

// The offset of the links after `from` up to `to` (its element included), or to the end
// of the chain when `to` is null; counted from the head (its element first) when `from`
// is the head, else from the data a reference member points at.
Expression* ExprQualTerm::SegmentOffset(ExprQualTerm* from, ExprQualTerm* to, int32_t& memberType,
                                        bool inBytes) {
    Variable* head = Head();
    if (!head) return nullptr;
    const int32_t lastType = LastLink()->DataType();
    uint32_t unit = 1;
    if (!to && !inBytes) unit = lastType == DtypeBit ? 8 : lastType == DtypeNibble ? 2 : 1;
    auto* sum = new ExprSum(ExprTerm::NewConstant(block, TargetAddrType, 0), block, TargetAddrType);
    if (from == this && arguments && head->DimensionCount()) {
        sum->AddOperand(InUnits(head->BuildIndexExpr(arguments, 0), unit, block), false);
    }
    uint32_t bits = 0;
    memberType = from == this ? boundType : from->symbol->DataType();
    for (ExprQualTerm* link = from->next; link && link->symbol; link = link->next) {
        auto* member = dynamic_cast<AggregateRef*>(link->symbol);
        if (!member) ThrowInternal("unexpected qualifier type", line, GetModule());
        sum->AddConstant(TargetAddrType, member->MemberOffset(&bits) * unit);
        uint32_t elementBits = 0;
        if (link->arguments && member->DimensionCount() && member->IsSubByteData() && inBytes &&
            member->ConstantElement(link->arguments, &elementBits)) {
            // The byte of a constant element of a Bit or Nibble array member.
            sum->AddConstant(TargetAddrType, elementBits / 8);
        } else if (link->arguments && member->DimensionCount()) {
            // A Bit or Nibble array member numbers its elements in its own unit already.
            Expression* element = member->BuildIndexExpr(link->arguments, 0);
            sum->AddOperand(member->IsSubByteData() ? element : InUnits(element, unit, block),
                            false);
        }
        memberType = member->DataType();
        if (link == to) break;
    }
    if (bits && !to)
        sum->AddConstant(TargetAddrType, inBytes ? bits / 8 : unit == 2 ? bits / 4 : bits);
    sum->SetContext(block, GetProcedure());
    return SimplifyExpr(sum, TargetAddrType);
}

// Pushes the address of the data of a chain that passes through reference members: each
// reference is read where the chain reached it (in the head's own memory for the first),
// and the offsets behind it are added. A Bit or Nibble member leaves its byte's address
// and the index of its bits inside that byte's run.
void ExprQualTerm::PushReferencedAddress(CodeGen* gen, Code* code, bool write,
                                         int32_t& memberType) {
    ExprQualTerm* reference = ReferenceAfter(this, write);
    std::unique_ptr<Expression> cell(SegmentOffset(this, reference, memberType));
    if (!cell) ThrowInternal("failed to generate structure offset expression", line, GetModule());
    Head()->EmitVmLoad(gen, TargetAddrType, code, cell.get(), 0);
    for (;;) {
        ExprQualTerm* following = ReferenceAfter(reference, write);
        std::unique_ptr<Expression> rest(SegmentOffset(reference, following, memberType));
        const int32_t subByte = following ? 0 : LastLink()->DataType();
        if (subByte == DtypeBit || subByte == DtypeNibble) {
            rest->GenerateCode(gen, TargetAddrType, code, 0);
            return;
        }
        if (ExprTerm* constant = rest->GetConstValue(DtypeAny)) {
            code->EmitIncDec(static_cast<int32_t>(constant->Word()), TargetAddrType);
        } else {
            rest->GenerateCode(gen, TargetAddrType, code, 0);
            code->EmitByte(ADD_W);
        }
        if (!following) return;
        code->EmitByte(PSHIS_W);
        reference = following;
    }
}

// The constant offset of a member of the head.
Variable* ExprQualTerm::HeadVariable(uint32_t& offset) {
    if (!SelectsMember() || ReferenceAfter(this, false)) return nullptr;
    int32_t type = 0;
    std::unique_ptr<Expression> sum(MemberOffset(type));
    ExprTerm* constant = sum ? sum->GetConstValue(DtypeAny) : nullptr;
    if (!constant) return nullptr;
    offset = constant->Word();
    return Head();
}

int32_t ExprQualTerm::AccessType(int32_t wanted) const {
    ExprTerm* last = const_cast<ExprQualTerm*>(this)->LastLink();
    if (wanted == DtypeRef || last->TermClass() == TermDataAddress) return DtypeRef;
    return last->DataType();
}

void ExprQualTerm::GenerateCode(CodeGen* gen, int32_t wanted, Code* code, uint32_t flags) {
    CheckBounds();
    if (GenerateMethodCall(gen, wanted, code, flags)) return;
    if (!SelectsMember()) {
        if (next) {
            LastLink()->GenerateCode(gen, wanted, code, flags);
            return;
        }
        ExprTerm::GenerateCode(gen, wanted, code, flags);
        return;
    }
    if (wanted == DtypeAny) wanted = dataType;
    if (code->IsC()) {
        // A member's DataAddress is its address as a value of the address type.
        const bool address = LastLink()->TermClass() == TermDataAddress;
        if (address && wanted != DtypeRef) code->Printf("(%s)", DataTypeCName(TargetAddrType));
        WriteCMemberRef(gen, code, address || wanted == DtypeRef);
        return;
    }
    const int32_t type = AccessType(wanted);
    int32_t memberType = 0;
    if (ReferenceAfter(this, false)) {
        PushReferencedAddress(gen, code, false, memberType);
        if (type != DtypeRef)
            if (const uint8_t load = AggregateRef::IndirectOpsOf(type).load) code->EmitByte(load);
        const int32_t produced = type == DtypeRef ? TargetAddrType : type;
        if (wanted != DtypeRef && wanted != produced)
            Head()->ConvertValue(gen, code, produced, wanted);
        return;
    }
    // A reference to a Bit or Nibble member is the address of the byte that holds it.
    std::unique_ptr<Expression> offset(MemberOffset(memberType, type == DtypeRef));
    if (!offset) ThrowInternal("failed to generate structure offset expression", line, GetModule());
    Variable* head = Head();
    head->EmitVmLoad(gen, type, code, offset.get(), 0);
    if (type == DtypeStr && head->Kind() == SymProgMem) code->resultMark = 1;
    const int32_t produced = type == DtypeRef ? TargetAddrType : type;
    if (wanted != DtypeRef && wanted != produced) head->ConvertValue(gen, code, produced, wanted);
}

void ExprQualTerm::GenerateWriteCode(CodeGen* gen, int32_t type, Code* code) {
    CheckBounds();
    if (!SelectsMember()) {
        if (!symbol) ThrowInternal("missing sym node", line, GetModule());
        LastLink()->ExprTerm::GenerateWriteCode(gen, type, code);
        return;
    }
    int32_t memberType = 0;
    // A member's DataAddress is the address its cell holds, stored there as a value of the
    // address type wherever the head lies.
    const bool address = LastLink()->TermClass() == TermDataAddress;
    const int32_t storeType = address ? TargetAddrType : LastLink()->DataType();
    const int32_t valueType = type == DtypeAddressStore ? TargetAddrType : type;
    if (ReferenceAfter(this, true)) {
        Head()->ConvertValue(gen, code, valueType, storeType);
        PushReferencedAddress(gen, code, true, memberType);
        const uint8_t store = AggregateRef::IndirectOpsOf(storeType).store;
        if (!store)
            ThrowInternal("unsupported data type for assignment operation", line, GetModule());
        code->EmitByte(store);
        return;
    }
    std::unique_ptr<Expression> offset(MemberOffset(memberType));
    if (!offset) ThrowInternal("failed to generate structure offset expression", line, GetModule());
    Head()->EmitVmStore(gen, valueType, storeType, code, offset.get(), 0);
}

void ExprQualTerm::IncrementCode(CodeGen* gen, Code* code) { StepCode(gen, code, true); }

void ExprQualTerm::DecrementCode(CodeGen* gen, Code* code) { StepCode(gen, code, false); }

void ExprQualTerm::StepCode(CodeGen* gen, Code* code, bool up) {
    CheckBounds();
    if (!SelectsMember()) {
        if (up)
            LastLink()->ExprTerm::IncrementCode(gen, code);
        else
            LastLink()->ExprTerm::DecrementCode(gen, code);
        return;
    }
    if (code->IsC()) {
        if (up)
            Head()->EmitIncrementRef(gen, code, next, arguments);
        else
            Head()->EmitDecrementRef(gen, code, next, arguments);
        return;
    }
    int32_t memberType = 0;
    if (ReferenceAfter(this, false)) {
        PushReferencedAddress(gen, code, false, memberType);
        const AggregateRef::IndirectOps ops = AggregateRef::IndirectOpsOf(memberType);
        if (!(up ? ops.up : ops.down))
            ThrowInternal(up ? "invalid type for increment" : "invalid type for decrement", line,
                          GetModule());
        code->EmitByte(up ? ops.up : ops.down);
        return;
    }
    std::unique_ptr<Expression> offset(MemberOffset(memberType));
    if (!offset) ThrowInternal("failed to generate structure offset expression", line, GetModule());
    if (up)
        Head()->EmitIncrement(gen, code, memberType, offset.get(), 0);
    else
        Head()->EmitDecrement(gen, code, memberType, offset.get(), 0);
}
