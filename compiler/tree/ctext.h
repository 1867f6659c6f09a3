// C text of values: a value given as C text, and the integral arithmetic that C output
// computes in the width of each Vandrel type.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/core/code.h"
#include "compiler/tree/expression.h"

class CodeGen;
class ExprList;
class Variable;

// A value given as C text: what C output computes itself (a runtime routine's result, a
// step of a loop) stored through the assignment of the variable it goes to.
class ExprCText : public Expression {
public:
    ExprCText(Block* block, std::string text)
        : Expression(block, DtypeUInt), text(std::move(text)) {}
    Expression* Clone(bool) const override { return new ExprCText(*this); }
    bool SameAs(Expression*) override { return false; }
    int32_t InferType(int32_t) override { return 0; }
    char* ToString(char* out, uint32_t) override { return StrAppendN(out, text.c_str()); }
    void GenerateCode(CodeGen*, int32_t, Code* code, uint32_t) override {
        code->Append(text.c_str());
    }

private:
    std::string text;
};

// ---- Integral arithmetic in C ----
//
// C computes a Byte or an UnsignedInteger in its promoted int, and overflows a signed
// type where Vandrel wraps around. An operation that may leave its type's range is cut
// by a cast to the type before another operation uses it; one that may overflow a signed
// C type computes in an unsigned type (its wrapping type) instead.

// GenerateCode flags of C text. CodeModular: the consumer takes the value modulo 2 to the
// power of its type's width, so that the value may stay uncut. CodeWrapped: the text
// computes in the type's wrapping type (implies CodeModular).
constexpr uint32_t CodeModular = 0x100;
constexpr uint32_t CodeWrapped = 0x200;

// The kinds of integral operation that C may compute outside the type's range.
enum CArith : int32_t { CArithAdd, CArithMul, CArithNeg, CArithCom, CArithShl };

// A Bit or a Nibble computes as a Byte and keeps only its own bits: the opening text of
// that value ("VD_BIT_VAL(", "VD_NIB_VAL("), closed by ")"; null for any other type.
const char* CSubByteValueName(int32_t type);
// Whether the type is an integral type of the arithmetic (untyped integers excluded).
bool IsCArithType(int32_t type);
// The unsigned C type in which an operation of the type wraps around: C's unsigned, of
// 16 bits at least, for the narrower types; uint32_t for Long and UnsignedLong.
const char* CWrapTypeName(int32_t type);
// Whether the operation must compute in the wrapping type: a signed type would
// overflow, or C would promote the operands to a signed int that the result overflows.
bool CWraps(int32_t type, CArith kind);
// Whether C's result of the operation may lie outside the type's range.
bool CLeavesRange(int32_t type, CArith kind);
// Opens the text of an operation of the type: the cast that cuts it unless the consumer
// takes the value modulo the type's width, else "(" when the node is to be enclosed.
// True when ")" is to close it.
bool OpenCArith(Code* text, int32_t type, CArith kind, uint32_t flags, bool enclose);
// The runtime's shift of a value of the type by any count, as TQVM code shifts: the count
// taken as a Byte, a count of the width or more shifting every bit out.
const char* CShiftName(bool left, int32_t type);
// The runtime's quotient or remainder of a signed type that defines the lowest value
// divided by -1 as TQVM code computes it (the value itself, remainder 0); null for a type
// whose C division is defined for every divisor but 0. A signed quotient by a constant
// takes it too: C's own operator would let the C compiler move a negation out of a
// dividend that a cast made signed and onto the divisor, as if it could not wrap.
const char* CSignedDivisionName(int32_t op, int32_t type);
// The runtime's complement of a signed type: C's own ~ would let the C compiler rewrite
// the complement of a value that a cast made signed (of -x, of x - 1) as a signed step
// that must not overflow. Null for any other type.
const char* CSignedNotName(int32_t type);
// Appends an operand of a modular operation of the type: an operation of the same type
// takes the flags on; any other operand is cast to the wrapping type when CodeWrapped
// asks for it.
void GenerateCArithOperand(CodeGen* gen, Expression* operand, int32_t type, uint32_t flags,
                           Code* text);

// ---- Bounds of integral values ----

// The least and the greatest value that the C text of the expression, generated for the
// integral type, can have: a constant's value, the length of a String, a shift to the
// right by a constant count, a mask with a value that is never negative, else the range
// of the type. False for a type that is not integral.
bool CValueBounds(Expression* value, int32_t type, int64_t& low, int64_t& high);
// Appends the C text of an integral value of the type converted to a Byte: a value above
// 255 compared unsigned (so a negative one too) gives 255. A value whose bounds lie in 0 to
// 255 is only cast; any other is compared in place, with no call.
void GenerateCByteLimit(CodeGen* gen, Expression* value, int32_t type, Code* out);

// ---- Strings ----

// The String variable in RAM that the expression names alone (no index, no member, no
// alias), whose value lends its characters where they lie; null for any other.
Variable* CNamedRamString(Expression* value);
// Whether the variable is an allocated String of its own (no parameter, no reference, no
// array), whose characters always lie in the heap: its runtime calls need no path for
// the other kinds.
bool CHeapString(Variable* variable);
// The constant text of a String value when its C text writes it where it lies (1 to 255
// characters, constants folded), with nothing to compute at run time; null for any other.
ExprTerm* CKnownText(Expression* value);
// Whether a String value is the empty text, constants folded.
bool CEmptyText(Expression* value);

// ---- Values pasted beside an operator ----

// Whether C text placed beside +, -, * or & must be enclosed: outside every bracket and
// literal it holds an operator that binds less tightly than + and -.
bool CTextNeedsEnclosing(const char* text);
// Appends the C text of a value to which the caller adds an operator of its own (an
// offset, a base, a scale or a mask), enclosed where its own operators need it; without
// operatorFollows the caller adds none this time, and the text stands as it is.
void GenerateCEnclosed(CodeGen* gen, Expression* value, int32_t type, Code* out,
                       bool operatorFollows = true);

// ---- Operands computed in the order of TQVM code ----
//
// C computes the operands of an operator, the arguments of a call and the like in an
// order of the C compiler's choosing; TQVM code computes them one after the other. Where
// that can change what a program does (an operand calls a routine with side effects, and
// another operand reads what the call may change), C text computes the operands up to the
// last such call first, in TQVM order, into temporaries of a statement expression whose
// value is the node's text: "({ int16_t vd_o1_0 = vf_F(1); vd_o1_0 - vf_F(2); })".
// Ordinary operands (no call; constants and locals that no call reaches) need none of it.
class CSequence {
public:
    // An operand: a node's field, or an element of a list; not holdable where the node
    // must see the operand itself (an address it casts, a variable it names).
    struct Slot {
        Expression** field = nullptr;
        ExprList* node = nullptr;
        bool holdable = true;
    };
    // What a held operand computes, once its node has asked for it.
    struct Held {
        Expression* operand = nullptr;
        std::string name;
        std::unique_ptr<Code> declaration;
        // Declared in the wrapping type of its integral type (its use computes there).
        bool wrapped = false;
    };

    // The operands in the order TQVM code computes them.
    explicit CSequence(std::vector<Slot> slots);
    // The elements of a list, in its order.
    explicit CSequence(ExprList* list);
    CSequence(const CSequence&) = delete;
    CSequence& operator=(const CSequence&) = delete;
    // The node gets its own operands back.
    ~CSequence();

    // Which of the operands, in TQVM order, are computed ahead of the node.
    static std::vector<bool> HeldOperands(const std::vector<Expression*>& operands);
    // Appends the node's C text to code: inside the statement expression that computes the
    // held operands first, when the node asked for any.
    void Write(Code* text, Code* code);
    // The same for the text of a whole statement, inside a block.
    void WriteStatement(Code* text, Code* code);
    // Whether any operand is computed ahead: without one, the node's text is written as it is.
    bool HoldsAny() const { return active; }

private:
    void Enclose(Code* text, Code* code, const char* open, const char* close);

    std::vector<Slot> slots;
    std::vector<Expression*> originals;
    std::vector<std::unique_ptr<Held>> held;
    std::vector<std::unique_ptr<Expression>> standIns;
    bool active = false;
};

// Whether no call among the operands can change the value: a constant, or a local scalar
// (not reached by reference, its address never taken) that no call is given.
bool CUnchangedByCalls(Expression* value, const std::vector<Expression*>& operands);

// The stand-in of a held operand in its node: the temporary's name where the node writes
// the operand, whose own text goes to the temporary's declaration; a value without a C
// type of its own is written in place.
class ExprCHeld : public Expression {
public:
    explicit ExprCHeld(CSequence::Held* held);
    Expression* Clone(bool) const override { return new ExprCHeld(held); }
    bool SameAs(Expression*) override { return false; }
    int32_t InferType(int32_t) override { return 0; }
    char* ToString(char* out, uint32_t flags) override;
    int32_t RawType() const override;
    int32_t GetType(int32_t wanted, bool fixOperands) override;
    bool HasCall() const override;
    void SetBoolValue(bool flag) override;
    bool IsBoolValue() const override;
    bool IsStringValue() override;
    void GenerateCode(CodeGen* gen, int32_t wanted, Code* code, uint32_t flags) override;

private:
    CSequence::Held* held;
};
