// Program-memory items in TQVM code: reads and writes through the program-memory system
// calls, String table entries, constant elements and block copies.
#include <memory>

#include "common/util/dtype.h"
#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/model/progvar.h"
#include "compiler/output/vminstr.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/expression.h"
#include "compiler/tree/term.h"

// The program-memory String calls came with version 1.5.5 of the VM.
void ProgVar::RequireStringCalls() { RequireVersionNumbers(1, 5, 5); }

// The value of the type at the program-memory address on the stack.
void ProgVar::EmitReadAt(CodeGen*, Code* out, int32_t type) {
    if (type == DtypeRef) return;
    if (type == DtypeStr && !initialized) {
        out->EmitOpByte(SCALL, SC_PROG_RDSTR);
        RequireStringCalls();
        return;
    }
    if (type == DtypeStr && twoByte) {
        // The entry holds the address of its counted string.
        out->EmitOpByte(SCALL, SC_PSHIS_S);
        RequireStringCalls();
    } else {
        out->EmitOpByte(PSHI_B, AccessSize(type));
        out->EmitOpByte(SCALL, SC_PROG_READ);
    }
    if (type == DtypeStr) out->EmitByte(STK_STR);
}

// The value below the program-memory address on the stack goes there.
void ProgVar::EmitWriteAt(CodeGen*, Code* out, int32_t type) {
    if (type == DtypeStr && !initialized) {
        out->EmitOpByte(SCALL, SC_PROG_WRSTR);
        RequireStringCalls();
        return;
    }
    out->EmitOpByte(PSHI_B, AccessSize(type));
    out->EmitOpByte(SCALL, SC_PROG_WRITE);
}

void ProgVar::EmitVmLoad(CodeGen* gen, int32_t type, Code* out, Expression* index,
                         uint32_t offset) {
    AccessSize(type);
    EmitBasedAddress(gen, out, nullptr, index, offset);
    EmitReadAt(gen, out, type);
}

// A String of a table at constant indexes is a descriptor of its text in program memory.
bool ProgVar::EmitStringConstant(CodeGen*, Code* out, ExprList* indexes) {
    uint32_t offset = 0;
    uint32_t length = 0;
    if (!IsStringTable() || !ConstElementAddress(indexes, offset, length)) return false;
    if (length == 0) {
        out->EmitOpWord(PSHI_W, 0xE000);
        return true;
    }
    out->EmitByte(PSHI_D);
    out->EmitValue(length, 1);
    out->EmitValue(0xE2, 1);
    if (AddressKnown()) {
        out->EmitValue(Address() + offset, 2);
    } else {
        out->AddSymbolRef(this, out->Size(), true);
        out->EmitValue(offset, 2);
    }
    out->EmitByte(STK_STR);
    return true;
}

// The address of the string a two-byte entry selects: at a constant index the string's
// own address, else the entry, read once the item is placed.
bool ProgVar::EmitStringAddress(CodeGen* gen, Code* out, ExprList* indexes, uint32_t offset) {
    if (!IsStringTable() || !twoByte || dimensionCount != 1 || offset) return false;
    uint32_t element = 0;
    if (ConstIndexes(indexes, element) && ReadForGenerate() &&
        element / ElementSize() < strings.size()) {
        EmitVmAddressOp(out, PSHI_W, entriesSize + strings[element / ElementSize()].offset, 2);
        return true;
    }
    EmitBasedAddress(gen, out, indexes, nullptr, 0);
    out->EmitByte(PSHIS_W);
    return true;
}

void ProgVar::EmitVmAddress(CodeGen* gen, int32_t wantedType, Code* out, ExprList* indexes,
                            uint32_t offset) {
    if (wantedType == DtypeAny) wantedType = dataType;
    if (!IsIndirect() && wantedType != DtypeRef && !offset) {
        if (std::unique_ptr<ExprTerm> constant{ConstElementValue(indexes)}) {
            constant->GenerateCode(gen, wantedType, out, 0);
            return;
        }
        if (dataType == DtypeStr && EmitStringConstant(gen, out, indexes)) {
            ConvertValue(gen, out, DtypeStr, wantedType);
            return;
        }
    }
    if (wantedType == DtypeRef && EmitStringAddress(gen, out, indexes, offset)) return;
    int32_t type = dataType;
    if (type == DtypeStruct || type == DtypeClass || wantedType == DtypeRef) type = wantedType;
    type = NarrowAccessType(type, wantedType);
    AccessSize(type);
    EmitBasedAddress(gen, out, indexes, nullptr, offset);
    EmitReadAt(gen, out, type);
    ConvertValue(gen, out, type, wantedType);
}

void ProgVar::EmitVmStoreElement(CodeGen* gen, int32_t valueType, Code* out, ExprList* indexes,
                                 uint32_t offset) {
    EmitStore(gen, out, valueType, dataType, indexes, nullptr, offset);
}

void ProgVar::EmitVmStore(CodeGen* gen, int32_t valueType, int32_t storeType, Code* out,
                          Expression* index, uint32_t offset) {
    EmitStore(gen, out, valueType, storeType, nullptr, index, offset);
}

// The value converted, the element's address, the write.
void ProgVar::EmitStore(CodeGen* gen, Code* out, int32_t valueType, int32_t type, ExprList* indexes,
                        Expression* index, uint32_t offset) {
    AccessSize(type);
    ConvertValue(gen, out, valueType, type);
    EmitBasedAddress(gen, out, indexes, index, offset);
    EmitWriteAt(gen, out, type);
}

// Whole structures move between program memory and RAM in blocks: the program-memory
// address widened to 32 bits, the RAM address (by an expression or as a place on the
// stack) and the count.
void ProgVar::EmitBlockCopy(CodeGen* gen, Code* out, Expression* first, Expression* second,
                            int32_t stackOffset, uint32_t count, uint8_t opcode) {
    first->GenerateCode(gen, DtypeRef, out, 0);
    out->EmitByte(CVTD_W);
    if (second)
        second->GenerateCode(gen, DtypeRef, out, 0);
    else
        out->EmitOpWord(PSHS_A, static_cast<uint32_t>(stackOffset - 4));
    out->EmitOpWord(PSHI_W, count);
    out->EmitByte(opcode);
}

void ProgVar::EmitVmBlockRead(CodeGen* gen, Code* out, Expression* first, Expression* second,
                              uint32_t count) {
    EmitBlockCopy(gen, out, first, second, 0, count, GETPROG);
}

void ProgVar::EmitVmBlockReadStack(CodeGen* gen, Code* out, Expression* address,
                                   int32_t stackOffset, uint32_t count) {
    EmitBlockCopy(gen, out, address, nullptr, stackOffset, count, GETPROG);
}

void ProgVar::EmitVmBlockWrite(CodeGen* gen, Code* out, Expression* first, Expression* second,
                               uint32_t count) {
    EmitBlockCopy(gen, out, first, second, 0, count, PUTPROG);
}

void ProgVar::EmitVmBlockWriteStack(CodeGen* gen, Code* out, Expression* address,
                                    int32_t stackOffset, uint32_t count) {
    EmitBlockCopy(gen, out, address, nullptr, stackOffset, count, PUTPROG);
}
