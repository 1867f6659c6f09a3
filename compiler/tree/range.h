// ExprRefAddr: an address operand of the address sums of member, element and reference
// access: the address of a variable, the pointer held in a stack-frame slot, the value
// of an address sum, or the dereference mark that loads the pointer stored at the
// address on the stack. ExprRange: the two bounds of a range written with To.
#pragma once

#include <cstdint>

#include "compiler/tree/expression.h"

class ExprSum;
class Variable;

class ExprRefAddr : public Expression {
public:
    // The frame form: the pointer in the frame slot at the offset.
    ExprRefAddr(int32_t frameOffset, Block* block);
    // The variable form: the variable's address.
    ExprRefAddr(Variable* variable, Block* block);
    // The dereference form.
    explicit ExprRefAddr(Block* block);
    ExprRefAddr(const ExprRefAddr& other);

    ~ExprRefAddr() override;
    int32_t Kind() const override;
    Expression* Clone(bool keepRefs) const override;
    bool ProducesValue() const override;
    bool Evaluate(ValueStack* stack, int32_t mode, int32_t wanted) override;
    bool Fold(int32_t wanted, int32_t mode) override;
    bool SameAs(Expression* other) override;
    int32_t InferType(int32_t mode) override;
    // The offset is the constant part of the address sum around the reference.
    void GenerateCode(CodeGen* gen, int32_t wanted, Code* code, uint32_t offset) override;
    char* ToString(char* text, uint32_t flags) override;

    // The sum form: the reference takes the sum over.
    void SetAddressSum(ExprSum* sum);
    Variable* GetVariable() const { return variable; }
    ExprSum* AddressSum() const { return addressSum; }
    bool IsDereference() const { return dereference != 0; }
    int32_t FrameOffset() const { return frameOffset; }
    // The frame form's slot as the code addresses it now.
    int32_t SlotOffset() const;

private:
    void GenerateVariable(Code* code, uint32_t offset);

    int32_t frameOffset = 0;
    Variable* variable = nullptr;
    ExprSum* addressSum = nullptr;
    uint8_t dereference = 0;
};

class ExprRange : public Expression {
public:
    // The range takes both bounds over.
    ExprRange(Expression* lower, Expression* upper, Block* block);
    ExprRange(const ExprRange& other);

    ~ExprRange() override;
    int32_t Kind() const override;
    Expression* Clone(bool keepRefs) const override;
    bool SameAs(Expression* other) override;
    void AttachNote(Symbol* dependent, uint32_t offset) override;
    int32_t InferType(int32_t mode) override;
    int32_t Check(int32_t mode, uint32_t flags) override;
    char* ToString(char* text, uint32_t flags) override;

    Expression* Lower() const { return lower; }
    Expression* Upper() const { return upper; }

protected:
    ExprOperands GetOperands() const override;

private:
    // Calls f with each bound that is there.
    template <typename F>
    void ForBounds(F f) const {
        if (lower) f(lower);
        if (upper) f(upper);
    }

    Expression* lower;
    Expression* upper;
};
