// Reference and Based variables: a variable whose data lies at an address given by an
// expression, and the base of the variables kept outside their own storage.
#include "compiler/core/code.h"
#include "compiler/model/variable.h"
#include "compiler/tree/expression.h"

ReferenceVar::ReferenceVar(const char* name, int32_t dataType, Block* block)
    : Variable(name, dataType, block) {}

ReferenceVar::ReferenceVar(const char* name, const DimRecord* dims, int32_t dataType, Block* block)
    : Variable(name, dims, dataType, block) {}

ReferenceVar::~ReferenceVar() {
    delete baseExpression;
    baseExpression = nullptr;
    baseValue = nullptr;
}

// A variable that lies inside a host counts as used by it.
uint32_t ReferenceVar::UseCount() const {
    return Variable::UseCount() + (IsIndirect() && !IsBased() ? 1 : 0);
}

bool ReferenceVar::IsReferenced() const { return baseExpression || Variable::IsReferenced(); }
bool ReferenceVar::IsBased() const { return baseExpression != nullptr; }
Expression* ReferenceVar::BaseExpression() const { return baseExpression; }
void ReferenceVar::SetBaseValue(Expression* value) { baseValue = value; }
bool ReferenceVar::IsIndirect() const { return baseExpression != nullptr; }

// A based variable has no storage of its own.
void ReferenceVar::SetBase(Expression* expression, bool isUnbounded) {
    delete baseExpression;
    baseExpression = expression;
    unbounded = isUnbounded;
    SetOutputFlag(expression == nullptr);
}

bool ReferenceVar::EmitCDefinition(int32_t level, CodeGen* gen, Code* out, uint32_t flags) {
    return Variable::EmitCDefinition(level, gen, out, flags);
}
void ReferenceVar::MarkUsed() { Variable::MarkUsed(); }
void ReferenceVar::MarkUnused() { Variable::MarkUnused(); }
int32_t ReferenceVar::Check() { return Variable::Check(); }
int32_t ReferenceVar::CheckStructContent() { return 0; }
VarVersion* ReferenceVar::VersionInBlock(Block* block) { return Variable::VersionInBlock(block); }
bool ReferenceVar::CanAccess(CodeGen* gen, Code* out, VarVersion* version, bool ask) {
    return Variable::CanAccess(gen, out, version, ask);
}
void ReferenceVar::EmitVmLoad(CodeGen* gen, int32_t wantedType, Code* out, Expression* index,
                              uint32_t offset) {
    Variable::EmitVmLoad(gen, wantedType, out, index, offset);
}
void ReferenceVar::EmitVmAddress(CodeGen* gen, int32_t wantedType, Code* out, ExprList* indexes,
                                 uint32_t offset) {
    Variable::EmitVmAddress(gen, wantedType, out, indexes, offset);
}
void ReferenceVar::EmitVmStore(CodeGen* gen, int32_t valueType, int32_t targetType, Code* out,
                               Expression* index, uint32_t offset) {
    Variable::EmitVmStore(gen, valueType, targetType, out, index, offset);
}
void ReferenceVar::EmitVmStoreElement(CodeGen* gen, int32_t valueType, Code* out,
                                      ExprList* indexes, uint32_t offset) {
    Variable::EmitVmStoreElement(gen, valueType, out, indexes, offset);
}
