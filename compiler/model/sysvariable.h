// SysVariable: a location the program does not allocate, a hardware register of the
// target or a fixed location of the runtime, known by its address when the symbol is
// made. It takes no storage, is never value-tracked and is accessed by its absolute
// address, optionally through a bit mask; in C a device register goes by its register
// name and a 16-bit one through the runtime's word-access macros.
#pragma once

#include <cstdint>

#include "compiler/model/variable.h"

class SysVariable : public Variable {
public:
    SysVariable(const char* name, int32_t dataType, uint32_t address, Block* block);
    SysVariable(const char* name, int32_t dataType, Block* block);
    ~SysVariable() override;

    using Variable::Emit;

    const char* KindName() const override;
    bool IsSystemDefined() const override;
    void Emit(CodeGen* gen, Code* out, bool addressOf) override;
    void EmitCName(CodeGen* gen, Code* out, uint32_t flags) override;
    bool IsDataItem() const override;
    int32_t Check() override;
    bool RaiseLevel(int16_t value) override;
    bool IsValueTracked() const override;
    bool IsAddressable() const override;
    bool CanAccess(CodeGen* gen, Code* out, VarVersion* version, bool ask) override;
    void EmitVmAddress(CodeGen* gen, int32_t wantedType, Code* out, ExprList* indexes,
                       uint32_t offset) override;
    void EmitVmStoreElement(CodeGen* gen, int32_t valueType, Code* out, ExprList* indexes,
                            uint32_t offset) override;
    void EmitStrAssign(CodeGen* gen, Code* out, int32_t type, ExprList* indexes,
                       ExprTerm* qualifier, Expression* value) override;
    using Variable::EmitStrDesc;
    void EmitStrDesc(CodeGen* gen, Code* out, ExprList* indexes, ExprTerm* qualifier,
                     bool asAddress) override;
    bool IsDeviceRegister() const override;
    void SetDeviceRegister(bool value) override;

    uint8_t BitMask() const { return bitMask; }
    void SetBitMask(uint8_t value) { bitMask = value; }
    // The register's C name; borrowed, never freed here.
    const char* CText() const { return cText; }
    void SetCText(const char* text) { cText = text; }

protected:
    // "_ATOMIC" outside interrupt routines and atomic blocks, else empty.
    static const char* WordAccessSuffix(CodeGen* gen);

private:
    bool IsWordRegister() const;

    uint8_t bitMask = 0;
    bool deviceRegister = false;
    const char* cText = nullptr;
};
