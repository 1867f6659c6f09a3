// TQVM access of the system variable symbols: values fetched by selector, fixed
// addresses, the registers of an indexed pin, Persistent system values and the values
// that the image layout fills in.
#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/output/vminstr.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/routines/builtinvar.h"
#include "compiler/routines/sysfunc.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/expression.h"
#include "compiler/tree/exprlist.h"

namespace {

// Bit and Nibble values are also moved as a whole byte.
bool IsByteAccess(int32_t type) {
    return type == DtypeByte || type == DtypeBool || type == DtypeBit || type == DtypeNibble;
}

[[noreturn]] void UnsupportedType() { ThrowInternal("unsupported system variable type"); }

}  // namespace

// A value the image layout knows: a zero of the wanted size whose operand the layout
// fills with the value.
void BuiltInConst::EmitVmPlaceholder(Code* out, int32_t wanted) {
    const int32_t type = wanted == DtypeAny ? dataType : wanted;
    // This has to precede the instruction: Size() is then the opcode's place and Size() + 1 its
    // operand's. With 10 bytes written, the operand to fill starts at offset 11.
    out->AddSymbolRef(this, out->Size() + 1, false);
    switch (DataTypeSize(type)) {
    case 1: out->EmitOpByte(PSHI_B, 0); break;
    case 2: out->EmitOpWord(PSHI_W, 0); break;
    default: out->EmitByte(PSHI_D); out->EmitValue(0, 4);
    }
}

void BuiltInVar::EmitVmAddress(CodeGen* gen, int32_t wantedType, Code* out, ExprList* indexes,
                               uint32_t offset) {
    if (!gen || !out) return;
    if ((row->flags & BuiltInSpecialValue) && wantedType != DtypeRef) {
        const int32_t type = wantedType == DtypeAny ? dataType : wantedType;
        const int32_t n = static_cast<int32_t>(DataTypeSize(type));
        // Makes room for n bytes on the stack, then passes the address of that room, n bytes back,
        // for the system call to fill. A 2-byte value gives 2 and -2. The selector follows the
        // call as one inline byte.
        out->EmitAddConst(n);
        out->EmitOpWord(PSHS_A, static_cast<uint32_t>(-n));
        out->EmitOpByte(SCALL, SC_SYSDATA);
        out->EmitByte(static_cast<uint8_t>(row->value));
    } else {
        SysVariable::EmitVmAddress(gen, wantedType, out, indexes, offset);
    }
    RequireRowFirmware(row, block);
}

void BuiltInVar::EmitVmStoreElement(CodeGen* gen, int32_t valueType, Code* out, ExprList* indexes,
                                    uint32_t offset) {
    SysVariable::EmitVmStoreElement(gen, valueType, out, indexes, offset);
    RequireRowFirmware(row, block);
}

// ---- Port registers ----

void PortPinVar::EmitVmPortAddress(CodeGen* gen, Code* out, Expression* index) {
    // Room for the 2-byte address that the routine returns has to be there before its arguments.
    if (sysFunc) out->EmitAddConst(2);
    index->GenerateCode(gen, DtypeByte, out, 0);
    if (sysFunc) {
        sysFunc->MarkUsed();
        out->EmitOpByte(PSHI_B, kind);
        sysFunc->EmitRef(out, CALL, 2);
        return;
    }
    // Without the routine, a system call takes the pin from the stack and the kind as an inline
    // byte, which ties the program to a firmware version.
    out->EmitOpByte(SCALL, SC_ADDR);
    out->EmitByte(static_cast<uint8_t>(kind));
    RequireVersionNumbers(2, 5, 5);
}

// A register read as another number type is read as its byte and converted.
void PortPinVar::EmitVmAddress(CodeGen* gen, int32_t wantedType, Code* out, ExprList* indexes,
                               uint32_t offset) {
    if (!indexes) {
        SysVariable::EmitVmAddress(gen, wantedType, out, indexes, offset);
        return;
    }
    const bool address = wantedType == DtypeRef;
    const int32_t type = wantedType == DtypeAny ? DtypeByte : wantedType;
    // Checked before anything is emitted, so a refused type leaves no partial code.
    if (!address && !TypeHasAttr(type, AttrIntegral | AttrReal | AttrBoolean)) UnsupportedType();
    int32_t known = 0;
    // A pin known now needs no call: for address 0x25, PSHI_W pushes 0x25 itself and PSHA_B the
    // byte stored there. Otherwise the address is worked out on the stack and PSHIS_B reads
    // through it.
    if (ConstAddress(indexes, known)) {
        out->EmitOpWord(address ? PSHI_W : PSHA_B, static_cast<uint32_t>(known));
    } else {
        EmitVmPortAddress(gen, out, indexes->GetExpr(0));
        if (!address) out->EmitByte(PSHIS_B);
    }
    if (!address) ConvertValue(gen, out, DtypeByte, type);
}

void PortPinVar::EmitVmStoreElement(CodeGen* gen, int32_t valueType, Code* out, ExprList* indexes,
                                    uint32_t offset) {
    if (!indexes) {
        SysVariable::EmitVmStoreElement(gen, valueType, out, indexes, offset);
        return;
    }
    // Unlike a read, a store converts nothing, so the value has to be a byte already.
    if (!IsByteAccess(valueType)) UnsupportedType();
    int32_t known = 0;
    if (ConstAddress(indexes, known)) {
        out->EmitOpWord(POPA_B, static_cast<uint32_t>(known));
        return;
    }
    // The value already lies on the stack; the address goes on top and POPIS_B uses up both.
    EmitVmPortAddress(gen, out, indexes->GetExpr(0));
    out->EmitByte(POPIS_B);
}

// ---- Persistent system values ----

void BuiltInPersistVar::EmitVmAddress(CodeGen* gen, int32_t wantedType, Code* out,
                                      ExprList* indexes, uint32_t offset) {
    PersistVar::EmitVmAddress(gen, wantedType, out, indexes, offset);
    // The access is that of any persistent variable; the row only adds its firmware needs.
    RequireRowFirmware(row, block);
}

void BuiltInPersistVar::EmitVmStoreElement(CodeGen* gen, int32_t valueType, Code* out,
                                           ExprList* indexes, uint32_t offset) {
    PersistVar::EmitVmStoreElement(gen, valueType, out, indexes, offset);
    RequireRowFirmware(row, block);
}
