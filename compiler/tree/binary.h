// ExprBinary: the operator node with two operands: comparisons, logical and bitwise
// operators, string concatenation and arithmetic. It types its operands, folds
// constants, rewrites identities and generates TQVM code or C text.
#pragma once

#include <cstdint>

#include "compiler/tree/expression.h"

class Variable;

class ExprBinary : public Expression {
public:
    // Without both operands the operator is 0 and the node holds none. Typed operands
    // type the node at once.
    ExprBinary(int32_t op, Expression* left, Expression* right, Block* block, int32_t type);
    ExprBinary(const ExprBinary& other);
    // The binary rules of SimplifyExpr: the root that replaces the node.
    static Expression* Simplify(ExprBinary* node, int32_t wanted);

    ~ExprBinary() override;
    int32_t Kind() const override;
    Expression* Clone(bool keepRefs) const override;
    int32_t GetType(int32_t wanted, bool fixOperands) override;
    void DropConstCache() override;
    bool Evaluate(ValueStack* stack, int32_t mode, int32_t wanted) override;
    bool Fold(int32_t wanted, int32_t mode) override;
    int32_t Operator() const override;
    bool Invert() override;
    bool SameAs(Expression* other) override;
    uint64_t SameAsKey() const override;
    bool IsIncrementOf(Symbol* variable) override;
    bool IsDecrementOf(Symbol* variable) override;
    void SetBoolValue(bool flag) override;
    int32_t InferType(int32_t mode) override;
    int32_t Check(int32_t mode, uint32_t flags) override;
    bool IsStringValue() override;
    bool QueryCapability(int32_t query, int32_t flag) override;
    bool HasCall() const override;
    void GenerateCode(CodeGen* gen, int32_t wanted, Code* code, uint32_t flags) override;
    bool GenerateOutputCode(CodeGen* gen, Code* code, uint32_t flags) override;
    bool PrepareCode(CodeGen* gen, Code* code, int32_t wanted) override;
    bool MarkVarAccess(int32_t pass, int32_t type, int32_t flag, Block* from) override;
    void Reorder(int32_t wanted) override;
    char* ToString(char* text, uint32_t flags) override;

    Expression* Left() const { return left; }
    Expression* Right() const { return right; }
    // Hand an operand to the caller; the node keeps none.
    Expression* TakeLeft();
    Expression* TakeRight();
    // The operand that the simplification of its parent has just reordered (null: none),
    // and, asked once by that operand's own simplification, whether it may skip reordering
    // again: its subtree is as that reordering left it, with nothing more to change.
    static void HandOverReordered(const Expression* operand);
    static bool TakeReordered(const Expression* node);
    // The types in which the operands are produced for the wanted type.
    void OperandTypes(int32_t wanted, int32_t& leftType, int32_t& rightType) const;
    bool HoldsPlaces() const override;

protected:
    ExprOperands GetOperands() const override;

private:
    int32_t CheckOperands(bool report);
    static bool WordModeOperand(int32_t type);
    // Both operands are untyped integers.
    bool UntypedPair() const;
    static bool ReorderedStable(const Expression* e);
    bool BooleanLogic() const;
    void GenerateVm(CodeGen* gen, int32_t wanted, Code* code);
    bool WritesInPlace() const;
    void GenerateReduced(CodeGen* gen, int32_t wanted, Code* code);
    bool GenerateShortForm(CodeGen* gen, int32_t type, Code* code);
    Expression* SmallStep(int32_t type, int32_t& steps);
    Expression* UnitStep(int32_t type, bool& up);
    bool UnitStepIsShortForm(int32_t wanted);
    void GenerateRealOperand(CodeGen* gen, Expression* operand, int32_t type, Code* code);
    Variable* ComparedVariable(Expression* operand) const;
    void GenerateVmBlockCompare(CodeGen* gen, Code* code);
    void EmitOperator(int32_t type, Code* code);
    void EmitKeepBits(int32_t type, Code* code) const;
    void GenerateC(CodeGen* gen, int32_t wanted, uint32_t flags, Code* code);
    void GenerateCArith(CodeGen* gen, int32_t type, uint32_t flags, Code* text);
    void GenerateCOperand(CodeGen* gen, Expression* operand, int32_t type, Code* code);
    void GenerateCBlockCompare(CodeGen* gen, Code* text);
    void GenerateCStringComparison(CodeGen* gen, Code* code, bool asValue);
    bool GenerateCCharComparison(CodeGen* gen, Code* code);
    const char* BasicXRemainderAbsolute(int32_t type) const;
    void WrapBasicXRemainder(int32_t type, Code* text);

    int32_t op;
    Expression* left;
    Expression* right;
};

// The value of a binary operator on two constants, as a new term; null when it does not
// fold.
ExprTerm* ApplyBinary(int32_t op, const ExprTerm* left, const ExprTerm* right, Block* block);
