// System variables: hardware registers and fixed runtime locations, read and written
// at their absolute address.
#include "compiler/model/sysvariable.h"

#include <cctype>
#include <cstring>

#include "common/util/dtype.h"
#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/routines/isr.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/expression.h"

namespace {

// Register words are read and written without the interrupt guard inside interrupt
// routines, where interrupts are already off.
bool IsInterruptRoutine(const Procedure* procedure) {
    // A null procedure casts to null, so code generated outside any procedure counts as not being
    // in an interrupt routine and keeps the guarded access.
    return dynamic_cast<const ISR*>(procedure) != nullptr;
}

}  // namespace

// The shorter constructor runs to its end first, so the storage class is already set when the
// address is entered.
SysVariable::SysVariable(const char* name, int32_t dataType, uint32_t address, Block* block)
    : SysVariable(name, dataType, block) {
    SetAddress(address, false);
}

SysVariable::SysVariable(const char* name, int32_t dataType, Block* block)
    : Variable(name, dataType, block) {
    storageClass = StorageStatic;
}

SysVariable::~SysVariable() = default;

const char* SysVariable::KindName() const { return "system variable"; }
bool SysVariable::IsSystemDefined() const { return true; }
bool SysVariable::IsDataItem() const { return false; }

// None of the variable checks apply to a location the program does not allocate.
int32_t SysVariable::Check() { return Symbol::Check(); }

bool SysVariable::RaiseLevel(int16_t) { return true; }
bool SysVariable::IsValueTracked() const { return false; }
// With a mask the variable is only some bits of a byte, and a plain address cannot tell which
// ones.
bool SysVariable::IsAddressable() const { return bitMask == 0; }
bool SysVariable::CanAccess(CodeGen*, Code*, VarVersion*, bool) { return true; }
bool SysVariable::IsDeviceRegister() const { return deviceRegister; }
void SysVariable::SetDeviceRegister(bool value) { deviceRegister = value; }

// ---- TQVM access ----

void SysVariable::EmitVmAddress(CodeGen* gen, int32_t wantedType, Code* out, ExprList*,
                                uint32_t offset) {
    if (!gen || !out) return;
    // The operand is a 16-bit word, so the sum wraps: address 0xFFFE with offset 3 gives 0x0001.
    const uint32_t a = (Address() + offset) & 0xFFFF;
    // A reference wants the location itself, so the address is pushed as an immediate value;
    // neither the mask nor the conversion at the end applies.
    if (wantedType == DtypeRef) {
        out->EmitOpWord(PSHI_W, a);
        return;
    }
    // The read goes by this type rather than the declared one, and ConvertValue then brings the
    // pushed value from it to the wanted type.
    const int32_t type = NarrowAccessType(dataType, wantedType);
    switch (type) {
    case DtypeBool:
        out->EmitOpWord(PSHA_B, a);
        if (bitMask) out->EmitOpByte(TST_B, bitMask);
        break;
    case DtypeByte:
    case DtypeBit:
    case DtypeNibble:
        // A mask needs two steps, address then masked access: 0x0150 with mask 0x10 gives PSHI_W
        // 0x0150, PSHIS_T 0x10. Without a mask a single PSHA_B 0x0150 is enough.
        if (bitMask) {
            out->EmitOpWord(PSHI_W, a);
            out->EmitOpByte(PSHIS_T, bitMask);
        } else {
            out->EmitOpWord(PSHA_B, a);
        }
        break;
    case DtypeInt:
    case DtypeUInt: out->EmitOpWord(PSHA_W, a); break;
    case DtypeLong:
    case DtypeULong:
    case DtypeSng:
    case DtypeDoub: out->EmitOpWord(PSHA_D, a); break;
    default: ThrowInternal("unsupported system variable type");
    }
    ConvertValue(gen, out, type, wantedType);
}

void SysVariable::EmitVmStoreElement(CodeGen* gen, int32_t valueType, Code* out, ExprList*,
                                     uint32_t offset) {
    if (!gen || !out) return;
    const uint32_t a = (Address() + offset) & 0xFFFF;
    // The width of the store follows the value's type alone and nothing is converted here, so the
    // caller must bring a value already as wide as the location.
    switch (valueType) {
    case DtypeBool:
    case DtypeByte:
    case DtypeBit:
    case DtypeNibble:
        // Bool takes the masked path here, unlike in the read above, because POPA_B would
        // overwrite the whole byte.
        if (bitMask) {
            out->EmitOpWord(PSHI_W, a);
            out->EmitOpByte(POPIS_T, bitMask);
        } else {
            out->EmitOpWord(POPA_B, a);
        }
        break;
    case DtypeInt:
    case DtypeUInt: out->EmitOpWord(POPA_W, a); break;
    case DtypeLong:
    case DtypeULong:
    case DtypeSng:
    case DtypeDoub: out->EmitOpWord(POPA_D, a); break;
    default: ThrowInternal("unsupported system variable type");
    }
}

// ---- C text ----

// A register without an alias goes by its name after the first ".", in upper case.
void SysVariable::EmitCName(CodeGen* gen, Code* out, uint32_t flags) {
    if (!deviceRegister) {
        Variable::EmitCName(gen, out, flags);
        return;
    }
    // An alias text wins over the derived name and is written as it stands, without a change of
    // case.
    if (cText) {
        if (out) out->Append(cText);
        return;
    }
    if (!out) return;
    // "Timer.Count" comes out as "COUNT"; a name without a dot is taken whole.
    const char* dot = std::strchr(Name(), '.');
    for (const char* p = dot ? dot + 1 : Name(); *p; p++)
        out->Printf("%c", std::toupper(static_cast<unsigned char>(*p)));
}

const char* SysVariable::WordAccessSuffix(CodeGen* gen) {
    // The answer depends on where the generator stands at this moment, so the suffix must be asked
    // for while the access itself is being written.
    if (IsInterruptRoutine(gen->currentProcedure) || gen->atomicNesting > 0) return "";
    return "_ATOMIC";
}

bool SysVariable::IsWordRegister() const {
    return deviceRegister && TypeHasAttr(dataType, Attr16Bit);
}

void SysVariable::Emit(CodeGen* gen, Code* out, bool addressOf) {
    // The macro takes the register's address, so the base class is asked for the address form
    // inside the parentheses. A request for the address alone must not be wrapped, since it reads
    // nothing.
    if (!IsWordRegister() || addressOf) {
        Variable::Emit(gen, out, addressOf);
        return;
    }
    out->Printf("VD_RD_WORD%s(", WordAccessSuffix(gen));
    Variable::Emit(gen, out, true);
    out->Append(")");
}

// An expression reads a register through here: a word register's value is read whole.
void SysVariable::EmitStrDesc(CodeGen* gen, Code* out, ExprList* indexes, ExprTerm* qualifier,
                              bool asAddress) {
    if (IsWordRegister() && !asAddress && !indexes && !qualifier) {
        Emit(gen, out, false);
        return;
    }
    Variable::EmitStrDesc(gen, out, indexes, qualifier, asAddress);
}

void SysVariable::EmitStrAssign(CodeGen* gen, Code* out, int32_t type, ExprList* indexes,
                                ExprTerm* qualifier, Expression* value) {
    if (!IsWordRegister()) {
        Variable::EmitStrAssign(gen, out, type, indexes, qualifier, value);
        return;
    }
    // The result is a complete statement, such as VD_WR_WORD_ATOMIC(address, value); with its own
    // semicolon. The value is generated in place as the macro's second argument.
    out->Printf("VD_WR_WORD%s(", WordAccessSuffix(gen));
    Variable::Emit(gen, out, true);
    out->Append(", ");
    value->GenerateCode(gen, type, out, 0);
    out->Append(");");
}
