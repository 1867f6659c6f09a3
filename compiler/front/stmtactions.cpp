// The statements of procedure bodies: assignments, calls, labels and jumps, the block
// statements (If, For, Do, While, Select Case, With, Atomic), Exit, Debug.Print and the
// inline code blocks. Nothing is built outside a procedure; what an operation cannot use
// it deletes.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "compiler/core/compiler.h"
#include "common/util/dtype.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "common/util/paths.h"
#include "common/util/strings.h"
#include "compiler/front/parser.h"
#include "compiler/front/sourcereader.h"
#include "compiler/routines/label.h"
#include "compiler/routines/procedure.h"
#include "compiler/tree/assign.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"

namespace {

// The most nested loops of one kind a BasicX procedure may hold.
constexpr int32_t BasicXLoopNesting = 10;

}  // namespace

// ---- Terms and assignments ----

// NOT-BUILT: a name beginning with '.' refers to the active With once the With statement
// exists; until then it is an ordinary name.
Expression* Parser::MakeTerm(char* name, int32_t flags, ExprList* args, Expression* qualifier) {
    return ParserBase::MakeTerm(name, flags, args, qualifier);
}

// The target and the value get the statement; without one both are deleted.
void Parser::AddAssignTo(Expression* target, Expression* value) {
    std::unique_ptr<Expression> ownedTarget(target);
    std::unique_ptr<Expression> ownedValue(value);
    if (!procedure || !target || !value || target->Kind() != ExprKindTerm) return;
    auto* statement = new StmtAssign(CurrentBlock(), static_cast<ExprTerm*>(ownedTarget.release()),
                                     ownedValue.release());
    target->SetStatement(statement);
    value->SetStatement(statement);
    procedure->AddStatement(statement, CurrentLine());
    TraceEvent(EventStatement, statement, 0);
}

void Parser::AddAssignment(char* name, ExprList* args, int32_t flags, Expression* value,
                           Expression* qualifier) {
    if (!procedure) {
        std::free(name);
        delete args;
        delete value;
        delete qualifier;
        return;
    }
    AddAssignTo(MakeTerm(name, flags, args, qualifier), value);
}

void Parser::AddAddressAssignment(Expression* target, Expression* value) {
    AddAssignTo(target, value);
}

void Parser::AddElementAssignment(const char* name, int32_t index, Expression* value,
                                  bool indexed) {
    if (!procedure) {
        delete value;
        return;
    }
    AddAssignTo(MakeIndexedTerm(name, indexed, index), value);
}

// NOT-BUILT: the Set statement of a function waits for the statement classes.
void Parser::FunctionSetNew(char* name, int32_t) {
    OwnedStr owned(name);
    if (!procedure || !name) return;
    if (CompareNoCase(name, procedure->Name()) != 0)
        Error(MsgError, "the Set statement identifier \"%s\" does not match the function name",
              name);
}

// ---- Calls ----

// NOT-BUILT: call statements wait for the statement classes.
void Parser::AddCallStatement(Expression* call, int32_t) { delete call; }

void ParserBase::AddCall(char* name, ExprList* args, int32_t) {
    std::free(name);
    delete args;
}

// NOT-BUILT: the task-start statement waits for the statement classes; the BasicX rules
// of its form are checked.
void Parser::AddCallTask(char* task, ExprList* args, Expression* stack, Expression* size,
                         bool quoted, bool parenthesized) {
    OwnedStr ownedTask(task);
    std::unique_ptr<ExprList> ownedArgs(args);
    std::unique_ptr<Expression> ownedStack(stack);
    std::unique_ptr<Expression> ownedSize(size);
    if (!procedure || !task || !*task || !stack) return;
    if (GetLanguage() != LangBasicX) return;
    if (!quoted) Error(MsgError, "in BasicX mode the task name must be enclosed in quotes");
    if (args)
        Error(MsgError, "in BasicX mode parameters cannot be passed to the task");
    else if (parenthesized)
        Error(MsgError, "in BasicX mode the task name cannot be followed by parentheses");
}

// ---- Labels and jumps ----

void ParserBase::AddLabel(char* name) {
    OwnedStr owned(name);
    if (!procedure || !name) return;
    if (Symbol* present = procedure->FindLabel(name)) {
        Error(MsgError, "duplicate of label defined on line %u", present->Line());
        return;
    }
    Symbol* label = nullptr;
    try {
        label = procedure->DeclareLabel(name);
    } catch (SymException) {
        label = nullptr;
    }
    if (!label) return;
    label->SetLine(CurrentLine());
    // NOT-BUILT: the label statement waits for the statement classes.
}

// NOT-BUILT: Goto statements wait for the statement classes.
void ParserBase::AddGoto(char* name, bool) { std::free(name); }

void ParserBase::ResolvePendingGotos() {
    if (pendingGotos) pendingGotos->Clear();
}

// ---- Block statements ----
// NOT-BUILT: the block statements wait for the statement classes; the loop counters
// and the BasicX nesting limits are kept.

void ParserBase::BeginIf(Expression* condition) { delete condition; }
void ParserBase::AddElseIf(Expression* condition) { delete condition; }
void ParserBase::AddElse() {}
void ParserBase::EndIf() {}

void ParserBase::BeginFor(char* name, Expression* start, Expression* end, Expression* step,
                          int32_t) {
    OwnedStr ownedName(name);
    std::unique_ptr<Expression> ownedStart(start);
    std::unique_ptr<Expression> ownedEnd(end);
    std::unique_ptr<Expression> ownedStep(step);
    forDepth++;
    if (!procedure || !name || !start || !end) return;
    if (GetLanguage() == LangBasicX && forDepth > BasicXLoopNesting)
        Error(MsgError, "maximum For loop nesting exceeded");
}

void ParserBase::AddNext(char* name) {
    std::free(name);
    if (forDepth > 0) forDepth--;
}

void ParserBase::EndFor() {}

void ParserBase::BeginDo() {
    doDepth++;
    if (procedure && GetLanguage() == LangBasicX && doDepth > BasicXLoopNesting)
        Error(MsgError, "maximum Do loop nesting exceeded");
}

void ParserBase::AddLoop(int32_t, int32_t, Expression* condition, bool) { delete condition; }

void ParserBase::EndDo() {
    if (doDepth > 0) doDepth--;
}

void ParserBase::BeginSelect(Expression* selection) { delete selection; }
void ParserBase::AddCase(ExprList* values) { delete values; }
void ParserBase::AddCaseElse() {}
void ParserBase::EndSelect() {}

bool ParserBase::UnwindTo(int32_t kind) { return procedure && kind == 21; }

// NOT-BUILT: the end statement of a procedure waits for the statement classes.
void ParserBase::AddProcedureEnd(Procedure*) {}

void ParserBase::ReportEndMismatch() {
    if (procedure)
        Error(MsgError, "expected 'End %s'",
              procedure->DataType() == DtypeSub ? "Sub" : "Function");
    Error(MsgError, "unexpected 'End' statement");
}

void Parser::BeginWhile(Expression* condition) { delete condition; }
void Parser::EndWhile() {}
void Parser::BeginAtomic() {}
void Parser::EndAtomic() {}
void Parser::BeginWith(Expression* term) { delete term; }
void Parser::EndWith() {}

void Parser::AddExit(int32_t token) {
    if (!procedure) return;
    const bool isSub = procedure->DataType() == DtypeSub;
    switch (token) {
    case TokSub:
        if (!isSub) Error(MsgError, "'Exit Sub' is only valid in a subroutine");
        break;
    case TokFunction:
        if (isSub) Error(MsgError, "'Exit Function' is only valid in a function");
        break;
    case TokDo:
        if (doDepth <= 0) Error(MsgError, "'Exit Do' is only valid in a Do loop");
        break;
    case TokFor:
        if (forDepth <= 0) Error(MsgError, "'Exit For' is only valid in a For loop");
        break;
    default: ThrowInternal("illegal Exit statement");
    }
}

// ---- Debug.Print and Console.Write ----

// NOT-BUILT: the print statement waits for the statement classes.
void ParserBase::AddDebugPrint(ExprList* args, int32_t) { delete args; }
void ParserBase::AddConsoleWrite(ExprList* args, bool) { delete args; }

// ---- Inline code blocks ----

// The block's lines are skipped in raw reading up to the line that begins with its end
// word, which is left for the grammar; the block keeps its byte range in the file.
void Parser::ReadCodeBlock(int32_t kind) {
    codeBlockStart = codeBlockLength = 0;
    if (!reader) return;
    const char* endWord = kind == CodeBlockAsm ? "#endasm" : "#endc";
    reader->SetRawMode(true);
    reader->SkipRestOfLine(true);
    bool first = true;
    uint32_t end = 0;
    for (;;) {
        const int c = reader->CurrentChar();
        if (first) codeBlockStart = reader->CursorOffset();
        first = false;
        if (c < 0) {
            end = reader->Tell();
            break;
        }
        const int32_t at = reader->NonBlankPos(0);
        if (at >= 0 && reader->MatchesAt(endWord, at - reader->GetCursor(), true)) {
            end = reader->CursorOffset();
            break;
        }
        reader->DiscardLine(false);
    }
    codeBlockLength = end > codeBlockStart ? end - codeBlockStart : 0;
    reader->SetRawMode(false);
}

void Parser::AddCodeBlock(int32_t kind) {
    if (!reader || !module) return;
    OwnedStr path(MakeAbsolutePath(reader->PathName()));
    if (procedure) return;  // NOT-BUILT: code statements wait for the statement classes.
    module->AddInlineCode(kind, path.get(), codeBlockStart, codeBlockLength);
}
