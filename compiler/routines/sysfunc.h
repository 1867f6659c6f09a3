// SysFunc: the VM system routines, small routines in TQVM bytecode that the compiler
// keeps in a table and places into the image only when a program calls them (string
// conversions, CRCs, block compares, PWM control, PBasic commands, pin operations, object
// iteration, virtual table set-up).
#pragma once

#include <cstdint>

#include "compiler/routines/procedure.h"

class SymTab;

// One row of the table of system routines.
struct SysFuncRow {
    const char* name;     // starts with "$"
    const uint8_t* code;  // the routine's bytecode
    const char* fixups;   // decimal offsets of 16-bit routine-relative addresses, "," between
    int32_t length;       // bytes of code; 0 for a routine without code
    int32_t stackUse;     // stack bytes its body uses
    int32_t paramBytes;   // argument bytes its return removes
    int32_t returnType;   // data type of the result, 12 for none
    const char* version;  // minimum VM version, "major.minor.patch"
    int32_t ordinal;
};

// The rows sorted by name without regard to case, closed by a row with an empty name.
extern const SysFuncRow SysFuncTable[];
// The row of a name (without regard to case), or null.
const SysFuncRow* FindSysFuncRow(const char* name);

class SysFunc : public Procedure {
public:
    // The routine of a name, made on first request and kept in the table; null for an
    // empty name or one that is not in the table. Every routine belongs to the system
    // module (of the given block, else of the routines made before).
    static SysFunc* Get(const char* name, Block* block);
    // The routines made so far, in the order they were made; null before the first.
    static SymTab* Table();
    // Ends the table with the compilation that filled it.
    static void DeleteTable();

    const SysFuncRow& Row() const { return *row; }

    int32_t Kind() const override { return 6; }
    bool IsBuiltIn() const override { return true; }
    int32_t Check() override { return 0; }
    void Finish() override {}
    int32_t CheckCall(Block* block, uint32_t line, ExprList* args, int32_t* resultType,
                      Statement* statement) override;
    int32_t EmitCall(CodeGen* gen, int32_t wantedType, Procedure* caller, uint32_t line,
                     ExprList* args, Code* out) override;
    bool RaiseLevel(int16_t value) override;
    bool HasSideEffects(ExprList* args) override;
    void LinkCall(Procedure*) override {}
    uint32_t EmitCode(CodeGen* gen, Code* out) override;
    int32_t StackUse(bool withFrame) override;
    int32_t StackFrame(int32_t* frameBase) override;
    int32_t ParamBytes() const override { return row->paramBytes; }
    int32_t ReturnDataType() const override { return row->returnType; }
    bool StackUseKnown() const override { return true; }

    // The stack frame of "$objectIterator" also holds the method it calls for each
    // element: the deepest of the methods its callers name.
    void AddIteratedMethod(Procedure* method) {
        if (method && method != this) iterated.Add(method, true);
    }

private:
    SysFunc(const SysFuncRow* row, Block* block);

    const SysFuncRow* row;
    ObjPtrList iterated;
};
