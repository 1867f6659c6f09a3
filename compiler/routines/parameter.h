// The companions of a procedure: its formal parameters (variables of its frame), their
// default values, and a function's return value.
#pragma once

#include <cstdint>
#include <cstdio>

#include "compiler/model/constant.h"
#include "compiler/model/variable.h"

class Procedure;
class DefParmValue;

class Parameter : public BitVariable {
public:
    Parameter(const char* name, int32_t dataType, int32_t passing, bool isArray,
              Expression* defaultValue, Module* module);
    ~Parameter() override;

    // Symbol and Variable operations that differ from BitVariable.
    int32_t Kind() const override;
    const char* KindName() const override;
    const char* CPrefix() const override;
    void EmitCType(CodeGen* gen, Code* out) override;
    // A parameter is declared in its procedure's head, never among the locals.
    bool EmitCDefinition(int32_t, CodeGen*, Code*, uint32_t) override { return false; }
    int32_t Resolve() override;
    int32_t Check() override;
    void WriteListing(FILE* file) override;
    void EmitDestroy(CodeGen* gen, Code* out) override;
    uint32_t Address() const override;
    bool IsIndirect() const override;
    // The argument's address is the parameter's base; the parameter counts its own uses,
    // and one more for the address a parameter passed by address holds.
    bool ReferencedWithAliases() const override;
    uint32_t UseCount() const override;
    uint32_t StorageSize() const override;
    void SetUserType(UserType* type) override;
    void SetTypeName(const char* text) override;
    bool QueryCapability(int32_t code) const override;
    void EmitStrDesc(CodeGen* gen, Code* out, ExprList* indexes, ExprTerm* qualifier,
                     bool asAddress) override;

    // Links the parameter at the end of a chain; its position becomes its place.
    void AppendTo(Parameter** chain);
    void SetCTypeText(const char* text);
    const char* CTypeText() const { return cTypeText; }
    ExprTerm* DefaultTerm() const;
    bool NeedsArgTemp(Expression* argument) const;
    // "ByVal x as Integer = 1", with the name and the default left out when asked.
    char* Describe(bool names, bool defaults) const;
    // The error report of the default value's constant check.
    int32_t DefaultValueError(int32_t code, const char* detail);

    int32_t DeclaredPassing() const { return declaredPassing; }
    int32_t GetPassing() const { return passing; }
    void SetPassing(int32_t value);
    bool ByAddress() const { return byAddress; }
    bool IsArrayParam() const { return arrayParam; }
    bool HasDefault() const { return hasDefault; }
    // A library routine's parameter that a call may leave out (it has no default value).
    void SetOptional() { hasDefault = true; }
    DefParmValue* DefaultValue() const { return defaultValue; }
    Parameter* Next() const { return next; }
    void SetNext(Parameter* value) { next = value; }
    int32_t Position() const { return position; }
    void SetPosition(int32_t value) { position = value; }
    bool IsObjectParam() const { return objectParam; }
    void SetObjectParam(bool value) { objectParam = value; }
    void SetProcedure(Procedure* value) { procedure = value; }
    Procedure* GetProcedure() const { return procedure; }

protected:
    int32_t CheckPassing();
    int32_t CheckDefault();
    void TakeEnumSize();

    DefParmValue* defaultValue = nullptr;
    Parameter* next = nullptr;
    char* cTypeText = nullptr;
    Procedure* procedure = nullptr;
    int32_t declaredPassing;
    int32_t passing;
    int32_t position = 0;
    bool byAddress : 1 = false;
    bool arrayParam : 1;
    bool hasDefault : 1 = false;
    bool objectParam : 1 = false;
    bool defaultReported : 1 = false;
};

// The default value of an optional parameter: a constant named like its parameter.
class DefParmValue : public Constant {
public:
    DefParmValue(Parameter* parameter, Expression* value, Block* block);

    void ReportValueError(int32_t severity, int32_t code, const char* detail) override;
    Parameter* GetParameter() const { return parameter; }
    int32_t ReportedErrors() const { return reportedErrors; }

private:
    Parameter* parameter;
    int32_t reportedErrors = 0;
};

// The variable that holds a function's result; named like its procedure.
class ReturnValue : public Variable {
public:
    ReturnValue(Procedure* procedure, int32_t dataType, Module* module);
    ~ReturnValue() override;

    int32_t Kind() const override;
    const char* KindName() const override;
    const char* Name() const override;
    const char* CPrefix() const override;
    int32_t Check() override;
    void EmitInit(CodeGen* gen, Code* out) override;
    void EmitClear(CodeGen* gen, Code* out) override;
    void EmitDestroy(CodeGen* gen, Code* out) override;
    uint32_t Address() const override;
    uint32_t StorageSize() const override;
    bool QueryCapability(int32_t code) const override;
    int32_t CheckAssignment(int32_t leftType, Expression* left, Expression* value, Block* block,
                            uint32_t line, const char* leftName) override;
    // A Bit or Nibble result is a plain byte in C: read masked, written whole.
    using Variable::EmitStrDesc;
    void EmitStrDesc(CodeGen* gen, Code* out, ExprList* indexes, ExprTerm* qualifier,
                     bool asAddress) override;
    void EmitIncrementElement(CodeGen* gen, Code* out, ExprList* indexes, uint32_t offset) override;
    void EmitDecrementElement(CodeGen* gen, Code* out, ExprList* indexes, uint32_t offset) override;
    void EmitStrAssign(CodeGen* gen, Code* out, int32_t type, ExprList* indexes,
                       ExprTerm* qualifier, Expression* value) override;
    void EmitStrAssignText(CodeGen* gen, Code* out, int32_t type, ExprList* indexes,
                           ExprTerm* qualifier, const char* valueText) override;

    Procedure* GetProcedure() const { return procedure; }
    Variable* CLocal() const { return cLocal; }
    bool ResultMark() const { return resultMark; }
    void SetResultMark(bool value) { resultMark = value; }
    bool Writable() const { return writable; }
    void SetWritable(bool value) { writable = value; }
    bool AssignedOnce() const { return assignedOnce; }
    void SetAssignedOnce(bool value) { assignedOnce = value; }

private:
    int32_t MakeCLocal();
    void EmitCInit(CodeGen* gen, Code* out);
    // TQVM: a scalar result that a way out of the body may leave unset starts as 0.
    void EmitVmZero(Code* out);
    bool IsSubByteText(const CodeGen* gen) const;

    Procedure* procedure;
    Variable* cLocal = nullptr;
    bool resultMark = true;
    bool writable = true;
    bool assignedOnce = false;
};
