// ToEnum: the conversion function "To" followed by an enumeration's name, made when such
// a name is first used. A call yields its argument's value as the enumeration's type and
// has no code of its own.
#pragma once

#include "compiler/routines/procedure.h"

class UserType;

class ToEnum : public Procedure {
public:
    ToEnum(const char* name, UserType* target, Module* module);

    int32_t Kind() const override { return SymEnumConversion; }
    bool RaiseLevel(int16_t value) override;
    bool StrArgsNeedTemps() const override { return false; }
    bool CallFlow(Expression* call, ExprList* args, Procedure* caller, Statement* statement,
                  bool newVersions) override;
    uint32_t EmitCode(CodeGen* gen, Code* out) override;
    int32_t EmitCall(CodeGen* gen, int32_t wantedType, Procedure* caller, uint32_t line,
                     ExprList* args, Code* out) override;
    bool HasCode() const override { return false; }
    void WritePrototype(CodeGen* gen, Code* out, int32_t flag) override;
    uint32_t AllowedFlags() const override { return 0; }
    bool IsBuiltIn() const override { return true; }
    bool CheckArgType(Parameter* parameter, Expression* argument, int32_t n,
                      int32_t* errors) override;
    bool AcceptsArgType(Parameter* parameter, int32_t argType) const override;
    // A call's value is of the target enumeration.
    Symbol* ReturnUserType() override;
    Symbol* ResultUserType(ExprTerm* call) const override;

    UserType* Target() const { return target; }
    // The type text of a conversion: its enumeration's name.
    const char* TypeName() const;

private:
    UserType* target;
};
