// Variable TQVM code: initial values and clearing, loads, stores and addresses of
// variables and their elements, sub-byte access, increments and decrements.
#include "compiler/model/variable.h"

#include <memory>

#include "common/util/dtype.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/model/class.h"
#include "compiler/model/strings.h"
#include "compiler/output/vminstr.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/sum.h"
#include "compiler/tree/term.h"
#include "compiler/tree/unary.h"

// ---- Initial values and clearing ----

void Variable::EmitValue(CodeGen* gen, Code* out, int32_t wantedType) {
    // The whole variable is meant, with no index and no offset. An implicit array can therefore
    // answer only with its reference; for another wanted type EmitVmAddress throws.
    EmitVmAddress(gen, wantedType, out, nullptr, 0);
}

// Initial values of a static variable are stored by start-up code in TQVM output; in
// C they are part of the definition.
void Variable::EmitInit(CodeGen* gen, Code* out) {
    // Frame variables are EmitClear's work. The class test must come before the member table test,
    // because an object has a member table too and would otherwise go to EmitMemberOps, which does
    // not construct it.
    if (storageClass != StorageStatic || (flags & VarByRef)) return;
    if (ClassType() && dataType == DtypeClass)
        EmitObjectSetUp(gen, out, 0);
    else if (MemberTable())
        EmitMemberOps(gen, out, 0);
    else
        EmitInitialValues(gen, out);
}

void Variable::EmitInitialValues(CodeGen* gen, Code* out) {
    // The values are stored by address, so a variable whose address is not known yet gets no code
    // here.
    if (gen && !gen->IsC() && AddressKnown()) Initializer(gen, out, initList);
}

// A frame-based reference starts as null; other frame-based variables get their initial
// values.
void Variable::EmitClear(CodeGen* gen, Code* out) {
    // The order of the cases matters as in EmitInit: objects, then variables with members, then
    // plain values. Each of these tests leaves out references, so a reference to an object is set
    // to null below and no object is constructed for it.
    if (storageClass != StorageFrame || !gen || !out) return;
    if (!(flags & VarByRef) && ClassType() && dataType == DtypeClass) {
        EmitObjectSetUp(gen, out, 1);
        return;
    }
    if (!(flags & VarByRef) && MemberTable()) {
        EmitMemberOps(gen, out, 1);
        return;
    }
    if (!(flags & VarByRef)) {
        EmitInitialValues(gen, out);
        return;
    }
    if (gen->IsC()) {
        WriteClearText(gen, out);
        return;
    }
    if (!AddressKnown()) return;
    // A single reference is cleared by storing one zero word in its slot. An array of references
    // is filled with zero bytes by one system call, which takes address, size and fill value,
    // pushed in that order.
    if (!dimensionCount) {
        out->EmitOpWord(PSHI_W, 0);
        out->EmitOpWord(POPR_W, Address());
        return;
    }
    out->EmitOpWord(PSHR_A, Address());
    out->EmitOpWord(PSHI_W, TotalSize());
    out->EmitOpByte(PSHI_B, 0);
    out->EmitOpByte(SCALL, SC_MEMSET);
}

// Only objects of classes and variables with members have anything to destroy; an
// object its initialization statement constructed is destroyed by the block's unwinding.
void Variable::EmitDestroy(CodeGen* gen, Code* out) {
    // A reference is skipped because what it points at is not the variable's own. The class is
    // tested before the member table, as in the set-up, so that an object reaches its destructor.
    if (storageClass != StorageFrame || (flags & VarByRef)) return;
    if (ClassType() && dataType == DtypeClass) {
        if (!InitStatement() && !IsBased() && IsReferenced()) EmitConstruction(gen, out, 2);
        return;
    }
    if (MemberTable()) EmitMemberOps(gen, out, 2);
}

// ---- Hooks of the other variable classes ----

ExprTerm* Variable::ConstElementValue(ExprList*) { return nullptr; }
// These bodies emit nothing, so a block access to a variable whose class does not override them
// leaves the code unchanged.
void Variable::EmitVmBlockRead(CodeGen*, Code*, Expression*, Expression*, uint32_t) {}
void Variable::EmitVmBlockReadStack(CodeGen*, Code*, Expression*, int32_t, uint32_t) {}
void Variable::EmitVmBlockWrite(CodeGen*, Code*, Expression*, Expression*, uint32_t) {}
void Variable::EmitVmBlockWriteStack(CodeGen*, Code*, Expression*, int32_t, uint32_t) {}

// ---- Initializers ----

// Static data starts as zero: a single zero value needs no initializer.
static bool IsOmittedStaticValue(const ExprTerm* constant, int32_t storage) {
    // A String constant is left out whatever the storage, while a zero number is left out for
    // static storage alone: a frame variable has to be given its zero by a store.
    const int32_t type = constant->DataType();
    if (type == DtypeStr) return true;
    if (storage != StorageStatic) return false;
    if (type == DtypeSng || type == DtypeDoub) return constant->Real() == 0.0;
    return TypeHasAttr(type, AttrIntegral | AttrEnum) && constant->Word() == 0;
}

void Variable::InitValue(CodeGen* gen, Code* out, Expression* value, uint32_t element,
                         bool inList) {
    if (!value) return;
    const bool cOutput = gen->IsC();
    // A list element is written even when it is zero, since in C its position decides which
    // element it belongs to. A single value is first replaced by its constant, if it has one, and
    // may be dropped as a whole.
    if (!inList) {
        if (ExprTerm* constant = value->GetConstValue(DtypeAny)) {
            if (IsOmittedStaticValue(constant, storageClass)) return;
            value = constant;
        }
    }
    if (cOutput) {
        if (!inList) out->Append(" = ");
        value->GenerateCode(gen, dataType, out, 0);
        return;
    }
    // The value has to be on the stack before the store is emitted. The element number becomes a
    // byte offset by the size of the type: element 3 of a list of 4-byte values is stored at
    // offset 12.
    value->GenerateCode(gen, dataType, out, 0);
    EmitVmStoreElement(gen, dataType, out, nullptr, inList ? element * DataTypeSize(dataType) : 0);
}

void Variable::Initializer(CodeGen* gen, Code* out, ObjPtrList* values) {
    const bool cOutput = gen->IsC();
    if (cOutput && ClassType() && dataType == DtypeClass) {
        // A C++ object is constructed by its definition; other objects by constructor calls.
        if (ClassType()->IsCpp() && !dimensionCount)
            ClassType()->WriteStaticInit(gen, out, this, 0);
        return;
    }
    // C output writes the whole list as part of the definition, row by row, for at most two
    // dimensions. TQVM output makes one store for each value instead.
    if (values && values->Count() && cOutput) {
        if (dimensionCount > 2) ThrowInternal("unexpected array size");
        ArrayInitRows(0, gen, out, values);
        return;
    }
    if (values && values->Count()) {
        // A null entry emits nothing in InitValue, but the position still advances, so the values
        // after it keep their elements.
        for (int i = 0; i < values->Count(); i++)
            InitValue(gen, out, static_cast<Expression*>(values->GetAt(i)), i, true);
        return;
    }
    // The single value is used when there is no list or an empty one.
    if (initValue) InitValue(gen, out, initValue, 0, false);
}

// ---- TQVM access code ----

namespace {

// The instructions of one access width: frame, static and indirect forms. The address
// class has no indirect load, since the address is the value.
struct VmOps {
    // Zero in a field means that the class has no such instruction; EmitIndirect tests for it
    // before writing the byte.
    uint8_t frameLoad, frameStore, staticLoad, staticStore, indirectLoad, indirectStore;
};

// The entries are matched to the fields by position: frame load and store, static load and store,
// indirect load and store. A swapped pair would compile and emit the wrong instruction.
const VmOps ByteOps{PSHR_B, POPR_B, PSHA_B, POPA_B, PSHIS_B, POPIS_B};
const VmOps WordOps{PSHR_W, POPR_W, PSHA_W, POPA_W, PSHIS_W, POPIS_W};
const VmOps DwordOps{PSHR_D, POPR_D, PSHA_D, POPA_D, PSHIS_D, POPIS_D};
const VmOps StringOps{PSHR_A, POPR_S, PSHI_W, POPA_S, 0, POPIS_S};
// A static address is a constant, so it is pushed as an immediate word, while a frame address must
// be worked out by the machine. The stores are zero because ClassOps hands this class out for
// loads alone; a reference is stored as a plain word.
const VmOps AddressOps{PSHR_A, 0, PSHI_W, 0, 0, 0};

// The operand class of a type; strings, structures and objects load as addresses.
const VmOps* ClassOps(int32_t type, bool load) {
    // Null means that the type cannot be loaded or stored as one value. The callers throw on it,
    // so a structure or object passed as a store type ends there.
    switch (type) {
    case DtypeBool:
    case DtypeByte:
    case DtypeBit:
    case DtypeNibble: return &ByteOps;
    case DtypeInt:
    case DtypeUInt:
    case DtypeEnum: return &WordOps;
    case DtypeRef: return load ? &AddressOps : &WordOps;
    case DtypeLong:
    case DtypeULong:
    case DtypeSng:
    case DtypeDoub: return &DwordOps;
    case DtypeStr: return load ? &AddressOps : &StringOps;
    case DtypeStruct:
    case DtypeClass: return load ? &AddressOps : nullptr;
    default: return nullptr;
    }
}

// The width of an integral access, for narrowing; 0 for other types.
uint32_t IntegralWidth(int32_t type) {
    // Bit and Nibble give 0 and so take no part in narrowing; their access goes through masks.
    switch (type) {
    case DtypeBool:
    case DtypeByte: return 1;
    case DtypeInt:
    case DtypeUInt:
    case DtypeEnum: return 2;
    case DtypeLong:
    case DtypeULong: return 4;
    default: return 0;
    }
}

// The constant value of an index expression; false when it varies.
bool ConstantIndex(Expression* index, uint32_t& value) {
    // A missing index counts as the constant 0, so the callers need no separate case for a
    // variable without one. The value is 0 as well when the index varies, and it should be used
    // only after true is returned.
    value = 0;
    if (!index) return true;
    ExprTerm* constant = index->GetConstValue(DtypeAny);
    if (!constant) return false;
    value = constant->Word();
    return true;
}

void EmitIndirect(Code* out, uint8_t op) {
    if (op) out->EmitByte(op);
}

}  // namespace

// A byte read of a 16- or 32-bit variable, or a word read of a 32-bit one, reads only
// the low part.
int32_t Variable::NarrowAccessType(int32_t stored, int32_t wanted) {
    // Reading a Byte from a Long gives the Byte type, so one byte is loaded from the unchanged
    // address. The other way round the stored type is kept: a Byte wanted as a Long is loaded as a
    // Byte and widened afterwards by ConvertValue.
    const uint32_t have = IntegralWidth(stored), want = IntegralWidth(wanted);
    return have && want && want < have ? wanted : stored;
}

// An alias answers with its host's storage class.
bool Variable::IsFrameBased() const { return StorageClass() == StorageFrame; }

// The address of an element at a varying byte offset: through the stored reference of
// a ByRef variable, else from the variable's own address at base.
void Variable::PushVaryingElement(CodeGen* gen, Code* out, Expression* index, uint32_t base) {
    const bool frame = IsFrameBased();
    if (flags & VarByRef) {
        // Here base is the place of the slot that holds the reference. Its word is pushed first
        // and the index is added to it.
        out->EmitOpWord(frame ? PSHR_W : PSHA_W, base);
        index->GenerateCode(gen, TargetAddrType, out, 0);
        out->EmitByte(ADD_W);
        return;
    }
    if (index->Kind() == ExprKindSum) {
        // The variable's address joins the sum, which folds every constant into one.
        std::unique_ptr<ExprSum> sum(static_cast<ExprSum*>(index->Clone(true)));
        sum->AddVariable(this);
        // AddVariable already brings in the variable's own address, so only the distance from it
        // to base is added. With an address of 100 and a base of 104 the sum gains 4. The work is
        // done on a clone, which leaves the caller's index as it was.
        if (base != Address()) sum->AddConstant(TargetAddrType, base - Address());
        sum->GenerateCode(gen, TargetAddrType, out, 0);
        return;
    }
    index->GenerateCode(gen, TargetAddrType, out, 0);
    out->EmitOpWord(PSHI_W, base);
    out->EmitByte(ADD_W);
    // For a frame variable base is relative to the frame, so the frame's base must be added before
    // the sum is an address.
    if (frame) out->EmitByte(ADDBP);
}

void Variable::EmitVmLoad(CodeGen* gen, int32_t wantedType, Code* out, Expression* index,
                          uint32_t offset) {
    const VmOps* ops = ClassOps(wantedType, true);
    if (!ops) ThrowInternal("unsupported data type");
    CheckAddressUse();
    const bool frame = IsFrameBased(), byRef = flags & VarByRef;
    uint32_t base = Address();
    // For a static variable the offset can be folded into the operand now: address 200 and offset
    // 6 give base 206 and offset 0. In the other cases it is kept apart, and the code below
    // decides where it is added.
    if (!frame && !byRef) {
        base += offset;
        offset = 0;
    }
    if (VmSubByteAccess(gen, true, wantedType, out, base + offset, index, frame)) return;
    uint32_t k = 0;
    if (!ConstantIndex(index, k)) {
        PushVaryingElement(gen, out, index, byRef ? base + offset : base);
        if (!byRef) out->EmitIncDec(static_cast<int32_t>(offset), DtypeUInt);
        // A wanted DtypeRef is answered by the address itself, so the final read is left out.
        if (wantedType != DtypeRef) EmitIndirect(out, ops->indirectLoad);
        return;
    }
    if (!byRef) {
        if (wantedType == DtypeRef) {
            out->EmitOpWord(frame ? PSHR_A : PSHI_W, base + k);
            out->EmitIncDec(static_cast<int32_t>(offset), DtypeUInt);
        } else {
            // With a constant index everything goes into the operand: address 10, index 4 and
            // offset 2 load directly from 16, with no arithmetic at run time.
            out->EmitOpWord(frame ? ops->frameLoad : ops->staticLoad, base + k + offset);
        }
        return;
    }
    // For DtypeRef the address of the slot holding the reference is pushed; for other types the
    // reference itself is pushed and then read through.
    if (wantedType == DtypeRef)
        out->EmitOpWord(frame ? PSHR_A : PSHI_W, base);
    else
        out->EmitOpWord(frame ? PSHR_W : PSHA_W, base);
    out->EmitIncDec(static_cast<int32_t>(offset + k), DtypeUInt);
    if (wantedType != DtypeRef) EmitIndirect(out, ops->indirectLoad);
}

void Variable::EmitVmAddress(CodeGen* gen, int32_t wantedType, Code* out, ExprList* indexes,
                             uint32_t offset) {
    if (wantedType == DtypeAny) wantedType = dataType;
    int32_t type = dataType;
    // A structure or object has no value type of its own here, so the wanted type decides the
    // load. A wanted reference takes over as well, which selects the address instructions and
    // makes the final conversion do nothing.
    if (type == DtypeStruct || type == DtypeClass || wantedType == DtypeRef) type = wantedType;
    type = NarrowAccessType(type, wantedType);
    const VmOps* ops = ClassOps(type, true);
    if (!ops) ThrowInternal("unsupported array type");
    CheckAddressUse();
    const bool frame = IsFrameBased(), byRef = flags & VarByRef;
    const bool implicit = flags & VarImplicit1D;
    const uint32_t a = Address() + offset;
    const uint8_t pushStored = frame ? PSHR_W : PSHA_W;
    if (dimensionCount && indexes) {
        // The second argument is folded into the index expression, so a constant k is the complete
        // address: with a at 40 and an element 6 bytes in, k is 46. An implicit array passes 0,
        // since its data starts where the stored reference points, and that is added at run time.
        std::unique_ptr<Expression> index(
            BuildIndexExpr(indexes, implicit ? 0 : static_cast<int32_t>(a)));
        if (!index) ThrowInternal("failed to generate array index expression");
        uint32_t k = 0;
        const bool constant = ConstantIndex(index.get(), k);
        if (implicit) {
            index->GenerateCode(gen, TargetAddrType, out, 0);
            out->EmitOpWord(pushStored, a);
            out->EmitByte(ADD_W);
            if (wantedType != DtypeRef) EmitIndirect(out, ops->indirectLoad);
        } else if (wantedType == DtypeRef || byRef) {
            if (constant) {
                out->EmitOpWord(frame ? PSHR_A : PSHI_W, k);
            } else {
                index->GenerateCode(gen, DtypeInt, out, 0);
                if (frame) out->EmitByte(ADDBP);
            }
            if (byRef) {
                // The elements are references themselves, so the word at the element's address is
                // fetched first; a value then needs a second read through it.
                out->EmitByte(PSHIS_W);
                if (wantedType != DtypeRef) EmitIndirect(out, ops->indirectLoad);
            }
        } else if (constant) {
            out->EmitOpWord(frame ? ops->frameLoad : ops->staticLoad, k);
        } else {
            index->GenerateCode(gen, DtypeInt, out, 0);
            if (frame) out->EmitByte(ADDBP);
            EmitIndirect(out, ops->indirectLoad);
        }
    } else if (implicit) {
        // An implicit array without an index has no single value to load. Only the stored
        // reference can be pushed.
        if (wantedType != DtypeRef) ThrowInternal("missing array index");
        out->EmitOpWord(pushStored, a);
    } else if (byRef) {
        out->EmitOpWord(pushStored, a);
        if (wantedType != DtypeRef) EmitIndirect(out, ops->indirectLoad);
    } else if (wantedType == DtypeRef) {
        out->EmitOpWord(frame ? PSHR_A : PSHI_W, a);
    } else {
        out->EmitOpWord(frame ? ops->frameLoad : ops->staticLoad, a);
    }
    // The value on the stack still has the type it was loaded with. Where that differs from the
    // wanted type, as for a Byte wanted as a Long, it is converted last.
    ConvertValue(gen, out, type, wantedType);
}

void Variable::EmitVmStore(CodeGen* gen, int32_t valueType, int32_t targetType, Code* out,
                           Expression* index, uint32_t offset) {
    const bool addressStore = targetType == DtypeAddressStore;
    // An address store writes the reference itself, as an address-sized value. Both types are set
    // alike so that no conversion is emitted.
    if (addressStore) targetType = valueType = TargetAddrType;
    // The conversion must come before an address is pushed: it works on the value on top of the
    // stack, and later the address would lie there.
    ConvertValue(gen, out, valueType, targetType);
    const VmOps* ops = ClassOps(targetType, false);
    if (!ops) ThrowInternal("unsupported data type");
    CheckAddressUse();
    const bool frame = IsFrameBased(), byRef = flags & VarByRef;
    const uint32_t a = Address() + offset;
    if (VmSubByteAccess(gen, false, targetType, out, a, index, frame)) return;
    uint32_t k = 0;
    if (!ConstantIndex(index, k)) {
        PushVaryingElement(gen, out, index, a);
        out->EmitByte(ops->indirectStore);
    } else if (byRef && !addressStore) {
        // The slot's word is the start of the data, so the constant index is added to it and not
        // to the address of the slot. An address store skips this path and writes the slot
        // directly.
        out->EmitOpWord(frame ? PSHR_W : PSHA_W, a);
        out->EmitIncDec(static_cast<int32_t>(k), DtypeUInt);
        out->EmitByte(ops->indirectStore);
    } else {
        out->EmitOpWord(frame ? ops->frameStore : ops->staticStore, a + k);
    }
}

void Variable::EmitVmStoreElement(CodeGen* gen, int32_t valueType, Code* out, ExprList* indexes,
                                  uint32_t offset) {
    // Structures and objects take the type of the value, so storing into one of their members at
    // an offset needs no conversion.
    int32_t type = dataType == DtypeStruct || dataType == DtypeClass ? valueType : dataType;
    const bool addressStore = valueType == DtypeAddressStore;
    if (addressStore) type = valueType = TargetAddrType;
    ConvertValue(gen, out, valueType, type);
    const VmOps* ops = ClassOps(type, false);
    if (!ops) ThrowInternal("unsupported array type");
    CheckAddressUse();
    // The reference flag is dropped for an address store, so that the paths below write the slot
    // and not what it points at.
    const bool frame = IsFrameBased(), byRef = (flags & VarByRef) && !addressStore;
    const bool implicit = flags & VarImplicit1D;
    const uint32_t a = Address() + offset;
    const uint8_t pushStored = frame ? PSHR_W : PSHA_W;
    const uint8_t direct = frame ? ops->frameStore : ops->staticStore;
    if (!(dimensionCount && indexes)) {
        if (byRef) {
            out->EmitOpWord(pushStored, a);
            out->EmitByte(ops->indirectStore);
        } else {
            out->EmitOpWord(direct, a);
        }
        return;
    }
    std::unique_ptr<Expression> index(
        BuildIndexExpr(indexes, implicit ? 0 : static_cast<int32_t>(a)));
    if (!index) ThrowInternal("failed to generate array index expression");
    uint32_t k = 0;
    if (implicit) {
        index->GenerateCode(gen, TargetAddrType, out, 0);
        out->EmitOpWord(pushStored, a);
        out->EmitByte(ADD_W);
    } else if (ConstantIndex(index.get(), k)) {
        // The constant index already includes the variable's address, so a plain element takes one
        // direct store. For an array of references the element's word is pushed as the target and
        // the store goes through it.
        if (!byRef) {
            out->EmitOpWord(direct, k);
            return;
        }
        out->EmitOpWord(pushStored, k);
    } else {
        index->GenerateCode(gen, DtypeInt, out, 0);
        if (frame) out->EmitByte(ADDBP);
        if (byRef) out->EmitByte(PSHIS_W);
    }
    // The paths that reach this line have left the value on the stack with the target address
    // above it.
    out->EmitByte(ops->indirectStore);
}

// A value of the wanted type, or of no particular one, needs no conversion code.
void Variable::ConvertValue(CodeGen* gen, Code* out, int32_t fromType, int32_t toType) {
    if (fromType == toType || toType == DtypeAny) return;
    if (!EmitTypeConversion(gen, out, fromType, toType, nullptr))
        ReportAtBlock(block, line, MsgInternal, "unexpected type conversion requested");
}

bool Variable::VmElementAddress(CodeGen* gen, Code* out, ExprList* indexes, uint32_t offset,
                                bool frame) {
    // The result tells whether a word was pushed. On false nothing is on the stack, so a caller
    // must not emit an addition for it.
    if (!(dimensionCount && indexes)) {
        if (offset) out->EmitOpWord(PSHI_W, offset);
        return offset != 0;
    }
    std::unique_ptr<Expression> index(BuildIndexExpr(indexes, static_cast<int32_t>(offset)));
    if (!index) ThrowInternal("failed to generate array index expression");
    uint32_t k = 0;
    if (ConstantIndex(index.get(), k)) {
        if (frame)
            out->EmitOpWord(PSHR_A, k);
        else if (k)
            out->EmitOpWord(PSHI_W, k);
        // A constant displacement of zero pushes nothing for a static variable. For a frame
        // variable a word is pushed even at zero, since the place of the frame is known only at
        // run time.
        return frame || k;
    }
    index->GenerateCode(gen, DtypeInt, out, 0);
    if (frame) out->EmitByte(ADDBP);
    return true;
}

// A static variable placed later gets its address added to the operand by the fixup of
// a symbol reference.
void Variable::EmitVmAddressOf(CodeGen* gen, Code* out, ExprList* indexes, uint32_t offset) {
    const bool frame = IsFrameBased();
    const bool late = !frame && !AddressKnown();
    if (!late) CheckAddressUse();
    // A static variable without an address counts as 0 here, so the operand starts out as the
    // offset alone and the fixup adds the rest.
    const uint32_t a = (late ? 0 : Address()) + offset;
    if (!(dimensionCount && indexes)) {
        // The reference has to be recorded before the instruction is written: the current size is
        // where the opcode will go, and the operand starts one byte after it.
        if (late) out->AddSymbolRef(this, out->Size() + 1, true);
        out->EmitOpWord(frame ? PSHR_A : PSHI_W, a);
        return;
    }
    std::unique_ptr<Expression> index(BuildIndexExpr(indexes, static_cast<int32_t>(a)));
    if (!index) ThrowInternal("failed to generate array index expression");
    uint32_t k = 0;
    if (ConstantIndex(index.get(), k)) {
        if (late) out->AddSymbolRef(this, out->Size() + 1, true);
        out->EmitOpWord(frame ? PSHR_A : PSHI_W, k);
        return;
    }
    index->GenerateCode(gen, DtypeInt, out, 0);
    if (frame) {
        out->EmitByte(ADDBP);
    } else if (late) {
        // The computed index contains no address yet. A zero operand is pushed to receive it from
        // the fixup and is then added to the index.
        out->AddSymbolRef(this, out->Size() + 1, true);
        out->EmitOpWord(PSHI_W, 0);
        out->EmitByte(ADD_W);
    }
}

// The machine finds a varying bit or nibble from the index; a constant one becomes the
// byte that holds it and the mask inside that byte.
bool Variable::VmSubByteAccess(CodeGen* gen, bool load, int32_t type, Code* out, uint32_t at,
                               Expression* index, bool frame) {
    // False means that nothing was emitted and the caller goes on with its ordinary access; true
    // means that the access is complete.
    if (type != DtypeBit && type != DtypeNibble) return false;
    const bool bit = type == DtypeBit;
    uint32_t k = 0;
    if (!ConstantIndex(index, k)) {
        out->EmitOpWord(frame ? PSHR_A : PSHI_W, at);
        index->GenerateCode(gen, TargetAddrType, out, 0);
        out->EmitByte(bit ? (load ? GETBIT : PUTBIT) : (load ? GETNIB : PUTNIB));
        return true;
    }
    // Eight bits or two nibbles share a byte. Bit 13 lies in byte 1 with mask 0x20, because 13 & 7
    // is 5. Nibble 5 lies in byte 2 and, being odd, takes the upper half, 0xF0; nibble 4 takes
    // 0x0F of the same byte.
    const uint32_t byte = bit ? k >> 3 : k >> 1;
    if (frame) {
        out->EmitOpWord(PSHR_A, at);
        out->EmitIncDec(static_cast<int32_t>(byte), DtypeUInt);
    } else {
        out->EmitOpWord(PSHI_W, at + byte);
    }
    const uint32_t mask = bit ? 1u << (k & 7) : (k & 1) ? 0xF0 : 0x0F;
    out->EmitOpByte(load ? PSHIS_T : POPIS_T, mask);
    return true;
}

// Increments and decrements share one form; the table gives the stack, static and
// indirect instruction of each width.
void Variable::EmitStep(CodeGen* gen, Code* out, int32_t type, Expression* index, uint32_t offset,
                        bool up) {
    // A Bit or Nibble (a parameter passed by reference too) wraps inside its own bits:
    // its byte is read, stepped and written back through its mask.
    if (IsSubByteType() && !index) {
        EmitVmAddress(gen, dataType, out, nullptr, offset);
        out->EmitByte(up ? INC_B : DEC_B);
        EmitVmStoreElement(gen, dataType, out, nullptr, offset);
        return;
    }
    if (flags & VarByRef) type = TargetAddrType;
    uint8_t onStack, atStatic, indirect;
    switch (type) {
    case DtypeByte:
    case DtypeBit:
    case DtypeNibble:
        onStack = up ? INC_B : DEC_B, atStatic = up ? INCA_B : DECA_B;
        indirect = up ? INCI_B : DECI_B;
        break;
    case DtypeInt:
    case DtypeUInt:
        onStack = up ? INC_W : DEC_W, atStatic = up ? INCA_W : DECA_W;
        indirect = up ? INCI_W : DECI_W;
        break;
    case DtypeLong:
    case DtypeULong:
        onStack = up ? INC_D : DEC_D, atStatic = up ? INCA_D : DECA_D;
        indirect = up ? INCI_D : DECI_D;
        break;
    default: ThrowInternal(up ? "invalid type for increment" : "invalid type for decrement");
    }
    // A variable that is not integral itself is loaded as the given type, stepped on the stack and
    // stored back with the same index and offset.
    if (!IsIntegral()) {
        EmitVmLoad(gen, type, out, index, offset);
        out->EmitByte(onStack);
        EmitVmStore(gen, type, type, out, index, offset);
        return;
    }
    uint32_t k = 0;
    // A static place known now is stepped by one instruction with the address in its operand.
    // There is no such form for the frame, so a frame variable, like a varying index, has its
    // address pushed and is stepped through it.
    if (!IsFrameBased() && ConstantIndex(index, k)) {
        CheckAddressUse();
        out->EmitOpWord(atStatic, Address() + offset + k);
        return;
    }
    EmitVmLoad(gen, DtypeRef, out, index, offset);
    out->EmitByte(indirect);
}

void Variable::EmitIncrement(CodeGen* gen, Code* out, int32_t type, Expression* index,
                             uint32_t offset) {
    EmitStep(gen, out, type, index, offset, true);
}

void Variable::EmitDecrement(CodeGen* gen, Code* out, int32_t type, Expression* index,
                             uint32_t offset) {
    EmitStep(gen, out, type, index, offset, false);
}

// C writes the element and the operator; TQVM steps the element the index list names.
void Variable::EmitStepElement(CodeGen* gen, Code* out, ExprList* indexes, uint32_t offset,
                               bool up) {
    if (WritesC(gen)) {
        // A variable reached through a pointer (an alias's too) is written "*p": the step
        // applies to the object, not to the pointer.
        const bool pointer = IsIndirect() || (CNameIsAddress() && !dimensionCount);
        // In C the postfix operator binds tighter than the star, so "*p++" would move the pointer;
        // "(*p)++" steps what it points at.
        if (pointer) out->Append("(");
        EmitStrDesc(gen, out, indexes, nullptr, false);
        if (pointer) out->Append(")");
        out->Append(up ? "++;" : "--;");
        return;
    }
    // The index is built from base 0 because EmitStep and the methods it calls add the variable's
    // address themselves; building it in here would count it twice. A variable without dimensions
    // passes no index.
    std::unique_ptr<Expression> index(dimensionCount ? BuildIndexExpr(indexes, 0) : nullptr);
    EmitStep(gen, out, dataType, index.get(), offset, up);
}

void Variable::EmitIncrementElement(CodeGen* gen, Code* out, ExprList* indexes, uint32_t offset) {
    EmitStepElement(gen, out, indexes, offset, true);
}

void Variable::EmitDecrementElement(CodeGen* gen, Code* out, ExprList* indexes, uint32_t offset) {
    EmitStepElement(gen, out, indexes, offset, false);
}

// A longer constant is cut here; any other value by Mid from its first character.
void Variable::EmitVmStringValue(CodeGen* gen, Code* out, Expression* value) {
    // The room n is 0 for a string that is not bounded, and this switches off both ways of
    // cutting.
    const uint32_t n =
        StringKind() == DtypeStrBounded ? ReferenceVar::StringRoom(ElementSize(), 0) : 0;
    ExprTerm* constant = n ? value->GetConstValue(DtypeStr) : nullptr;
    // With room for 10 characters, a constant of 14 is replaced by a literal cut to 10 and costs
    // nothing at run time.
    if (constant && static_cast<uint32_t>(constant->TextLength()) > n) {
        std::unique_ptr<Expression> cut(InPlaceLiteral(this, constant, n, false));
        cut->GenerateCode(gen, DtypeStr, out, 0);
        return;
    }
    value->GenerateCode(gen, DtypeStr, out, 0);
    // A constant that reaches this line fits already, so only a varying value goes on to be cut.
    if (!n || constant) return;
    // The string was pushed first; the start position, counted from 1, and the length follow in
    // the order the system call takes them.
    out->EmitOpWord(PSHI_W, 1);
    out->EmitOpWord(PSHI_W, n);
    out->EmitOpByte(SCALL, SC_STRMID);
}
