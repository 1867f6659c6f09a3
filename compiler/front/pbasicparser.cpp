// ParserPBasic: the parse of a PBasic module over the grammar of pbasic.y, its error
// messages, and the statement builders the grammar's actions call.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/flagwords.h"
#include "compiler/core/module.h"
#include "compiler/core/symtab.h"
#include "compiler/front/parseengine.h"
#include "compiler/front/pbasic.h"
#include "compiler/front/pbasicmodel.h"
#include "compiler/model/alias.h"
#include "compiler/model/constant.h"
#include "compiler/routines/procblock.h"
#include "compiler/routines/procedure.h"
#include "compiler/tree/assign.h"
#include "compiler/tree/expression.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/jumps.h"
#include "compiler/tree/miscstmt.h"

namespace {

// Listing events of the PBasic declarations and statements.
enum PBasicEvent : int32_t {
    EventVariableDecl = 3,
    EventAliasDecl = 5,
    EventConstantDecl = 6,
    EventProgram = 7,
    EventProgramEnd = 13,
};

// The statement kind of a procedure's body, down to which the program's end unwinds.
constexpr int32_t KindBody = 21;

// The command words as the messages spell them.
struct CommandText {
    int32_t token;
    const char* text;
};
// The quotes are part of the text, so messages insert it unchanged. The search is linear and does
// not depend on the order of the rows.
constexpr CommandText CommandWords[] = {
    {302, "'AuxIO'"},   {310, "'Count'"},    {319, "'End'"},      {325, "'Get'"},
    {329, "'High'"},    {335, "'Input'"},    {336, "'IOTerm'"},   {339, "'LCDCmd'"},
    {345, "'Low'"},     {346, "'MainIO'"},   {347, "'Nap'"},      {352, "'Output'"},
    {355, "'Pause'"},   {357, "'PollIn'"},   {358, "'PollMode'"}, {359, "'PollOut'"},
    {360, "'PollRun'"}, {361, "'PollWait'"}, {362, "'Pulsein'"},  {363, "'PulsOut'"},
    {364, "'Put'"},     {367, "'RCTime'"},   {368, "'Read'"},     {371, "'Reverse'"},
    {372, "'Run'"},     {382, "'Sleep'"},    {385, "'Stop'"},     {386, "'Store'"},
    {390, "'Toggle'"},  {397, "'Write'"},
};

}  // namespace

// An unlisted token yields the plain word "command", so a message can use the result without a
// null test.
const char* CommandWord(int32_t token) {
    for (const CommandText& row : CommandWords)
        if (row.token == token) return row.text;
    return "command";
}

ParserPBasic::ParserPBasic(Compiler* compiler, Module* module) : ParserBase(compiler, module) {}

// Null when the module is of another kind; the callers test for that before they touch the DATA
// area.
ModulePBasic* ParserPBasic::PBasicModule() const { return dynamic_cast<ModulePBasic*>(module); }

// The module's messages count from the start of its parse, also when an exception ends it.
int32_t ParserPBasic::Parse() {
    // Done once per parser object, so a later Parse keeps the values that the earlier one left.
    if (!setUp) {
        setUp = true;
        oneLine = false;
        deferredToken = PbNone;
    }
    BeginParse();
    int32_t result = 0;
    try {
        result = parse_engine::ParseRun<ParserPBasic>(*this, PBasicGrammarTables).Run();
    } catch (...) {
        EndParse();
        throw;
    }
    EndParse();
    return result;
}

// After an error production the rest of the statement is dropped; its end stays when
// the construct goes on with it.
bool ParserPBasic::SkipToStatementEnd(int32_t& lookahead, TokenValue& value, bool keepEol) {
    // Returns true only when an end of line is left as the lookahead for the construct to use. In
    // the other cases the line end has been consumed or the input is at its end.
    for (;;) {
        if (lookahead == parse_engine::NoLookahead) {
            // The statement has already ended with the last token read; fetching another would
            // drop the beginning of the next line.
            if (previousToken == PbEol || previousToken == PbEnd) return false;
            lookahead = PBasicNextToken(&value);
        }
        if (lookahead == PbEnd) return false;
        const bool lineEnd = lookahead == PbEol;
        if (lineEnd && keepEol) return true;
        // Dropped tokens never reach a grammar action, so their values are released here.
        ReleaseTokenValue(value);
        lookahead = parse_engine::NoLookahead;
        if (lineEnd) return false;
    }
}

void ParserPBasic::GrammarError(const char* format, ...) {
    const uint32_t line = CurrentLine();
    if (line != 0 && line == grammarErrorLine) return;
    grammarErrorLine = line;
    va_list args;
    va_start(args, format);
    VError(MsgError, format, args);
    va_end(args);
}

void ParserPBasic::ExpectedFollowing(const char* what, const char* after) {
    GrammarError("expected %s following %s", what, after);
}

void ParserPBasic::StatementExpected() {
    // The grammar wants one line at least; a module of comments and blank lines is told so.
    if (!anyStatement) return GrammarError("the module holds no statements");
    // The innermost open block decides what could follow, so an open For names 'Next' and an open
    // Do names 'Loop'. Without such a block the general message is given.
    const auto* open = dynamic_cast<const Statement*>(CurrentBlock());
    switch (open ? open->Kind() : StmtKindOther) {
    case StmtKindConditional:
        return GrammarError("expected statement, 'Else', 'ElseIf' or 'EndIf'");
    case StmtKindFor: return GrammarError("expected 'Next' or statement");
    case StmtKindDo: return GrammarError("expected 'Loop' or statement");
    default: return GrammarError("expected a statement, declaration or directive");
    }
}

void ParserPBasic::ExpectedEndOfLine(const char* after) {
    GrammarError("expected end-of-line following %s", after);
}

void ParserPBasic::ExpectedExpression(const char* after) {
    GrammarError("expected expression following %s", after);
}

// ---- Program ----

void ParserPBasic::PBasicBeginProgram() {
    procedure = nullptr;
    savedProcedure = nullptr;
    if (!module) return;
    // The program becomes a procedure named after the module with a leading "$".
    OwnedStr name(StrCat3("$", module->Name(), ""));
    Procedure* filed = nullptr;
    // If that name is refused, by a false result or by an exception, "procDefault" is tried once.
    for (int32_t attempt = 0; attempt < 2 && !filed; attempt++) {
        const char* text = attempt ? "procDefault" : name.get();
        // A refused procedure is deleted by the module: each attempt makes its own.
        auto* program = new Procedure(text, DtypeSub, module, SymPublic);
        try {
            filed = module->DeclareProcedure(program, false) ? program : nullptr;
        } catch (SymException code) {
            ReportSymbolException(text, nullptr, code, module->FindSymbol(text, nullptr, 0, 4));
        }
    }
    // With neither name accepted no context is pushed; procedure stays null, and the statement
    // builders test it before they build anything.
    if (!filed) return;
    filed->SetLine(1);
    PushContext(filed);
    TraceEvent(EventProgram, filed, 0);
}

void ParserPBasic::PBasicEndProgram() {
    if (!procedure) return;
    // Blocks still open are closed first, so that the end statement lands in the procedure's body
    // and not inside a loop or If. The context is popped last because the steps before it still
    // use procedure.
    UnwindTo(KindBody);
    procedure->AddEndStatement(CurrentLine());
    TraceEvent(EventProgramEnd, procedure, 0);
    if (ModulePBasic* pbasic = PBasicModule()) pbasic->FinishData();
    PopContext();
}

void ParserPBasic::PBasicDirectiveToken(int32_t token) {
    // The other BS2 models are reported as errors, the version tokens switch version20, and any
    // other token passes without effect.
    if (token == PbBs2e || token == PbBs2p || token == PbBs2sx)
        Error(MsgError, "only the BS2 target is currently supported");
    else if (token == PbVersion20)
        version20 = true;
    else if (token == PbVersion25)
        version20 = false;
}

// ---- Declarations ----

bool ParserPBasic::EnterModuleSymbol(Symbol* symbol, bool makePrivate, const char* name) {
    // True means that the module has taken the symbol. On false, also after a reported exception,
    // it still belongs to the caller, whose unique_ptr deletes it.
    try {
        return module->AddSymbol(symbol, makePrivate);
    } catch (SymException code) {
        ReportSymbolException(name, nullptr, code, module->FindSymbol(name, nullptr, 0, 4));
    }
    return false;
}

void ParserPBasic::PBasicDeclareVar(char* name, int32_t sizeToken, Expression* count) {
    DimTable dims;
    // A count makes a one-dimensional array with lower bound 0; countForm marks the upper bound as
    // a number of elements. Without a count the table is passed as constructed.
    if (count) {
        dims.given = true;
        dims.count = 1;
        SetBoundValue(dims.low[0], 0, nullptr);
        SetBoundValue(dims.high[0], 0, count);
        dims.high[0].countForm = 1;
    }
    // Variables belong to the module, not to the program procedure.
    Procedure* program = procedure;
    procedure = nullptr;
    DeclareVariable(name, &dims, PBasicTypeOf(sizeToken), 0, nullptr);
    // Restored at once, since the statements that follow are built only while procedure is set.
    procedure = program;
}

void ParserPBasic::PBasicDeclareAlias(char* name, char* target) {
    // Both texts are owned from the start, so each early return below frees them.
    OwnedStr ownedName(name), ownedTarget(target);
    if (!module || !name || !target) return;
    const char* dot = std::strchr(target, '.');
    // Only the part before the first dot names the symbol: for "w1.LOWBYTE" the base is "w1", and
    // the whole text goes to ApplyPBasicModifiers for the rest.
    OwnedStr baseName(dot ? StrDupN(target, static_cast<size_t>(dot - target)) : StrDupN(target));
    Symbol* base = module->FindSymbol(baseName.get(), nullptr, 0, 0);
    if (!base) {
        Error(MsgError, "alias refers to undefined variable \"%s\".", baseName.get());
        return;
    }
    // This test must come before the cast to Variable below, which is unchecked.
    if (base->Kind() != SymVariable && base->Kind() != SymAlias) {
        Error(MsgError, "alias \"%s\" must refer to a variable or an alias.", name);
        return;
    }
    uint32_t offset = 0;
    int32_t type = DtypeNull;
    auto* host = static_cast<Variable*>(base);
    if (dot && dot[1]) {
        // The modifiers determine the offset and type of the part; a nonzero result means failure,
        // and no alias is made.
        if (ApplyPBasicModifiers(base, target, offset, type, module, CurrentLine())) return;
    } else {
        // A plain second name covers the whole base: the same type at offset 0.
        type = base->DataType();
    }
    std::unique_ptr<Alias> alias(new Alias(name, type, host, offset, module));
    alias->SetLine(CurrentLine());
    // The alias is released from its unique_ptr only once the module has accepted it.
    if (!EnterModuleSymbol(alias.get(), true, name)) return;
    TraceEvent(EventAliasDecl, alias.release(), 0);
}

// A pin name is a constant of its pin number, wherever a number goes; the pin's bits are
// the registers IN, OUT and DIR of that number.
void ParserPBasic::PBasicDeclarePin(char* name, Expression* value) {
    OwnedStr ownedName(name);
    std::unique_ptr<Expression> ownedValue(value);
    if (!module || !name || !value) return;
    // The pin alias takes its number as written, so the names in it are resolved here.
    value->SetContext(module, nullptr);
    if (value->InferType(1) + value->Check(0, 1)) return;
    // The value must be known now, as the pin number is stored in the symbol; a variable or other
    // run-time expression is refused.
    ExprTerm* number = value->GetConstValue(DtypeAny, 1);
    if (!number) {
        Error(MsgError, "constant value must be a constant expression");
        return;
    }
    // The pin takes over the expression it was declared with and also receives the computed
    // number.
    std::unique_ptr<PinAlias> pin(new PinAlias(name, ownedValue.release(), module));
    pin->SetValue(number, true);
    pin->SetLine(CurrentLine());
    if (!EnterModuleSymbol(pin.get(), false, name)) return;
    TraceEvent(EventConstantDecl, pin.release(), 0);
}

void ParserPBasic::PBasicDeclareCon(char* name, Expression* value) {
    OwnedStr ownedName(name);
    std::unique_ptr<Expression> ownedValue(value);
    if (!module || !name || !value) return;
    Symbol* constant = nullptr;
    try {
        // Ownership of the value passes with this call, so nothing here frees it afterwards, even
        // when the declaration fails.
        constant = module->DeclareConstant(name, DtypeUInt, ownedValue.release(), false);
    } catch (SymException code) {
        ReportSymbolException(name, nullptr, code, module->FindSymbol(name, nullptr, 0, 4));
    }
    if (!constant) return;
    constant->SetLine(CurrentLine());
    TraceEvent(EventConstantDecl, constant, 0);
}

// ---- Statements ----

void ParserPBasic::PBasicAssign(Expression* target, Expression* value) {
    std::unique_ptr<Expression> ownedTarget(target), ownedValue(value);
    auto* term = dynamic_cast<ExprTerm*>(target);
    // A target that is not a term, or a missing value, ends the assignment here, and the
    // unique_ptrs delete both sides.
    if (!procedure || !term || !value) return;
    ownedTarget.release();
    auto* assign = new StmtAssign(CurrentBlock(), term, ownedValue.release());
    Append(assign, true);
    // The raw pointers remain usable after the release because the statement now holds both
    // expressions.
    term->SetStatement(assign);
    value->SetStatement(assign);
}

void ParserPBasic::PBasicBranch(Expression* index, ExprList* labels, bool gosub) {
    std::unique_ptr<Expression> ownedIndex(index);
    std::unique_ptr<ExprList> ownedLabels(labels);
    if (!procedure || !index) return;
    // Both forms take over the index and the label list; gosub selects the one whose jumps return.
    auto* branch =
        gosub ? new StmtOnGosub(CurrentBlock(), ownedIndex.release(), ownedLabels.release())
              : new StmtBranch(CurrentBlock(), false, ownedIndex.release(), ownedLabels.release());
    Append(branch, true);
    index->SetStatement(branch);
    if (labels) labels->SetStatement(branch, true);
}

void ParserPBasic::PBasicBeginIf(Expression* condition, bool isOneLine) {
    // This state describes the If that is being opened, so it is reset before BeginIf. An
    // identifier as the latest token of a one-line If may be a label, as in IF x THEN name, and is
    // noted for that reason.
    oneLine = isOneLine;
    insertedEols = 0;
    labelCandidate = isOneLine && previousToken == PbIdent;
    BeginIf(condition);
}

void ParserPBasic::PBasicGosub(char* label) {
    OwnedStr owned(label);
    if (!procedure || !label) return;
    // Labels are filed with a leading ":", so the name is built that way before it is looked up.
    auto* jump = new StmtGosub(CurrentBlock(), StrCat3(":", label, ""));
    Append(jump, true);
    // A label further down is not known yet; the jump waits in pendingGotos until it can be
    // resolved.
    if (!jump->ResolveLabel()) pendingGotos->Add(jump);
}

void ParserPBasic::PBasicReturn() {
    if (procedure) Append(new StmtReturn(CurrentBlock()), true);
}

void ParserPBasic::PBasicExit() {
    if (!procedure) return;
    // Rejected before any statement is made, so an Exit outside a loop leaves nothing in the tree.
    if (LoopDepth(StmtKindDo) <= 0 && LoopDepth(StmtKindFor) <= 0) {
        Error(MsgError, "'Exit' is only valid in a Do or For loop.");
        return;
    }
    Block* loop = nullptr;
    // Walks outwards to the nearest For or Do, passing through If and other blocks, and goes no
    // further than the procedure's body.
    for (Block* block = CurrentBlock(); block && !loop; block = block->Parent()) {
        if (block->Kind() == StmtKindFor || block->Kind() == StmtKindDo) loop = block;
        if (block == static_cast<Block*>(procedure->Body())) break;
    }
    auto* exit =
        new StmtExit(CurrentBlock(), loop && loop->Kind() == StmtKindFor ? ExitFor : ExitDo);
    Append(exit, true);
    // The statement keeps the loop it leaves, so that in nested loops the innermost one is meant.
    if (loop)
        exit->SetExited(loop);
    else
        Error(MsgError, "no matching statement found for Exit.");
}

void ParserPBasic::PBasicCommand(int32_t command, ExprList* args, int32_t comparison) {
    std::unique_ptr<ExprList> owned(args);
    if (!procedure) return;
    // The arguments are only stored here; StmtPBasicFunc::Check compares them with the command's
    // descriptor later. The comparison is used by LOOKDOWN.
    auto* statement = new StmtPBasicFunc(CurrentBlock(), command, owned.release(), comparison);
    Append(statement, true);
    if (args) args->SetStatement(statement, true);
}

char* ParserPBasic::PBasicDataName() {
    char name[32];
    // Gives "~dataStmt00", "~dataStmt01" and so on. Two digits are a minimum width, so the
    // hundred-and-first name is "~dataStmt100"; the buffer has room for any counter value.
    std::snprintf(name, sizeof name, "~dataStmt%02u", dataCounter++);
    return StrDupN(name);
}

void ParserPBasic::PBasicData(char* label, ExprList* items) {
    // Unlabelled DATA gets a made-up name, so that each statement can have its address constant.
    OwnedStr name(label ? label : PBasicDataName());
    std::unique_ptr<ExprList> owned(items);
    ModulePBasic* pbasic = PBasicModule();
    if (!procedure || !pbasic) return;
    // The items are laid out now, so that READ and WRITE find the label's address.
    const uint32_t start = pbasic->DataPointer();
    int32_t first = -1;
    if (items) {
        // The context is set before the items are laid out, because names in them must be
        // resolvable by then.
        items->SetContext(CurrentBlock(), procedure);
        pbasic->AddData(items, CurrentLine(), &first);
    }
    // The label stands for the address AddData reports for the first item. If it reports none, as
    // with an empty list, the pointer from before the call is used.
    const uint32_t address = first >= 0 ? static_cast<uint32_t>(first) : start;
    std::unique_ptr<Constant> made(new Constant(
        name.get(), DtypeUInt, Placed(ExprTerm::NewUnsignedInteger(module, address)), module));
    made->SetLine(CurrentLine());
    // A name the module refuses leaves a null constant; the DATA statement is still added with its
    // items.
    Constant* constant = EnterModuleSymbol(made.get(), false, name.get()) ? made.release() : nullptr;
    auto* data = new StmtData(CurrentBlock(), constant, owned.release());
    Append(data, true);
    if (items) items->SetStatement(data, true);
}

void ParserPBasic::WarnInputIgnored(int32_t command) {
    // Given only when the module has this warning enabled. The number before the bar identifies
    // the warning.
    if (module && (module->WarningWord() & WarnUselessCode))
        Error(MsgWarning, "%u|%s has no effect on this target", WarningNumber(WarnUselessCode),
              PBasicTokenName(command));
}

void ParserPBasic::PBasicDebugIn(ExprList* items) {
    std::unique_ptr<ExprList> owned(items);
    if (!procedure) return;
    // The warning does not drop the statement, which is still added to the tree with its items.
    WarnInputIgnored(PbDebugIn);
    auto* input = new StmtDebugInput(CurrentBlock(), owned.release());
    Append(input, true);
    if (items) items->SetStatement(input, true);
}

// ---- Expressions ----

Expression* ParserPBasic::PBasicTerm(char* name, ExprList* args) {
    OwnedStr owned(name);
    std::unique_ptr<ExprList> ownedArgs(args);
    // Without a name there is no term, and the arguments are deleted along with it.
    if (!name || !*name) return nullptr;
    return Placed(new ExprTermPBasic(CurrentBlock(), name, ownedArgs.release()));
}

Expression* ParserPBasic::PBasicVariable(char* name, ExprList* args) {
    // A null list means that the name was written without an index, which is not the same as one
    // given explicitly; the term is marked so that later passes can tell.
    const bool implicit = !args;
    Expression* term = PBasicTerm(name, args);
    if (implicit && term) static_cast<ExprTermPBasic*>(term)->MarkImplicitIndex();
    return term;
}

Expression* ParserPBasic::PBasicDataItem(int32_t op, Expression* value, Expression* count,
                                         int32_t size) {
    // Either part may be absent, but an item with neither is not made.
    if (!value && !count) return nullptr;
    return Placed(new DataExpr(CurrentBlock(), op, value, count, size));
}

Expression* ParserPBasic::PBasicFormat(int32_t format, Expression* operand, Expression* second,
                                       int32_t digits) {
    if (!operand) {
        // The second operand was handed over to this call, so it must be freed when no item is
        // made to hold it.
        delete second;
        return nullptr;
    }
    return Placed(
        new FmtExpr(CurrentBlock(), format, operand, second, static_cast<uint16_t>(digits)));
}

// WAIT keeps its whole list of literals: each one's item holds the rest of the list as
// its second operand, so that every pass reaches them all.
Expression* ParserPBasic::PBasicWait(ExprList* literals) {
    std::unique_ptr<ExprList> owned(literals);
    if (!literals) return nullptr;
    Expression* rest = nullptr;
    // Built from the last literal backwards, so that each new item can take the finished rest:
    // "A", "B", "C" becomes A holding B, which holds C. An empty list gives null.
    for (int32_t i = literals->Count() - 1; i >= 0; i--) {
        Expression* literal = literals->GetExpr(i);
        // The slot is emptied first, otherwise the list would delete a literal that the item now
        // holds.
        literals->Replace(nullptr, false, i);
        rest = PBasicFormat(FmtWait, literal, rest);
    }
    return rest;
}

// The operators and functions without an operator of the expression layer compute on
// words of their own.
Expression* ParserPBasic::PBasicBinary(int32_t token, Expression* left, Expression* right) {
    const int32_t op = PBasicOperatorOf(token);
    // Operator 0 marks a token that the expression layer does not know, such as DIG or REV. The
    // rest, and any pair with a missing operand, goes to NewBinary.
    if (op == 0 && left && right)
        return Placed(new ExprPBasicOp(CurrentBlock(), token, left, right));
    return NewBinary(op, left, right);
}

Expression* ParserPBasic::PBasicUnary(int32_t token, Expression* operand) {
    const int32_t op = PBasicOperatorOf(token);
    // The null second operand is what ExprPBasicOp expects of its functions, such as ABS and NCD.
    if (op == 0 && operand)
        return Placed(new ExprPBasicOp(CurrentBlock(), token, operand, nullptr));
    return NewUnary(op, operand);
}

// Numbers and one-character strings are integral constants, other strings String ones.
Expression* ParserPBasic::MakeConstant(int32_t kind, const TokenValue& literal) {
    if (kind != DtypeStr) {
        TokenValue number = literal;
        return ParserBase::MakeConstant(TokInteger, number);
    }
    // An empty string is reported, but a constant 0 takes its place so that the expression around
    // it can still be built.
    if (!literal.text || !*literal.text) {
        Error(MsgError, "strings must contain one or more characters");
        return Placed(ExprTerm::NewUnsignedInteger(CurrentBlock(), 0));
    }
    return ParserBase::MakeConstant(TokStringLit, literal);
}
