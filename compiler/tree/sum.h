// ExprSum: an n-ary sum over a list of operands, either a string concatenation (type
// String) or an integral sum (member offsets, element and reference addresses). Nested
// sums, additions, subtractions and concatenations are flattened into one operand list,
// constant operands are merged, and one concatenation or addition chain is generated.
#pragma once

#include <cstdint>

#include "compiler/tree/expression.h"

class ExprRefAddr;
class Variable;

class ExprSum : public Expression {
public:
    // Without a type the sum takes the type of its first operand.
    ExprSum(Expression* first, Block* block, int32_t type);
    ExprSum(const ExprSum& other);
    // The sum rules of SimplifyExpr: the root that replaces the sum.
    static Expression* Simplify(ExprSum* sum, int32_t wanted);

    ~ExprSum() override;
    int32_t Kind() const override;
    Expression* Clone(bool keepRefs) const override;
    int32_t GetType(int32_t wanted, bool fixOperands) override;
    void DropConstCache() override;
    bool Evaluate(ValueStack* stack, int32_t mode, int32_t wanted) override;
    bool Fold(int32_t wanted, int32_t mode) override;
    bool SameAs(Expression* other) override;
    void AttachNote(Symbol* dependent, uint32_t offset) override;
    int32_t InferType(int32_t mode) override;
    int32_t Check(int32_t mode, uint32_t flags) override;
    bool IsStringValue() override;
    bool QueryCapability(int32_t query, int32_t flag) override;
    void GenerateCode(CodeGen* gen, int32_t wanted, Code* code, uint32_t flags) override;
    bool GenerateOutputCode(CodeGen* gen, Code* code, uint32_t flags) override;
    bool PrepareCode(CodeGen* gen, Code* code, int32_t wanted) override;
    void Reorder(int32_t wanted) override;
    char* ToString(char* text, uint32_t flags) override;

    // Adds an operand, flattening sums, additions, subtractions and concatenations.
    // With clone the given tree stays intact; without it the sum takes its nodes over.
    void AddOperand(Expression* expression, bool clone);
    // Appends one operand as it is (a copy with clone).
    void AppendOperand(Expression* expression, bool clone);
    void AddConstant(int32_t type, double value);
    // Appends the address of the variable.
    void AddVariable(Variable* variable);
    void AddRefAddr(ExprRefAddr* reference);

    ExprList* Operands() const { return operands; }
    void SetConvertToString(bool flag) { convertToString = flag; }
    bool ConvertsToString() const { return convertToString != 0; }

protected:
    ExprOperands GetOperands() const override;

private:
    bool Flattens(Expression* expression) const;
    void AddSigned(Expression* expression, bool clone, bool negated);
    bool IsConstantOperand(Expression* operand);
    // Merges neighbouring constant strings (at most 255 characters) from the left.
    void MergeStringConstants();
    void GenerateVmString(CodeGen* gen, Code* code);
    void GenerateVmIntegral(CodeGen* gen, int32_t type, Code* code);
    void GenerateCString(CodeGen* gen, Code* code);
    void GenerateCIntegral(CodeGen* gen, int32_t type, Code* code);

    ExprList* operands = nullptr;
    uint32_t convertToString = 0;
};
