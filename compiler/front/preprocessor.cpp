/*
 * Evaluates the constant expressions of directives and carries out #If, #IfDef, #ElseIf, #Else,
 * #EndIf, #Define and #Undef. HandleConditionalDirective takes a code from DirectiveOperation,
 * reads the rest of the line through the tokenizer, and reports the outcome to the SourceReader,
 * which holds the defines and the state of the conditionals. Expressions go through EvalConstExpr,
 * where an operator-precedence evaluator builds tree nodes on a stack and folds the single node
 * left at the end. Names inside them are resolved by MakeConstTerm, which can read further input
 * for a call's arguments or a register's index and member. A term returned by the evaluation
 * belongs to the caller, which deletes it.
 */
#include "compiler/front/preprocessor.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/util/dtype.h"
#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/core/symbol.h"
#include "compiler/front/constlist.h"
#include "compiler/front/parser.h"
#include "compiler/front/sourcereader.h"
#include "compiler/front/tokenizer.h"
#include "compiler/model/constant.h"
#include "compiler/model/sysvariable.h"
#include "compiler/routines/builtin.h"
#include "compiler/routines/procedure.h"
#include "compiler/tree/binary.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"
#include "compiler/tree/unary.h"

namespace {

// A symbol read from an imported declaration file cannot be undefined.
constexpr uint32_t ImportedSymbolFlags = SymExternalFile | 0x1000;
// The value conversion that turns a truth value into a number.
constexpr int32_t OpBooleanToIntegral = 24;

// Kinds of the evaluator's table.
enum PrecedenceKind : uint16_t { KindBracket = 0, KindOperand = 1, KindUnary = 2, KindBinary = 4 };

// One row of the operator-precedence table. Reduce compares the left rank of the incoming token
// with the right rank of the token on top of the operator stack: higher pushes, equal matches a
// pair, lower builds the stacked operator first.
struct ExprPrecedence {
    uint16_t token;
    uint8_t left;
    uint8_t right;
    uint16_t kind;
};

// A binary operator's right rank is one above its left, which makes it left-associative: in 8 - 3
// - 2 the second minus has 14 against 15, so 8 - 3 is built first. Left ranks of operators are
// even and right ranks odd, so the only equal pairs are ')' with '(' and end of line with end of
// line. A new row must keep this. The 0xFFFF row ends the search.
const ExprPrecedence PrecedenceTable[] = {
    {'(', 26, 1, KindBracket},          {TokDefined, 26, 0, KindOperand},
    {TokIdent, 26, 0, KindOperand},     {TokStringLit, 26, 0, KindOperand},
    {TokInteger, 26, 0, KindOperand},   {TokUnaryMinus, 24, 25, KindUnary},
    {TokCaret, 22, 23, KindBinary},     {TokStar, 20, 21, KindBinary},
    {TokBackslash, 18, 19, KindBinary}, {TokMod, 16, 17, KindBinary},
    {TokMinus, 14, 15, KindBinary},     {TokPlus, 14, 15, KindBinary},
    {TokAmp, 12, 13, KindBinary},       {TokGt, 10, 11, KindBinary},
    {TokLt, 10, 11, KindBinary},        {TokLe, 10, 11, KindBinary},
    {TokGe, 10, 11, KindBinary},        {TokEq, 10, 11, KindBinary},
    {TokNe, 10, 11, KindBinary},        {TokNot, 8, 9, KindUnary},
    {TokAnd, 6, 7, KindBinary},         {TokOr, 4, 5, KindBinary},
    {TokXor, 2, 3, KindBinary},         {')', 1, 0, KindBracket},
    {TokEol, 0, 0, KindBracket},        {0xFFFF, 0, 0, 0},
};

const ExprPrecedence* PrecedenceOf(int32_t token) {
    for (const ExprPrecedence* row = PrecedenceTable; row->token != 0xFFFF; row++)
        if (row->token == token) return row;
    // Run turns null into a syntax error. Reduce and Build use the row without a test, so no token
    // without a row may reach the operator stack.
    return nullptr;
}

// The node operator of an evaluator token.
int32_t NodeOperator(int32_t token) {
    switch (token) {
    case TokMod: return OpMod;
    case TokEq: return OpEq;
    case TokNe: return OpNe;
    case TokGe: return OpGe;
    case TokLe: return OpLe;
    case TokLt: return OpLt;
    case TokGt: return OpGt;
    case TokAnd: return OpAnd;
    case TokOr: return OpOr;
    case TokXor: return OpXor;
    case TokAmp: return OpConcat;
    case TokPlus: return OpAdd;
    case TokMinus: return OpSub;
    case TokStar: return OpMul;
    case TokBackslash: return OpIntDiv;
    case TokNot: return OpNot;
    // Unary minus shares OpSub with subtraction; the node class, ExprUnary or ExprBinary, tells
    // them apart.
    case TokUnaryMinus: return OpSub;
    default: return 0;
    }
}

// The last element pushed, for the adjacency checks.
enum Previous { PrevStart, PrevOperand, PrevOpen, PrevClose, PrevUnary, PrevBinary };

// One evaluation: the two stacks and the messages.
class Evaluator {
public:
    Evaluator(Parser* parser, SourceReader* reader, uint32_t flags)
        : parser(parser), reader(reader), flags(flags), block(parser->CurrentBlock()) {}
    // Frees the nodes still on the stack, both after an error and after success, so the term that
    // Result hands out must not be one of them.
    ~Evaluator() {
        for (Expression* value : values) delete value;
    }

    ExprTerm* Run(int32_t* endToken);

private:
    int32_t Classify(int32_t token, const TokenValue& value);
    bool Adjacent(const ExprPrecedence& row, int32_t token);
    bool Operand(int32_t token, TokenValue& value);
    // Answers false at an error; done is set when the bottom of the stack is met.
    bool Reduce(int32_t token, bool& done);
    bool Build(int32_t token);
    bool Exact(int32_t token, std::optional<int64_t> left, std::optional<int64_t> right,
               std::optional<int64_t>& result);
    ExprTerm* Result();
    bool Fail(const char* detail);
    bool Syntax(const char* problem);
    const char* Wording() const { return (flags & ConstExprConditional) ? "conditional " : ""; }

    Parser* parser;
    SourceReader* reader;
    // ConstExprConditional changes the wording of messages and makes an empty expression an error;
    // ConstExprListElement lets ',' or an unmatched ')' end the expression.
    uint32_t flags;
    Block* block;
    // Owned operand nodes. This stack and exact grow and shrink together, so that the same index
    // means the same operand in both.
    std::vector<Expression*> values;
    // The exact value of each entry of values, when it is a number made of literals: a
    // result must stay within 32 bits and a divisor must not be 0.
    std::vector<std::optional<int64_t>> exact;
    // Starts with an end-of-line marker as its bottom; the marker that arrives at the end of the
    // input matches it and finishes the evaluation.
    std::vector<int32_t> operators{TokEol};
    Previous previous = PrevStart;
    // Parentheses open inside this expression. At 0, a ')' belongs to the surrounding list and
    // ends the element.
    int32_t depth = 0;
};

bool Evaluator::Fail(const char* detail) {
    parser->Error(MsgError, "%s", detail);
    return false;
}

bool Evaluator::Syntax(const char* problem) {
    parser->Error(MsgError, "syntax error in %sexpression, %s near", Wording(), problem);
    return false;
}

// Operator words, unary minus and the ends of a list element.
int32_t Evaluator::Classify(int32_t token, const TokenValue& value) {
    // Operator words arrive as identifiers and are recognized before any name lookup, so a define
    // called Mod cannot be reached from an expression.
    if (token == TokIdent && value.text) {
        static const std::pair<const char*, int32_t> words[] = {
            {"Mod", TokMod}, {"Not", TokNot}, {"And", TokAnd}, {"Or", TokOr}, {"Xor", TokXor}};
        for (const auto& [word, code] : words)
            if (CompareUpper(value.text, word) == 0) return code;
    }
    // A minus is a sign where no left operand can stand: at the start, after '(' or after another
    // operator. After an operand or ')' it subtracts.
    if (token == TokMinus && (previous == PrevStart || previous == PrevOpen ||
                              previous == PrevUnary || previous == PrevBinary))
        return TokUnaryMinus;
    if (token == TokEofMark || token == TokEnd) return TokEol;
    return token;
}

// An operand or '(' right after an operand, an operand after ')', a binary operator
// at the start or after another, and "()" are refused.
bool Evaluator::Adjacent(const ExprPrecedence& row, int32_t token) {
    // Other bad sequences pass here and are caught later: "(1)(2)" and "1 Not 2" leave two values,
    // which Result refuses, and "1 +" leaves Build short of an operand.
    const bool opens = row.kind == KindOperand || token == '(';
    if ((opens && previous == PrevOperand) || (row.kind == KindOperand && previous == PrevClose))
        return Syntax("missing operator");
    if (row.kind == KindBinary && (previous == PrevStart || previous == PrevBinary))
        return Syntax("missing operand");
    if (token == ')' && previous == PrevOpen) return Syntax("missing operand");
    return true;
}

bool Evaluator::Operand(int32_t token, TokenValue& value) {
    Expression* operand = nullptr;
    std::optional<int64_t> number;
    switch (token) {
    // The number stays empty for a name, so values that come from defines, registers or functions
    // take no part in the exact range and zero checks.
    case TokIdent: operand = MakeConstTerm(value.text, parser, reader); break;
    case TokInteger:
        operand = ExprTerm::NewConstant(block, DtypeIntegral, static_cast<uint32_t>(value.integer));
        // Literals count as unsigned here: 4294967295 is recorded as that number, not as -1.
        number = static_cast<uint32_t>(value.integer);
        break;
    case TokStringLit:
        operand = ExprTerm::NewString(block, value.text, false);
        // The term has taken the text over; clearing the pointer keeps ReleaseTokenValue in Run
        // from releasing it as well.
        value.text = nullptr;
        break;
    case TokDefined: {
        const bool defined = IsDefinedName(parser, value.text);
        // True is all bits set, recorded as -1, so that And, Or and Not on such values work
        // bitwise as well as logically.
        operand = ExprTerm::NewConstant(block, DtypeIntegral, defined ? 0xFFFFFFFFu : 0u);
        number = defined ? -1 : 0;
        break;
    }
    default: break;
    }
    // No message is given here; a name that MakeConstTerm could not turn into a term ends the
    // evaluation.
    if (!operand) return false;
    operand->SetLine(parser->CurrentLine());
    values.push_back(operand);
    exact.push_back(number);
    previous = PrevOperand;
    return true;
}

// Pops the operator on top of the stack into a node.
bool Evaluator::Build(int32_t token) {
    // A '(' gets popped only when the end of the expression, rank 0, meets its right rank 1: no
    // ')' came for it.
    if (token == '(') return Fail("unbalanced left parenthesis");
    if (token == TokEol) return Fail("unbalanced right parenthesis");
    const ExprPrecedence* row = PrecedenceOf(token);
    const size_t needed = row->kind == KindUnary ? 1 : 2;
    // Tested before either stack is read, since exact.back() on an empty vector would be
    // undefined.
    if (values.size() < needed) return Syntax("missing operand");
    const std::optional<int64_t> right = exact.back();
    const std::optional<int64_t> left = needed == 2 ? exact[exact.size() - 2] : std::nullopt;
    std::optional<int64_t> result;
    // The operands stay on the stack until this check has passed, so after a failure the
    // destructor still finds and frees them.
    if (!Exact(token, left, right, result)) return false;
    exact.resize(exact.size() - needed);
    exact.push_back(result);
    Expression* node;
    if (needed == 1) {
        Expression* operand = values.back();
        values.pop_back();
        node = new ExprUnary(NodeOperator(token), operand, block, DtypeNull);
    } else {
        Expression* right = values.back();
        values.pop_back();
        Expression* left = values.back();
        values.pop_back();
        node = new ExprBinary(NodeOperator(token), left, right, block, DtypeNull);
    }
    // Comparisons yield a truth value; converting it at once lets the result serve as an operand
    // of arithmetic, as in (2 > 1) + 1.
    if (node->DataType() == DtypeBool)
        node = new ExprUnary(OpBooleanToIntegral, node, block, DtypeNull);
    node->SetLine(parser->CurrentLine());
    values.push_back(node);
    return true;
}

// Both factors lie within 33 bits, so their product can pass 64: such a product is
// given as one past the largest, which the range check below refuses.
int64_t Product(int64_t left, int64_t right) {
    int64_t product;
    return __builtin_mul_overflow(left, right, &product) ? INT64_MAX : product;
}

// The exact result of an arithmetic operator on literal numbers; false (after the
// message) for a result past 32 bits or a division by 0. Any other operator, or an
// operand that is not such a number, has no exact result.
bool Evaluator::Exact(int32_t token, std::optional<int64_t> left, std::optional<int64_t> right,
                      std::optional<int64_t>& result) {
    const bool unary = token == TokUnaryMinus;
    // An empty optional does not equal 0, so only a divisor known from literals is refused here.
    if ((token == TokBackslash || token == TokMod) && right == 0) {
        parser->Error(MsgError, "division by zero in %sexpression", Wording());
        return false;
    }
    // Build passes no left number for a unary operator, so Not falls through both branches and
    // gets no exact result.
    if (unary && right) {
        result = -*right;
    } else if (left && right) {
        switch (token) {
        case TokPlus: result = *left + *right; break;
        case TokMinus: result = *left - *right; break;
        case TokStar: result = Product(*left, *right); break;
        case TokBackslash: result = *left / *right; break;
        case TokMod: result = *left % *right; break;
        default: break;
        }
    }
    // The accepted range joins signed and unsigned 32 bits: -2147483648 and 4294967295 pass, while
    // 4294967295 + 1 and -2147483649 are overflows. The number serves only this check; the value
    // itself comes from folding the nodes.
    if (result && (*result < INT32_MIN || *result > int64_t(UINT32_MAX))) {
        parser->Error(MsgError, "overflow in %sexpression", Wording());
        return false;
    }
    return true;
}

// Builds every stacked operator that binds tighter than the incoming token, then pushes the token
// or closes a pair. For 1 + 2 * 3 the '*' (20) goes above '+' (15); the end of line (0) then
// builds 2 * 3, next the sum, and meets the bottom marker.
bool Evaluator::Reduce(int32_t token, bool& done) {
    const ExprPrecedence* row = PrecedenceOf(token);
    for (;;) {
        const ExprPrecedence* top = PrecedenceOf(operators.back());
        if (row->left > top->right) {
            // With rank 1, a ')' exceeds only the bottom marker's 0, which means that no '(' is
            // open.
            if (token == ')') return Fail("unbalanced right parenthesis");
            operators.push_back(token);
            return true;
        }
        if (row->left == top->right) {
            // The pair vanishes without a node; the value between the parentheses is already on
            // top of the value stack.
            if (token == ')' && operators.back() == '(') {
                operators.pop_back();
                return true;
            }
            if (token == TokEol && operators.back() == TokEol) {
                done = true;
                return true;
            }
            parser->Error(MsgInternal, "unexpected expression parser state");
            return false;
        }
        const int32_t popped = operators.back();
        operators.pop_back();
        if (!Build(popped)) return false;
    }
}

// The one value left, folded.
ExprTerm* Evaluator::Result() {
    if (values.size() > 1) {
        Syntax("missing operator");
        return nullptr;
    }
    // Only a condition must have content. For a list element or a definition, null comes back
    // without a message and the caller decides what an empty expression means.
    if (values.empty()) {
        if (flags & ConstExprConditional) Fail("expected a conditional expression");
        return nullptr;
    }
    // The result has to outlive the evaluator, which deletes the node it was folded from.
    return values.back()->GetConstValue(DtypeAny, 1);
}

// Reads and handles one token per round until the bottom marker is met or an error occurs. At a
// plain end of line endToken is not written, so a caller must set it beforehand.
ExprTerm* Evaluator::Run(int32_t* endToken) {
    for (;;) {
        TokenValue value;
        const int32_t raw = Tokenize(&value, parser, reader, TokConditional);
        int32_t token = Classify(raw, value);
        // The ending ',' or ')' is reported through endToken and then treated as an end of line,
        // so that the remaining operators are built in the usual way.
        const bool listEnd =
            (flags & ConstExprListElement) && (token == ',' || (token == ')' && depth == 0));
        if (listEnd) {
            if (endToken) *endToken = token;
            token = TokEol;
        }
        const ExprPrecedence* row = PrecedenceOf(token);
        bool ok = true;
        if (token == TokBadString) {
            // The caret has a row in the table but no node operator, so it is refused along with
            // tokens that have no row.
            ok = Fail("missing closing quote");
        } else if (!row || token == TokCaret) {
            parser->Error(MsgError, "syntax error in %sexpression near \"%s\"", Wording(),
                          parser->TokenText());
            ok = false;
        } else {
            ok = Adjacent(*row, token);
        }
        bool done = false;
        // The row may be null when ok is false, so ok must be tested first.
        if (ok && row->kind == KindOperand) {
            ok = Operand(token, value);
        } else if (ok) {
            ok = Reduce(token, done);
            depth += token == '(' ? 1 : token == ')' ? -1 : 0;
            previous = token == '('             ? PrevOpen
                       : token == ')'           ? PrevClose
                       : row->kind == KindUnary ? PrevUnary
                                                : PrevBinary;
        }
        ReleaseTokenValue(value);
        if (!ok) {
            // Overwrites a ',' or ')' stored earlier in this round, so that a list caller does not
            // go on after a failed element.
            if (endToken && raw != TokEol) *endToken = TokEol;
            return nullptr;
        }
        if (done) return Result();
    }
}

// The rest of the line is not read again after a directive.
void FinishLine(Parser* parser, SourceReader* reader) {
    // This can run twice for one directive, first through EvalCondition or EvalConstExpr and again
    // at the end of HandleConditionalDirective, so any change here must allow for a second call.
    reader->SkipRestOfLine(true);
    parser->lastToken = TokEol;
}

// The next token of the directive's line; its text is released unless asked for.
int32_t NextOnLine(Parser* parser, SourceReader* reader, uint32_t flags, char** text) {
    TokenValue value;
    const int32_t token = Tokenize(&value, parser, reader, flags);
    // The caller then owns the text and releases it with std::free. For any other token *text is
    // left as it was, so callers start it at null.
    if (text && token == TokIdent) {
        *text = value.text;
        value.text = nullptr;
    }
    ReleaseTokenValue(value);
    return token;
}

// #ifdef and #ifndef: a name and the end of the line.
void IfDefined(Parser* parser, SourceReader* reader, int32_t operation) {
    char* name = nullptr;
    bool defined = false;
    if (NextOnLine(parser, reader, 0, &name) == TokIdent) {
        defined = IsDefinedName(parser, name);
        if (NextOnLine(parser, reader, 0, nullptr) != TokEol)
            parser->Error(MsgError, "expected EOL following identifier");
    } else {
        parser->Error(MsgError, "expected identifier following '#if%sdef'",
                      operation == CondPushIfNDef ? "n" : "");
    }
    std::free(name);
    // Runs after errors too: the conditional must be opened in any case, or the #EndIf that
    // belongs to it would close an outer one.
    reader->ConditionalOp(operation, defined);
}

void ElseOrEndIf(Parser* parser, SourceReader* reader, int32_t operation) {
    const bool isElse = operation == CondElse;
    if (NextOnLine(parser, reader, TokKeepEol, nullptr) != TokEol)
        parser->Error(MsgError, "expected EOL following '#%s'", isElse ? "else" : "endif");
    if (!reader->ConditionalOp(operation, true))
        parser->Error(MsgError, "invalid use of '#%s'", isElse ? "Else" : "EndIf");
}

void Undefine(Parser* parser, SourceReader* reader, const char* name) {
    Constant* existing = reader->FindDefine(name);
    // Both flag bits must be set for a symbol to count as imported; one alone does not protect it.
    if (existing && (existing->Flags() & ImportedSymbolFlags) == ImportedSymbolFlags)
        parser->Error(MsgError, "attempt to undefine an imported symbol ignored");
    else
        reader->UndefineSymbol(name);
    if (NextOnLine(parser, reader, 0, nullptr) != TokEol)
        parser->Error(MsgError, "expected EOL following identifier");
}

// A defined name's value is already a folded term: it serves as the constant's value
// too, so expressions can push it at once and a definition holds one term, not two.
Constant* Folded(Constant* constant) {
    // The cast needs a constant whose value expression already is an ExprTerm, as with the
    // numbers, texts and folded terms given by DefinedConstant and Define.
    constant->StoreValue(static_cast<ExprTerm*>(constant->ValueExpression()), false);
    return constant;
}

// The constant a #define makes of a folded value: integral and truth values become
// untyped integral constants, texts stay texts; null for any other type.
Constant* DefinedConstant(const char* name, ExprTerm* term, Block* block) {
    const int32_t type = term->DataType();
    // Any nonzero low byte becomes 1, so a name defined as True, whose term holds 255, has the
    // value 1.
    if (type == DtypeBool)
        return Folded(new Constant(name, DtypeIntegral, (term->Word() & 0xFF) ? 1u : 0u, block));
    // A negative value stays one: the untyped constant is marked so.
    if (TypeHasAttr(type, AttrIntegral))
        return Folded(new Constant(
            name, DtypeIntegral,
            ExprTerm::NewConstant(block, DtypeIntegral, static_cast<double>(term->IntegralNumber())),
            block));
    if (type == DtypeStr)
        return Folded(new Constant(name, term->Text() ? term->Text() : "", block));
    return nullptr;
}

void Define(Parser* parser, SourceReader* reader, const char* name) {
    Block* block = parser->CurrentBlock();
    // The message does not end the definition; the new value still goes to the reader.
    if (reader->FindDefine(name))
        parser->Error(MsgError, "identifier \"%s\" is already defined", name);
    reader->SkipBlanks(0);
    // The equal sign is optional: "#define X 5" and "#define X = 5" give the same constant, and
    // "#define X" alone gives 1.
    const bool equals = reader->PeekAt(0) == '=';
    if (equals) reader->SkipBlanks(1);
    const int rest = reader->NextNonBlank(0);
    if (rest < 0 || rest == '\n') {
        if (equals)
            parser->Error(MsgError, "expected an expression following the equal sign");
        else
            reader->DefineSymbol(Folded(new Constant(name, DtypeIntegral, 1u, block)));
        return;
    }
    ExprTerm* term = EvalConstExpr(parser, reader, 0, nullptr);
    // The name is still entered, with an undefined type, after its expression failed, so later
    // lookups find it.
    if (!term) {
        reader->DefineSymbol(new Constant(name, DtypeUndefined, block));
        return;
    }
    Constant* constant = DefinedConstant(name, term, block);
    // DefinedConstant builds a new term for a number, so the evaluated one is released here
    // whatever the outcome.
    delete term;
    if (constant)
        reader->DefineSymbol(constant);
    else
        parser->Error(MsgInternal, "unsupported expression value type");
}

// #define and #undef: a valid name, then its value or its removal.
void DefineOrUndefine(Parser* parser, SourceReader* reader, int32_t operation) {
    char* name = nullptr;
    if (NextOnLine(parser, reader, 0, &name) != TokIdent) {
        parser->Error(MsgError, "expected identifier following '#%s'",
                      operation == DirDefine ? "define" : "undef");
    } else if (reader->IsActive(false)) {
        if (!parser->IsValidIdentifier(name))
            parser->Error(MsgError, "\"%s\" is not a valid identifier", name);
        if (operation == DirUndef)
            Undefine(parser, reader, name);
        else
            Define(parser, reader, name);
    }
    std::free(name);
}

// A term built of a built-in name and what follows it, validated and folded: its
// constant value, or null.
ExprTerm* FoldedTerm(Block* block, const char* name, ExprList* args, uint32_t line) {
    // The term takes over args, so callers delete the list only when parsing failed and this was
    // not called.
    std::unique_ptr<ExprTerm> term(ExprTerm::NewName(block, name, args, args != nullptr, true));
    term->SetLine(line);
    if (term->InferType(1) || term->Check(0, 1)) return nullptr;
    ExprTerm* value = term->GetConstValue(DtypeAny);
    // The folded value is copied because the term it came from is destroyed on return.
    return value ? new ExprTerm(*value) : nullptr;
}

// A library function's call: its parenthesized arguments are constant expressions.
ExprTerm* BuiltInCall(Symbol* function, const char* name, Parser* parser,
                      SourceReader* reader) {
    reader->SkipBlanks(0);
    if (reader->PeekAt(0) != '(') {
        parser->Error(MsgError,
                      "syntax error, missing left parenthesis in expression following \"%s\"",
                      name);
        return nullptr;
    }
    bool ok = false;
    ExprList* args = ParseConstExprList(function, parser, reader, ok, true);
    if (!ok) {
        delete args;
        return nullptr;
    }
    // The count taken before folding shows whether validation has already reported something; the
    // general message is added only if it has not.
    const int32_t errors = parser->GetCompiler()->MessageCount(false);
    ExprTerm* value = FoldedTerm(parser->CurrentBlock(), name, args, parser->CurrentLine());
    if (!value && parser->GetCompiler()->MessageCount(false) == errors)
        parser->Error(MsgError, "function \"%s\" does not have a constant value", name);
    return value;
}

// A register: an optional index list and an optional member; its value must fold.
ExprTerm* RegisterTerm(Symbol* reg, const char* name, Parser* parser, SourceReader* reader) {
    reader->SkipBlanks(0);
    ExprList* args = nullptr;
    if (reader->PeekAt(0) == '(') {
        bool ok = false;
        args = ParseConstExprList(reg, parser, reader, ok, true);
        if (!ok) {
            delete args;
            return nullptr;
        }
    }
    // The member is joined to the name while the index stays in args: R(1).M is looked up as "R.M"
    // with the list (1).
    std::string text(name);
    if (reader->PeekAt(0) == '.') {
        // Starts past the dot and only peeks; the copy below includes the dot, and Advance then
        // consumes the whole member.
        int32_t end = 1;
        while (std::isalnum(reader->PeekAt(end)) || reader->PeekAt(end) == '_') end++;
        for (int32_t i = 0; i < end; i++) text += static_cast<char>(reader->PeekAt(i));
        reader->Advance(end);
    }
    ExprTerm* value = FoldedTerm(parser->CurrentBlock(), text.c_str(), args, parser->CurrentLine());
    if (!value) parser->Error(MsgError, "reference to register \"%s\" is not constant", name);
    return value;
}

// A built-in name in a constant expression: a function's value, a register's constant
// value; anything else has no place there.
ExprTerm* BuiltInTerm(Symbol* builtIn, const char* name, Parser* parser, SourceReader* reader) {
    if (auto* routine = dynamic_cast<Procedure*>(builtIn)) {
        // A subroutine returns nothing, so only routines with a result type can stand in an
        // expression.
        if (routine->DataType() != DtypeSub) return BuiltInCall(routine, name, parser, reader);
        parser->Error(MsgError, "invalid use of subroutine \"%s\" in expression", name);
        return nullptr;
    }
    if (dynamic_cast<SysVariable*>(builtIn)) return RegisterTerm(builtIn, name, parser, reader);
    parser->Error(MsgError, "invalid use of identifier \"%s\" in expression", name);
    return nullptr;
}

}  // namespace

int32_t DirectiveOperation(int32_t token) {
    switch (token) {
    case TokDefine: return DirDefine;
    case TokUndef: return DirUndef;
    case TokIfDirective: return CondPushIf;
    case TokIfDef: return CondPushIfDef;
    case TokIfNDef: return CondPushIfNDef;
    case TokElseIfDirective: return CondElseIf;
    case TokElseDirective: return CondElse;
    case TokEndIfDirective: return CondPop;
    // The caller must test for -1, because HandleConditionalDirective takes any code it does not
    // list as a #define or #undef.
    default: return -1;
    }
}

void HandleConditionalDirective(Parser* parser, int32_t operation) {
    SourceReader* reader = parser->Reader();
    if (!reader) return;
    parser->TraceEvent(EventConditional, nullptr, 0);
    switch (operation) {
    case CondPushIf: {
        // In a skipped region the condition is not evaluated, but the #If is still pushed below so
        // that its #EndIf has a partner.
        const bool value = EvalCondition(parser, reader, reader->IsActive(false));
        reader->ConditionalOp(CondPushIf, value);
        break;
    }
    case CondPushIfDef:
    case CondPushIfNDef: IfDefined(parser, reader, operation); break;
    case CondElseIf: {
        // Once an earlier branch was taken, the condition is skipped unread: it counts as false
        // and errors in it are not reported.
        const bool evaluate = reader->IsActive(true) && !reader->BranchTaken();
        const bool value = EvalCondition(parser, reader, evaluate);
        if (!reader->ConditionalOp(CondElseIf, value))
            parser->Error(MsgError, "invalid use of '#ElseIf'");
        break;
    }
    case CondElse:
    case CondPop: ElseOrEndIf(parser, reader, operation); break;
    default: DefineOrUndefine(parser, reader, operation); break;
    }
    FinishLine(parser, reader);
}

// Decides whether a branch is compiled: a number is true when nonzero, a text when not empty.
bool EvalCondition(Parser* parser, SourceReader* reader, bool evaluate) {
    if (!evaluate) {
        FinishLine(parser, reader);
        return false;
    }
    ExprTerm* term = EvalConstExpr(parser, reader, ConstExprConditional, nullptr);
    // An expression that failed counts as true, so the lines of the branch are still compiled
    // after the message.
    if (!term) return true;
    bool result = true;
    const int32_t type = term->DataType();
    if (type == DtypeBool || TypeHasAttr(type, AttrIntegral))
        result = (type == DtypeBool ? (term->Word() & 0xFF) : term->Word()) != 0;
    else if (type == DtypeStr)
        result = term->Text() && *term->Text();
    else
        parser->Error(MsgInternal, "unsupported expression type");
    delete term;
    return result;
}

ExprTerm* EvalConstExpr(Parser* parser, SourceReader* reader, uint32_t flags, int32_t* endToken) {
    Module* module = parser->GetModule();
    // The option is given 0 while nodes are built and folded and 1 afterwards, whatever it was
    // before.
    if (module) module->SetOptimizeBits(OptExtendedArithmetic, 0);
    ExprTerm* result;
    {
        // The inner block destroys the evaluator, and with it the remaining nodes, before the line
        // is finished.
        Evaluator evaluator(parser, reader, flags);
        result = evaluator.Run(endToken);
    }
    if (module) module->SetOptimizeBits(OptExtendedArithmetic, 1);
    // A list element must leave the line alone, since its caller still has to read the elements
    // that follow.
    if (!(flags & ConstExprListElement)) FinishLine(parser, reader);
    return result;
}

// Besides the defines, the device's names count: its registers, with or without the
// "Register." prefix that code writes, its LED pins ("pin.X") and its port pins ("B.0").
bool IsDefinedName(Parser* parser, const char* name) {
    if (parser->FindDefine(name)) return true;
    Compiler* compiler = parser->GetCompiler();
    if (!compiler || !name) return false;
    if (compiler->FindSystemSymbol(name) || compiler->PinFromName(name)) return true;
    int32_t address = 0;
    const char* alias = nullptr;
    // Only whether the lookup succeeds matters; the address and alias it fills in are dropped.
    return compiler->RegisterInfo(name, address, alias) != 0;
}

// The order of the tests sets which meaning wins: True and False cannot be redefined, a define
// hides a built-in of the same name, and a built-in comes before a pin. Null means that a built-in
// was misused or has no constant value.
ExprTerm* MakeConstTerm(const char* name, Parser* parser, SourceReader* reader) {
    Block* block = parser->CurrentBlock();
    if (CompareUpper(name, "True") == 0) return ExprTerm::NewBoolean(block, 255);
    if (CompareUpper(name, "False") == 0) return ExprTerm::NewBoolean(block, 0);
    if (Constant* symbol = reader->FindDefine(name))
        return ExprTerm::NewSymbolRef(block, symbol, name, true);
    if (Symbol* builtIn = FindBuiltInSymbol(block, name, parser->GetLanguage(), nullptr))
        return BuiltInTerm(builtIn, name, parser, reader);
    Compiler* compiler = parser->GetCompiler();
    // PinFromName gives 0 for a name that is no pin, so 0 cannot be a pin's value here.
    if (const uint32_t pin = compiler ? compiler->PinFromName(name) : 0)
        return ExprTerm::NewConstant(block, DtypeIntegral, pin);
    // An unknown name becomes a plain name term without a message from here.
    return ExprTerm::NewName(block, name, nullptr, false, true);
}
