// The expression nodes the grammar's actions build: literals, names, unary and binary
// operators. Each node gets the parser's current block and line.
#include <cstdlib>
#include <cstring>

#include "common/util/dtype.h"
#include "compiler/core/module.h"
#include "compiler/front/parserbase.h"
#include "compiler/tree/binary.h"
#include "compiler/tree/term.h"
#include "compiler/tree/unary.h"

namespace {

// A numeric constant term that a leading minus can negate in place.
ExprTerm* NumericConstant(Expression* expression) {
    if (!expression || expression->Kind() != ExprKindTerm) return nullptr;
    auto* term = static_cast<ExprTerm*>(expression);
    const int32_t type = term->DataType();
    if (term->TermClass() == TermName || !TypeHasAttr(type, AttrIntegral | AttrReal))
        return nullptr;
    return term;
}

// The constant negated: integral terms in place, real ones as a new term.
ExprTerm* Negate(ExprTerm* term) {
    if (!TypeHasAttr(term->DataType(), AttrReal)) {
        term->SetWord(0u - term->Word());
        return term;
    }
    ExprTerm* negated = ExprTerm::NewConstant(term->GetBlock(), term->DataType(), -term->Real());
    negated->SetLine(term->Line());
    delete term;
    return negated;
}

}  // namespace

Expression* ParserBase::MakeConstant(int32_t kind, const TokenValue& literal) {
    Block* block = CurrentBlock();
    ExprTerm* term = nullptr;
    switch (kind) {
        case TokInteger:
            term =
                ExprTerm::NewConstant(block, DtypeIntegral, static_cast<uint32_t>(literal.integer));
            break;
        case TokReal: term = ExprTerm::NewConstant(block, DtypeReal, literal.real); break;
        case TokStringLit:
            term = ExprTerm::NewString(block, literal.text ? literal.text : "", true);
            break;
        default: return nullptr;
    }
    term->SetLine(CurrentLine());
    return term;
}

Expression* ParserBase::MakeTerm(char* name) {
    if (!name || !*name) {
        std::free(name);
        return nullptr;
    }
    ExprTerm* term = ExprTerm::NewName(CurrentBlock(), name, nullptr, false, false);
    term->SetLine(CurrentLine());
    return term;
}

// A minus before a numeric constant negates the constant; parentheses make a node only
// where the module keeps them.
Expression* ParserBase::NewUnary(int32_t op, Expression* operand) {
    if (!operand) return nullptr;
    if (op == OpSub) {
        if (ExprTerm* constant = NumericConstant(operand)) return Negate(constant);
    }
    if (op == OpParen && !(GetOptions() & OptPreserveParens)) return operand;
    Expression* node = new ExprUnary(op, operand, CurrentBlock(), 0);
    node->SetLine(CurrentLine());
    return node;
}

// a - constant becomes a + (-constant).
Expression* ParserBase::NewBinary(int32_t op, Expression* left, Expression* right) {
    if (!left || !right) {
        delete left;
        delete right;
        return nullptr;
    }
    if (op == OpSub) {
        if (ExprTerm* constant = NumericConstant(right)) {
            right = Negate(constant);
            op = OpAdd;
        }
    }
    Expression* node = new ExprBinary(op, left, right, CurrentBlock(), 0);
    node->SetLine(CurrentLine());
    return node;
}
