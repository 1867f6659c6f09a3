// PersistVar: a variable in the target's non-volatile memory (EEPROM). It has an
// address in the Persistent address space and is read and written only through the
// target's Persistent access routines: TQVM system calls, or the vdPersistRead... and
// vdPersistWrite... functions of the C runtime.
#pragma once

#include <cstdint>

#include "compiler/model/variable.h"

class PersistVar : public ReferenceVar {
public:
    PersistVar(const char* name, int32_t typeCode, Block* block);
    PersistVar(const char* name, int32_t typeCode, const DimRecord* dims, Block* block);
    ~PersistVar() override;

    using Variable::Emit;
    using Variable::EmitStrDesc;

    int32_t Kind() const override;
    const char* KindName() const override;
    int32_t StringKind() const override;
    void Emit(CodeGen* gen, Code* out, bool addressOf) override;
    bool EmitCDefinition(int32_t level, CodeGen* gen, Code* out, uint32_t flags) override;
    int32_t Check() override;
    int32_t CheckStructContent() override;
    bool IsDirectlyNamed() const override;
    void SetStorageClass(int32_t value) override;
    bool IsReferencedVar() const override;
    bool QueryCapability(int32_t code) const override;
    bool CanAccess(CodeGen* gen, Code* out, VarVersion* version, bool ask) override;
    void EmitVmBlockRead(CodeGen* gen, Code* out, Expression* first, Expression* second,
                         uint32_t count) override;
    void EmitVmBlockReadStack(CodeGen* gen, Code* out, Expression* address, int32_t stackOffset,
                              uint32_t count) override;
    void EmitVmLoad(CodeGen* gen, int32_t wantedType, Code* out, Expression* index,
                    uint32_t offset) override;
    void EmitVmAddress(CodeGen* gen, int32_t wantedType, Code* out, ExprList* indexes,
                       uint32_t offset) override;
    void EmitVmBlockWrite(CodeGen* gen, Code* out, Expression* first, Expression* second,
                          uint32_t count) override;
    void EmitVmBlockWriteStack(CodeGen* gen, Code* out, Expression* address, int32_t stackOffset,
                               uint32_t count) override;
    void EmitVmStore(CodeGen* gen, int32_t valueType, int32_t targetType, Code* out,
                     Expression* index, uint32_t offset) override;
    void EmitVmStoreElement(CodeGen* gen, int32_t valueType, Code* out, ExprList* indexes,
                            uint32_t offset) override;
    void EmitAssignAt(CodeGen* gen, Code* out, int32_t valueType, Expression* value,
                      Expression* offset, uint32_t capacity) override;
    void EmitStrAssign(CodeGen* gen, Code* out, int32_t type, ExprList* indexes,
                       ExprTerm* qualifier, Expression* value) override;
    bool IsIntegral() const override;
    const char* StorageAttribute() const override;
    void EmitReadText(CodeGen* gen, Code* out, int32_t type, Expression* offset) override;
    void EmitStrDesc(CodeGen* gen, Code* out, ExprList* indexes, ExprTerm* qualifier,
                     bool asAddress) override;

    // Type code 44 (bounded string) makes a String variable; others are the data type.
    void SetType(int32_t typeCode);
    // The bytes one access of the type moves; InternalError for types without one.
    static uint32_t AccessSize(int32_t type);
    // The read function of the type around the address text, with a byte offset.
    void ReadCallText(CodeGen* gen, Code* out, const char* address, int32_t type,
                      Expression* offset);
    bool AvrAddressing() const { return avrAddressing; }

private:
    // The C address text of the data: the based macro name or an element of it.
    void WriteAddressText(CodeGen* gen, Code* out, ExprList* indexes);
    void EmitReadCall(CodeGen* gen, Code* out, int32_t type);
    void EmitBlockCopy(CodeGen* gen, Code* out, Expression* first, Expression* second,
                       int32_t stackOffset, uint32_t count, uint8_t call);
    void EmitWriteCall(CodeGen* gen, Code* out, int32_t type);

    bool avrAddressing = false;
};
