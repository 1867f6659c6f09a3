// Conditional compilation: the directives #define, #undef, #if, #ifdef, #ifndef,
// #elseif, #else and #endif, and the evaluator of their constant expressions.
#pragma once

#include <cstdint>

class ExprTerm;
class Parser;
class SourceReader;

// Operations of the directives: #define and #undef, and for the others those of
// SourceReader::ConditionalOp (ConditionalOpCode).
enum DirectiveOp : int32_t {
    DirDefine = 0,
    DirUndef = 1,
};

// Flags of EvalConstExpr.
enum ConstExprFlags : uint32_t {
    ConstExprConditional = 1,  // messages say "conditional expression"
    ConstExprListElement = 2,  // ',' or an unmatched ')' ends the expression
};

// The operation of a directive token, or -1.
int32_t DirectiveOperation(int32_t token);
void HandleConditionalDirective(Parser* parser, int32_t operation);
// The truth of the rest of the line; false without evaluating when evaluate is not set.
bool EvalCondition(Parser* parser, SourceReader* reader, bool evaluate);
// The constant value of the expression at the reader's cursor (owned by the caller), or
// null. In list mode endToken receives the token that ended the expression.
ExprTerm* EvalConstExpr(Parser* parser, SourceReader* reader, uint32_t flags, int32_t* endToken);
bool IsDefinedName(Parser* parser, const char* name);
// The operand for a name in a constant expression.
ExprTerm* MakeConstTerm(const char* name, Parser* parser, SourceReader* reader);
