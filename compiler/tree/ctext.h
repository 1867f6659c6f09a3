// C text of values: a value given as C text, and the integral arithmetic that C output
// computes in the width of each Vandrel type.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/core/code.h"
#include "compiler/tree/expression.h"

class CodeGen;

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
// whose C division is defined for every divisor but 0.
const char* CSignedDivisionName(int32_t op, int32_t type);
// Appends an operand of a modular operation of the type: an operation of the same type
// takes the flags on; any other operand is cast to the wrapping type when CodeWrapped
// asks for it.
void GenerateCArithOperand(CodeGen* gen, Expression* operand, int32_t type, uint32_t flags,
                           Code* text);
