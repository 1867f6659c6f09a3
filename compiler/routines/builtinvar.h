// The symbols of the system variable rows: values the compiler supplies, variables at
// fixed places of the runtime, the port registers indexed by a pin, variables in the
// runtime's Persistent memory, and the null argument of omitted pointer parameters. Each
// knows its row and answers from it: availability, VM access and native C text.
#pragma once

#include <cstdint>

#include "compiler/model/constant.h"
#include "compiler/model/persistvar.h"
#include "compiler/model/sysvariable.h"
#include "compiler/routines/builtintables.h"

class Device;
class SysFunc;

// The device has an RTC that ticks.
bool DeviceRtcEnabled(const Device* device);
// Errors of a built-in variable used for the language mode and target of a block.
int32_t CheckBuiltInAvailability(Block* block, uint32_t line, Symbol* variable,
                                 const BuiltInRow* row);
// The row's minimum firmware goes to the module of the block.
void RequireRowFirmware(const BuiltInRow* row, Block* block);
// "PORT", "DDR" or "PIN" for the register kinds 0 to 2; null for others.
const char* PortRegisterPrefix(uint32_t kind);

// A value of the target that the compiler knows (clock, RAM start, Persistent size), or
// that the build fills in (code size, RAM used, Persistent used).
class BuiltInConst : public Constant {
public:
    BuiltInConst(const char* name, const BuiltInRow* row, Block* block);
    ~BuiltInConst() override;

    const char* KindName() const override { return "system constant"; }
    int32_t CheckAccess(Block* from, uint32_t line) override;
    void EmitValue(CodeGen* gen, Code* out, int32_t wanted) override;

    const BuiltInRow* Row() const { return row; }

private:
    // The values of the build: a C call, or a zero the image layout fills.
    void EmitCValue(Code* out) const;
    void EmitVmPlaceholder(Code* out, int32_t wanted);

    const BuiltInRow* row;
};

// A variable at a fixed place of the runtime or a value the VM fetches by selector.
class BuiltInVar : public SysVariable {
public:
    BuiltInVar(const char* name, const BuiltInRow* row, Block* block);
    ~BuiltInVar() override;

    using SysVariable::Emit;
    using SysVariable::EmitStrDesc;

    void EmitCName(CodeGen* gen, Code* out, uint32_t flags) override;
    int32_t CheckAccess(Block* from, uint32_t line) override;
    void EmitVmAddress(CodeGen* gen, int32_t wantedType, Code* out, ExprList* indexes,
                       uint32_t offset) override;
    void EmitVmStoreElement(CodeGen* gen, int32_t valueType, Code* out, ExprList* indexes,
                            uint32_t offset) override;
    void EmitStrAssign(CodeGen* gen, Code* out, int32_t type, ExprList* indexes,
                       ExprTerm* qualifier, Expression* value) override;
    void Emit(CodeGen* gen, Code* out, bool addressOf) override;
    void EmitStrDesc(CodeGen* gen, Code* out, ExprList* indexes, ExprTerm* qualifier,
                     bool asAddress) override;

    const BuiltInRow* Row() const { return row; }

private:
    // The C expression's part behind "&", or the extra column as "0x%02x".
    void EmitMaskText(Code* out) const;
    // The part of the C expression behind "&" (the member of the RTC data).
    const char* RtcMember() const;
    void EmitSelectorText(Code* out) const;

    const BuiltInRow* row;
};

// Register.Port, Register.DDR, Register.Pin, Register.Pullup: a Byte array indexed by a
// pin, each element the register of that kind of the pin's port.
class PortPinVar : public SysVariable {
public:
    PortPinVar(const char* name, uint32_t kind, Block* block);
    ~PortPinVar() override;

    using SysVariable::Emit;
    using SysVariable::EmitStrDesc;

    bool IsDataItem() const override { return true; }
    int32_t CheckIndexing(Block* block, uint32_t line, ExprList* indexes, int32_t mode) override;
    void EmitVmAddress(CodeGen* gen, int32_t wantedType, Code* out, ExprList* indexes,
                       uint32_t offset) override;
    void EmitVmStoreElement(CodeGen* gen, int32_t valueType, Code* out, ExprList* indexes,
                            uint32_t offset) override;
    void Emit(CodeGen* gen, Code* out, bool addressOf) override;
    void EmitStrDesc(CodeGen* gen, Code* out, ExprList* indexes, ExprTerm* qualifier,
                     bool asAddress) override;

    // Leaves the address of the indexed pin's register on the VM stack.
    void EmitVmPortAddress(CodeGen* gen, Code* out, Expression* index);
    uint32_t RegisterKind() const { return kind; }

private:
    // The register's address when the index is a constant pin the device knows.
    bool ConstAddress(ExprList* indexes, int32_t& address) const;

    uint32_t kind;
    SysFunc* sysFunc = nullptr;
};

// A system value kept in the runtime's Persistent memory.
class BuiltInPersistVar : public PersistVar {
public:
    BuiltInPersistVar(const char* name, const BuiltInRow* row, Block* block);
    ~BuiltInPersistVar() override;

    const char* KindName() const override { return "system variable"; }
    bool IsSystemDefined() const override { return true; }
    void EmitCName(CodeGen* gen, Code* out, uint32_t flags) override;
    int32_t Check() override;
    int32_t CheckAccess(Block* from, uint32_t line) override;
    bool RaiseLevel(int16_t) override { return true; }
    void EmitVmAddress(CodeGen* gen, int32_t wantedType, Code* out, ExprList* indexes,
                       uint32_t offset) override;
    void EmitVmStoreElement(CodeGen* gen, int32_t valueType, Code* out, ExprList* indexes,
                            uint32_t offset) override;

private:
    const BuiltInRow* row;
};

// "!!NullParm": what the call checks put in the place of an omitted pointer argument.
class NullParmVar : public Variable {
public:
    explicit NullParmVar(Block* block);
    ~NullParmVar() override;

    using Variable::Emit;
    using Variable::EmitStrDesc;

    void EmitCName(CodeGen* gen, Code* out, uint32_t flags) override;
    void Emit(CodeGen* gen, Code* out, bool addressOf) override;
    void EmitStrDesc(CodeGen* gen, Code* out, ExprList* indexes, ExprTerm* qualifier,
                     bool asAddress) override;
    // It has no storage of its own to be used: C always writes it.
    bool CanAccess(CodeGen*, Code*, VarVersion*, bool) override { return true; }
};
