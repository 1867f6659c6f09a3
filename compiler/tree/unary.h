// ExprUnary: the operator node with one operand: "Not", unary plus, negation and kept
// parentheses from the source, and the nodes the compiler builds itself (value
// conversions, increment and decrement by one, the test for non-zero).
#pragma once

#include <cstdint>
#include <functional>

#include "compiler/tree/expression.h"

class ExprUnary : public Expression {
public:
    // Without an operand the operator is 0. A typed operand types the node at once.
    ExprUnary(int32_t op, Expression* operand, Block* block, int32_t type);
    ExprUnary(const ExprUnary& other);
    // The unary rules of SimplifyExpr: the root that replaces the node.
    static Expression* Simplify(ExprUnary* node, int32_t wanted);

    ~ExprUnary() override;
    int32_t Kind() const override;
    Expression* Clone(bool keepRefs) const override;
    int32_t GetType(int32_t wanted, bool fixOperands) override;
    void DropConstCache() override;
    bool Evaluate(ValueStack* stack, int32_t mode, int32_t wanted) override;
    bool Fold(int32_t wanted, int32_t mode) override;
    int32_t Operator() const override;
    bool SameAs(Expression* other) override;
    uint64_t SameAsKey() const override;
    bool IsIncrementOf(Symbol* variable) override;
    bool IsDecrementOf(Symbol* variable) override;
    void SetBoolValue(bool flag) override;
    int32_t InferType(int32_t mode) override;
    int32_t Check(int32_t mode, uint32_t flags) override;
    bool IsStringValue() override;
    bool QueryCapability(int32_t query, int32_t flag) override;
    void GenerateCode(CodeGen* gen, int32_t wanted, Code* code, uint32_t flags) override;
    bool PrepareCode(CodeGen* gen, Code* code, int32_t wanted) override;
    void Reorder(int32_t wanted) override;
    char* ToString(char* text, uint32_t flags) override;
    bool HoldsPlaces() const override;

    Expression* Operand() const { return operand; }
    // Hands the operand to the caller; the node keeps none.
    Expression* TakeOperand();

protected:
    ExprOperands GetOperands() const override;

private:
    // Types the node from its operand; messages only when report is set. Answers the
    // number of errors.
    int32_t CheckOperand(bool report);
    void GenerateVm(CodeGen* gen, Code* code, int32_t type);
    bool WritesInPlace() const;
    void GenerateC(CodeGen* gen, int32_t wanted, uint32_t flags, Code* code);
    void GenerateCArith(CodeGen* gen, int32_t type, uint32_t flags, Code* text);
    void WriteCArithOperator(Code* text, const std::function<void()>& writeOperand) const;

    int32_t op;
    Expression* operand;
};

// ---- Shared by the operator nodes ----

// Classes of operators and of operand types that the operator rules test.
inline bool IsComparisonOp(int32_t op) { return op >= OpEq && op <= OpGt; }
inline bool IsLogicOp(int32_t op) { return op == OpAnd || op == OpOr || op == OpXor; }
inline bool IsIntegralType(int32_t type) { return TypeHasAttr(type, AttrIntegral); }
inline bool IsRealType(int32_t type) { return TypeHasAttr(type, AttrReal); }
inline bool IsNumericType(int32_t type) { return IsIntegralType(type) || IsRealType(type); }
inline bool IsUnsignedType(int32_t type) {
    return IsIntegralType(type) && TypeHasAttr(type, AttrUnsigned);
}
inline bool IsSignedType(int32_t type) { return type == DtypeInt || type == DtypeLong; }
// Structure and class values, compared member by member.
inline bool IsUserValueType(int32_t type) { return type == DtypeStruct || type == DtypeClass; }

// The bracket flag of ToString: operands are enclosed in "[" and "]".
constexpr uint32_t DumpBrackets = 0x1;

// Converts a value of type from to type to: in TQVM the operand code (when given) is
// appended and the conversion follows it; in C the operand text is wrapped. False, with
// the operand appended unconverted, when the pair has no conversion.
bool EmitTypeConversion(CodeGen* gen, Code* code, int32_t from, int32_t to, Code* operand);
// The conversion on behalf of an expression: a refusal is reported as an internal error.
void ConvertCode(const Expression* expression, CodeGen* gen, Code* code, int32_t from, int32_t to,
                 Code* operand);
// The code of the expression's constant value (constant folding on); false without one.
bool GenerateConstantCode(Expression* expression, CodeGen* gen, int32_t wanted, Code* out);
// Appends the code an operator node chose among its candidates: in C the computed text
// unless empty, else the constant's; in TQVM the shortest.
void ChooseCode(Expression* expression, int32_t wanted, Code* code, Code* computed, Code* constant,
                Code* reduced);
// An operand whose code depends on nothing but itself: a number, a named constant, a
// variable read without an index, or an operator node that decides the same for its own
// operands, no text. Code that places an Inline call's frame or binds a string measures
// from the start of the buffer it is written into; an operand like this writes neither.
bool IsPlainOperand(Expression* e);
// Whether C takes an operator node's computed text over its constant's (ChooseCode).
bool CTakesComputed(Expression* expression, int32_t wanted, Code* constant);
// The computed form of an operator node when it is the one chosen: generate writes it
// straight into the buffer, as it would have been copied there, starting with the result
// mark of a new buffer; the constant's code when it writes nothing. A chain of n nodes is
// then written once, not copied n times.
void GenerateInPlace(Expression* expression, Code* code, Code* constant,
                     const std::function<void()>& generate);
// Puts the replacement in the node's place: it takes the node's attributes, the node
// (holding none of the replacement's parts) is deleted, and the replacement is
// simplified again.
Expression* ReplaceNode(Expression* node, Expression* replacement, int32_t wanted);
// The type in which code computes a value of the type: an untyped integer as an
// UnsignedLong, an untyped real as a Single.
int32_t VmType(int32_t type);
// The TQVM opcode that keeps a Bit's or a Nibble's bits of the byte on top of the stack
// (MASK_T, MASK_N); 0 for any other type.
uint8_t SubByteMaskOpcode(int32_t type);
// Bytes a value of the type occupies on the TQVM stack (untyped integers as Long,
// untyped reals as Single); 0 for a type without a stack form.
uint32_t VmWidth(int32_t type);
// An integral constant of the class, truncated to it.
ExprTerm* NewIntegralTerm(Block* block, int32_t termClass, uint32_t word);
// Untyped integers. A number written (a literal or a named constant) that is not negative
// keeps its unsigned value (one above the largest Long is an UnsignedLong); any other
// untyped integer, and the value of every operation on untyped integers, is a Long,
// whether it is folded or computed. So that one program has one meaning, the fold, TQVM
// code and C text all take their types from these.
// Whether the expression is an untyped number written, not negative.
bool IsNonNegativeConst(Expression* e);
// The type an untyped integer expression computes and prints in.
int32_t UntypedComputeType(Expression* e);
// The type an operation on two untyped integers computes in: unsigned only when neither
// can be negative, so that a negative one divides, shifts and compares with its sign.
int32_t UntypedPairType(Expression* a, Expression* b);
// The value of an operation on untyped integers: a Long, kept untyped, its sign marked.
ExprTerm* NewUntypedResult(Block* block, uint32_t word);
// Whether the expression is a term naming exactly the variable.
bool NamesVariable(Expression* expression, Symbol* variable);
