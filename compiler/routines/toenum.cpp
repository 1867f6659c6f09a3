#include "compiler/routines/toenum.h"

#include "common/util/dtype.h"
#include "compiler/model/usertype.h"
#include "compiler/tree/expression.h"
#include "compiler/tree/exprlist.h"

namespace {

// Data type of an enumeration member, the one argument type a conversion takes besides
// the integral types of its parameter.
constexpr int32_t EnumMemberType = 18;
// Data type of an enumeration value.
constexpr int32_t EnumValueType = 19;
// The argument is passed on as an UnsignedInteger value.
constexpr int32_t UnsignedIntegerType = 5;

}  // namespace

ToEnum::ToEnum(const char* name, UserType* target, Module* module)
    : Procedure(name, EnumValueType, module, 0), target(target) {}

const char* ToEnum::TypeName() const { return target ? target->Name() : nullptr; }

// A conversion has no body to analyse.
bool ToEnum::RaiseLevel(int16_t value) {
    SetLevel(value);
    return true;
}

// The argument is only read: no new versions of variables start at the call.
bool ToEnum::CallFlow(Expression* call, ExprList* args, Procedure* caller, Statement* statement,
                      bool) {
    return Procedure::CallFlow(call, args, caller, statement, false);
}

uint32_t ToEnum::EmitCode(CodeGen*, Code*) { return 0; }

int32_t ToEnum::EmitCall(CodeGen* gen, int32_t, Procedure*, uint32_t, ExprList* args, Code* out) {
    if (args) args->GenerateCode(gen, UnsignedIntegerType, out);
    return UnsignedIntegerType;
}

void ToEnum::WritePrototype(CodeGen*, Code*, int32_t) {}

bool ToEnum::CheckArgType(Parameter*, Expression* argument, int32_t, int32_t*) {
    return argument && argument->DataType() == EnumMemberType;
}

bool ToEnum::AcceptsArgType(Parameter*, int32_t argType) const { return argType == EnumMemberType; }

Symbol* ToEnum::ReturnUserType() { return target; }
Symbol* ToEnum::ResultUserType(ExprTerm*) const { return target; }
