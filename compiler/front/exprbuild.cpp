// The expression nodes the grammar's actions build: literals, names, qualified names,
// unary and binary operators, sums, ranges and lists. Each node gets the parser's current
// class, block, line and source position.
#include <cstdlib>
#include <cstring>

#include "common/util/dtype.h"
#include "compiler/core/containers.h"
#include "compiler/core/module.h"
#include "common/util/strings.h"
#include "compiler/front/parserbase.h"
#include "compiler/front/sourcereader.h"
#include "compiler/tree/binary.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/qualterm.h"
#include "compiler/tree/range.h"
#include "compiler/tree/sum.h"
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
    // The sign mark keeps a negated untyped integer signed ("-2 < 1", Abs(-5)).
    if (!TypeHasAttr(term->DataType(), AttrReal)) {
        term->NegateConst();
        return term;
    }
    ExprTerm* negated = ExprTerm::NewConstant(term->GetBlock(), term->DataType(), -term->Real());
    negated->SetLine(term->Line());
    negated->SetColumn(term->Column());
    delete term;
    return negated;
}

// The placeholder of an omitted argument.
class ExprNull : public Expression {
public:
    explicit ExprNull(Block* block) : Expression(block, DtypeNull) {}
    int32_t Kind() const override { return ExprKindNull; }
    Expression* Clone(bool) const override { return new ExprNull(*this); }
    bool SameAs(Expression* other) override { return other && other->Kind() == ExprKindNull; }
    int32_t InferType(int32_t) override { return 0; }
    char* ToString(char* text, uint32_t) override { return StrAppendN(text, "[null]"); }
};

// The exact-match qualifier that follows the name of an '@' reference.
constexpr const char* ExactMatchName = ".@";

}  // namespace

ExprPtrList::~ExprPtrList() {
    for (int i = 0; i < Count(); i++) delete static_cast<Expression*>(GetAt(i));
}

ObjPtrList* ExprPtrList::TakeItems() {
    auto* items = new ObjPtrList(0, 20);
    for (int i = 0; i < Count(); i++) items->Add(GetAt(i));
    count = 0;
    return items;
}

Expression* ParserBase::Placed(Expression* node) const {
    if (node) node->SetPlace(currentClass, CurrentLine(), sourcePosition);
    return node;
}

Expression* ParserBase::PlacedWhole(Expression* node) const {
    if (node) node->SetPlaceWhole(currentClass, CurrentLine(), sourcePosition);
    return node;
}

Expression* ParserBase::MakeConstant(int32_t kind, const TokenValue& literal) {
    Block* block = CurrentBlock();
    switch (kind) {
    case TokInteger: {
        // A number written negative keeps its sign; any other is its 32 bits unsigned.
        const double number = (literal.flags & TokValueSigned)
                                  ? static_cast<double>(literal.integer)
                                  : static_cast<double>(static_cast<uint32_t>(literal.integer));
        return Placed(ExprTerm::NewConstant(block, DtypeIntegral, number));
    }
    case TokReal: return Placed(ExprTerm::NewConstant(block, DtypeReal, literal.real));
    case TokStringLit:
        return Placed(ExprTerm::NewString(block, literal.text ? literal.text : "", true));
    default: return nullptr;
    }
}

Expression* ParserBase::MakeTerm(char* name, int32_t flags, ExprList* args, Expression* qualifier) {
    if (qualifier) return NewQualifiedName(name, flags, args, qualifier);
    if (!name || !*name) {
        std::free(name);
        delete args;
        return nullptr;
    }
    // The term keeps the token's text: no copy per name.
    return Placed(ExprTerm::NewName(CurrentBlock(), name, args, flags != 0, false));
}

// A minus before a numeric constant negates the constant; parentheses make a node only
// where the module keeps them.
Expression* ParserBase::NewUnary(int32_t op, Expression* operand) {
    if (!operand) return nullptr;
    if (op == OpSub) {
        if (ExprTerm* constant = NumericConstant(operand)) return Negate(constant);
    }
    if (op == OpParen && !(GetOptions() & OptPreserveParens)) return operand;
    return Placed(new ExprUnary(op, operand, CurrentBlock(), 0));
}

Expression* ParserBase::NewBinary(int32_t op, Expression* left, Expression* right) {
    return Placed(BinaryNode(op, left, right));
}

// a - constant becomes a + (-constant).
ExprBinary* ParserBase::BinaryNode(int32_t op, Expression* left, Expression* right) {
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
    return new ExprBinary(op, left, right, CurrentBlock(), 0);
}

// Outside BasicX a String sum converts its operands to String.
Expression* ParserBase::NewSum(Expression* sum, Expression* operand, int32_t type) {
    if (!sum || !operand) {
        delete sum;
        delete operand;
        return nullptr;
    }
    if (sum->Kind() != ExprKindSum) {
        auto* made = new ExprSum(sum, CurrentBlock(), type);
        if (type == DtypeStr && GetLanguage() != LangBasicX) made->SetConvertToString(true);
        sum = Placed(made);
    }
    static_cast<ExprSum*>(sum)->AddOperand(operand, false);
    return sum;
}

ExprList* ParserBase::AppendNullExpr(ExprList* list) {
    return AppendExpr(list, Placed(new ExprNull(CurrentBlock())));
}

ExprList* ParserBase::NewExprList(Expression* expression) {
    if (!expression) return nullptr;
    auto* list = new ExprList(expression);
    list->SetClass(currentClass);
    list->SetLine(CurrentLine());
    return list;
}

ExprList* ParserBase::AppendExpr(ExprList* list, Expression* expression) {
    if (!list) return NewExprList(expression);
    list->Append(expression, false);
    return list;
}

ExprList* ParserBase::JoinLists(ExprList* first, ExprList* second) {
    return ExprList::Join(first, second);
}

ObjList* ParserBase::NewList(Expression* item) { return AppendToList(nullptr, item); }

ObjList* ParserBase::AppendToList(ObjList* list, Expression* item) {
    auto* items = list ? static_cast<ExprPtrList*>(list) : new ExprPtrList();
    if (item) items->Add(item);
    return items;
}

Expression* ParserBase::NewRange(Expression* low, Expression* high) {
    if (!low || !high) {
        delete low;
        delete high;
        return nullptr;
    }
    return Placed(new ExprRange(low, high, CurrentBlock()));
}

// A link of a dotted name with its arguments; the links that follow it go behind it.
Expression* ParserBase::NewQualifiedName(char* name, int32_t flags, ExprList* args,
                                         Expression* following) {
    if (!name || !*name) {
        std::free(name);
        delete args;
        delete following;
        return nullptr;
    }
    Expression* link = Placed(new ExprQualTerm(name, args, flags != 0, false, CurrentBlock()));
    return AppendQualifier(link, following);
}

Expression* ParserBase::NewQualTerm(char* name, int32_t flags, ExprList* args,
                                    Expression* following) {
    Expression* chain = NewQualifiedName(name, flags, args, following);
    return AppendQualifier(chain, NewQualifiedName(StrDupN(ExactMatchName), 0, nullptr, nullptr));
}

// The qualifier (a link or a chain of links) goes to the end of the chain.
Expression* ParserBase::AppendQualifier(Expression* chain, Expression* qualifier) {
    auto* head = dynamic_cast<ExprQualTerm*>(chain);
    auto* link = dynamic_cast<ExprQualTerm*>(qualifier);
    if (!head || !link) {
        delete qualifier;
        return chain;
    }
    head->AppendQualifier(link);
    return chain;
}

Expression* ParserBase::MakeIndexedTerm(const char* name, bool indexed, int32_t index) {
    if (!name || !*name) return nullptr;
    ExprList* args = nullptr;
    if (indexed)
        args = NewExprList(Placed(
            ExprTerm::NewConstant(CurrentBlock(), DtypeIntegral, static_cast<uint32_t>(index))));
    return Placed(ExprTerm::NewName(CurrentBlock(), name, args, indexed, true));
}

char* ParserBase::AppendExprText(char* text, Expression* expression) {
    if (expression) text = expression->ToString(text, 0);
    delete expression;
    return text;
}
