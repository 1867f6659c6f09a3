// The statements of procedure bodies: assignments, calls, labels and jumps, the block
// statements (If, For, Do, While, Select Case, With, Atomic) with the checks that match
// each closing statement to its opening one, Exit, Debug.Print and the inline code
// blocks. Nothing is built outside a procedure; what an operation cannot use it deletes.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "compiler/core/compiler.h"
#include "common/util/dtype.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "common/util/paths.h"
#include "common/util/strings.h"
#include "compiler/front/keywords.h"
#include "compiler/front/parser.h"
#include "compiler/front/sourcereader.h"
#include "compiler/model/variable.h"
#include "compiler/routines/label.h"
#include "compiler/routines/procblock.h"
#include "compiler/routines/procedure.h"
#include "compiler/tree/assign.h"
#include "compiler/tree/blkstmt.h"
#include "compiler/tree/callstmt.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/jumps.h"
#include "compiler/tree/miscstmt.h"
#include "compiler/tree/term.h"

namespace {

// The most nested loops of one kind a BasicX procedure may hold.
constexpr int32_t BasicXLoopNesting = 10;
// Listing event of a procedure's end statement.
constexpr int32_t EventProcedureEnd = 13;
// UnwindTo's kind for the procedure body.
constexpr int32_t KindProcedureBody = 21;

// An open block left without its closing statement: the message and how it is closed.
struct Unclosed {
    // Compared with Block::Kind() in UnwindTo; a kind with no row in the table is left there
    // without a message.
    int32_t kind;
    // A format string with one %lu, filled with the line on which the open block began.
    const char* message;
    int32_t endKind;  // -1: left without an end statement
};

const Unclosed UnclosedBlocks[] = {
    {StmtKindIf, "'If' at line %lu has no corresponding 'End If'", EndKind::EndIf},
    {StmtKindFor, "'For' at line %lu has no corresponding 'Next'", -1},
    {StmtKindDo, "'Do' at line %lu has no corresponding 'Loop'", -1},
    {StmtKindWhile, "'While' at line %lu has no corresponding 'Wend'", -1},
    {StmtKindSelect, "'Select' at line %lu has no corresponding 'End Select'", EndKind::EndSelect},
    {StmtKindAtomic, "'Atomic' at line %lu has no corresponding 'End Atomic'", EndKind::EndObjects},
};

// The statement's own line (a block's Line answers its last statement's).
unsigned long LineOf(const Statement* statement) {
    // The qualified call bypasses any override in Block, so a message about an open If names the
    // line of the If itself and not that of the last statement inside it.
    return static_cast<unsigned long>(statement->Statement::Line());
}

}  // namespace

// ---- Appending ----

void ParserBase::Append(Statement* statement, bool traced) {
    procedure->AddStatement(statement, CurrentLine());
    // Callers pass false when the event has to wait, as for an If arm that is traced only after it
    // has been entered, or when no event is wanted, as for labels and With.
    if (traced) TraceEvent(EventStatement, statement, 0);
}

// The statement becomes the current block of the procedure.
void ParserBase::AppendAndEnter(Block* statement) {
    // The statement is appended while the enclosing block is still current, so it becomes a child
    // of that block; entering it first would place it inside itself.
    Append(statement, true);
    EnterNested(statement);
}

// The flow analysis of a block costs more the deeper it lies, so nesting has a limit. It
// counts the blocks as the program shows them: an If with its arms, a Select with its
// Cases, each is one.
void ParserBase::EnterNested(Block* statement) {
    procedure->EnterBlock(statement);
    int32_t depth = 0;
    const Block* body = procedure->Body();
    // The count starts with the block just entered and leaves out the procedure body. An If inside
    // a For gives the chain arm, If, For: the arm is passed over and the depth is 2. The walk
    // stops as soon as the depth exceeds MaxNesting.
    for (Block* b = procedure->CurrentBlock(); b && b != body && depth <= MaxNesting;
         b = b->Parent())
        if (b->Kind() != StmtKindConditional && b->Kind() != StmtKindCase) depth++;
    // Once abandoned is set, deeper blocks return here, so the limit is reported a single time.
    if (depth <= MaxNesting || abandoned) return;
    Error(MsgError, "statements are nested more than %d blocks deep", MaxNesting);
    abandoned = true;
}

// ---- Block bookkeeping ----

void ParserBase::CloseBlock(int32_t endKind) {
    // Closes whichever block is current without checking its kind; callers that need a particular
    // block unwind to it first.
    Block* block = procedure ? procedure->CurrentBlock() : nullptr;
    if (!block) return;
    Statement* end = block->AddEndStatement(endKind, CurrentLine());
    // A hidden end is neither traced nor followed by leaving the block: NextArm and EndIf call
    // LeaveBlock themselves after it.
    if (endKind == EndKind::EndHidden) return;
    TraceEvent(EventStatement, end, 0);
    procedure->LeaveBlock();
}

// Searches outward from the current block to the procedure body. An arm counts as open only if it
// belongs to the innermost If or Select: in a Select that has no Case yet, nested in the Case of
// another, the inner Select is met first and the answer for a Case is false, so the outer arm is
// not closed by mistake.
bool ParserBase::IsOpen(int32_t kind) const {
    for (Block* block = procedure ? procedure->CurrentBlock() : nullptr; block;
         block = block->Parent()) {
        const int32_t found = block->Kind();
        if (found == kind) return true;
        if ((kind == StmtKindConditional && found == StmtKindIf) ||
            (kind == StmtKindCase && found == StmtKindSelect))
            return false;
        // The body's own kind has been compared by now; nothing outside the body is considered.
        if (block == procedure->Body()) return false;
    }
    return false;
}

// Leaves blocks from the inside out until one of the wanted kind is current, and keeps that one
// open for the caller to close. For a Loop that meets an unclosed If inside its Do, the chain is
// arm, If, Do: the arm is left silently, the If is reported and given its End If, and the Do ends
// the search with true.
bool ParserBase::UnwindTo(int32_t kind) {
    if (!procedure) return false;
    while (Block* block = procedure->CurrentBlock()) {
        // A With is a mark on a block and not a block of its own, so it is checked at every level,
        // the wanted block included. Clearing the mark keeps the same With from being reported
        // again.
        if (Statement* with = block->HasActiveWith()) {
            Error(MsgError, "expected 'End With' for 'With' statement at line %lu", LineOf(with));
            block->SetActiveWith(nullptr);
        }
        // The body is never left here; reaching it is a success only for a caller that asked for
        // the procedure body.
        if (block == procedure->Body()) return kind == KindProcedureBody;
        const int32_t found = block->Kind();
        if (found == kind) return true;
        const Unclosed* unclosed = nullptr;
        for (const Unclosed& row : UnclosedBlocks)
            if (row.kind == found) unclosed = &row;
        // Arms of If and Select have no row, since the message for the statement that holds them
        // covers them.
        if (!unclosed) {
            procedure->LeaveBlock();
            continue;
        }
        Error(MsgError, unclosed->message, LineOf(block));
        // CloseBlock adds the missing end statement and also leaves the block, so either branch
        // moves exactly one level outward and the loop makes progress.
        if (unclosed->endKind >= 0)
            CloseBlock(unclosed->endKind);
        else
            procedure->LeaveBlock();
    }
    return false;
}

// An End that closes nothing names what the innermost open construct wants.
void ParserBase::ReportEndMismatch() {
    if (procedure) {
        bool named = false;
        for (Block* block = procedure->CurrentBlock(); block && !named; block = block->Parent()) {
            // A missing End With does not count as the named construct, so the walk goes on and a
            // second message can follow.
            if (block->HasActiveWith()) Error(MsgError, "expected 'End With'");
            if (block == procedure->Body() && block == procedure->CurrentBlock()) break;
            // For, Do and the arms fall to the default case and the walk continues outward: an End
            // inside a Do that lies in an If asks for 'End If'.
            switch (block->Kind()) {
            case StmtKindIf:
                Error(MsgError, "expected 'End If'");
                named = true;
                break;
            case StmtKindWhile:
                Error(MsgError, "expected 'Wend'");
                named = true;
                break;
            case StmtKindSelect:
                Error(MsgError, "expected 'End Select'");
                named = true;
                break;
            default: break;
            }
            if (block == procedure->Body()) break;
        }
        // An open block the End meant to close is the one message.
        if (named) return;
        // Reached when no If, While or Select encloses the End, which leaves the procedure's own
        // end as the one expected.
        Error(MsgError, "expected 'End %s'", procedure->DataType() == DtypeSub ? "Sub" : "Function");
    }
    Error(MsgError, "unexpected 'End' statement");
}

void ParserBase::AddProcedureEnd(Procedure* ended) {
    ended->AddEndStatement(CurrentLine());
    TraceEvent(EventProcedureEnd, ended, 0);
}

// ---- If ----

Block* ParserBase::OpenArm(Expression* condition) {
    // An If is built as a StmtIf block holding one StmtConditional block per arm, and a null
    // condition makes the Else arm. The StmtIf has to be current on entry, and the new arm is
    // current on return. The arm is appended untraced because both callers trace it afterwards.
    auto* arm = new StmtConditional(CurrentBlock(), condition);
    Append(arm, false);
    EnterNested(arm);
    if (condition) condition->SetStatement(arm);
    return arm;
}

// An opening statement with a typing error may have been taken for a call. AddCall keeps a hint
// for such names, and the first unmatched closing statement shows them all as notices at their own
// lines, then empties the list so that none is shown twice.
void ParserBase::UnmatchedEnd(const char* message) {
    Error(MsgError, "%s", message);
    for (const MisspeltStatement& statement : misspeltStatements)
        ErrorAt(statement.line, MsgNotice, "%s", statement.hint.c_str());
    misspeltStatements.clear();
}

void ParserBase::BeginIf(Expression* condition) {
    if (!procedure) {
        delete condition;
        return;
    }
    // Two blocks are entered for one If: the StmtIf and, through OpenArm, its first arm. EndIf has
    // to leave both.
    AppendAndEnter(new StmtIf(CurrentBlock()));
    TraceEvent(EventStatement, OpenArm(condition), 0);
}

// Else and ElseIf close the arm before them and open the next.
bool ParserBase::NextArm(Expression* condition, const char* refusal) {
    // Takes the condition at once, so each refusal below deletes it; only OpenArm receives it by
    // release.
    std::unique_ptr<Expression> owned(condition);
    if (!procedure) return false;
    if (!IsOpen(StmtKindConditional)) {
        UnmatchedEnd(refusal);
        return false;
    }
    // The order matters: unwinding closes what was left open inside the arm, the hidden end
    // finishes the arm, and leaving it makes the If current again, so that the next arm becomes
    // its sibling and not its child.
    UnwindTo(StmtKindConditional);
    CloseBlock(EndKind::EndHidden);
    procedure->LeaveBlock();
    Block* arm = OpenArm(owned.release());
    arm->SetLine(CurrentLine());
    TraceEvent(EventStatement, arm, 0);
    return true;
}

void ParserBase::AddElseIf(Expression* condition) {
    NextArm(condition, "'ElseIf' with no corresponding 'If'");
}

void ParserBase::AddElse() { NextArm(nullptr, "'Else' with no corresponding 'If'"); }

void ParserBase::EndIf() {
    if (!procedure) return;
    if (!IsOpen(StmtKindConditional)) {
        UnmatchedEnd("'End If' with no corresponding 'If'");
        return;
    }
    // The first CloseBlock ends the arm only; after LeaveBlock the If is current, and the second
    // CloseBlock ends and leaves that.
    UnwindTo(StmtKindConditional);
    CloseBlock(EndKind::EndHidden);
    procedure->LeaveBlock();
    CloseBlock(EndKind::EndIf);
}

// ---- For ----

void ParserBase::BeginFor(char* name, Expression* start, Expression* end, Expression* step,
                          int32_t flags) {
    // All arguments are owned from here on, so the early return frees them whichever of them is
    // missing.
    OwnedStr ownedName(name);
    std::unique_ptr<Expression> ownedStart(start), ownedEnd(end), ownedStep(step);
    // Counted before the test for a procedure, as AddNext also counts down without one; the two
    // stay in balance for loops that are not built.
    forDepth++;
    if (!procedure || !name || !start || !end) return;
    if (GetOptions() & OptStrict) {
        Symbol* found = procedure->FindSymbol(name);
        if (found && found->Kind() == SymVariable && found->Visibility() == VisLocal)
            static_cast<Variable*>(found)->SetLoopIndex(true);
    }
    auto* control = static_cast<ExprTerm*>(
        Placed(ExprTerm::NewName(CurrentBlock(), name, nullptr, false, true)));
    auto* loop = new StmtFor(CurrentBlock(), control, ownedStart.release(), ownedEnd.release(),
                             ownedStep.release(), flags != 0);
    Append(loop, true);
    // The owners have released these expressions to the loop; the plain pointers remain valid and
    // serve only to link each part to its statement. The step may be null.
    for (Expression* part : {start, end, step})
        if (part) part->SetStatement(loop);
    // The For has to be current before the test is added, since the test is the first statement
    // inside the loop and not one that follows it.
    EnterNested(loop);
    procedure->AddStatement(new StmtForTest(loop), CurrentLine());
    // The count already includes this loop, so ten nested loops pass and the eleventh is reported;
    // it is built all the same.
    if (GetLanguage() == LangBasicX && forDepth > BasicXLoopNesting)
        Error(MsgError, "maximum For loop nesting exceeded");
}

void ParserBase::AddNext(char* name) {
    OwnedStr owned(name);
    if (forDepth > 0) forDepth--;
    if (procedure) Append(new StmtNext(CurrentBlock(), name), true);
}

// Closes the current block with no unwinding or check of its kind, so the For has to be current
// when this is called.
void ParserBase::EndFor() {
    if (procedure) CloseBlock(EndKind::EndFor);
}

// ---- Do, Loop ----

void ParserBase::BeginDo() {
    doDepth++;
    if (!procedure) return;
    AppendAndEnter(new StmtDo(CurrentBlock()));
    if (GetLanguage() == LangBasicX && doDepth > BasicXLoopNesting)
        Error(MsgError, "maximum Do loop nesting exceeded");
}

// A test at the top leaves the loop, one at the bottom repeats it: the sense of a
// bottom test is the opposite of its word.
void ParserBase::AddLoop(int32_t position, int32_t sense, Expression* condition, bool wend) {
    std::unique_ptr<Expression> owned(condition);
    if (!procedure) return;
    if (!IsOpen(wend ? StmtKindWhile : StmtKindDo)) {
        UnmatchedEnd(wend ? "'Wend' with no corresponding 'While'"
                          : "'Loop' with no corresponding 'Do'");
        return;
    }
    // Subtracting from 3 exchanges the senses 1 and 2, which relies on the two tests having these
    // values: at the bottom 1 becomes 2 and 2 becomes 1. A top test keeps its sense, and
    // LoopNoTest is passed through untouched.
    const int32_t jump = position == LoopTestTop || sense == LoopNoTest ? sense : 3 - sense;
    auto* test = new StmtLoop(CurrentBlock(), position == LoopTestTop ? LoopBottom : LoopTop, jump,
                              owned.release());
    Append(test, true);
    if (condition) condition->SetStatement(test);
}

void ParserBase::EndDo() {
    if (!procedure) return;
    if (!IsOpen(StmtKindDo)) {
        UnmatchedEnd("'Loop' with no corresponding 'Do'");
        return;
    }
    if (doDepth > 0) doDepth--;
    UnwindTo(StmtKindDo);
    CloseBlock(EndKind::EndDo);
}

// ---- Select Case ----

void ParserBase::BeginSelect(Expression* selection) {
    if (!procedure || !selection) {
        delete selection;
        return;
    }
    auto* select = new StmtSelect(CurrentBlock(), selection);
    AppendAndEnter(select);
    selection->SetStatement(select);
}

void ParserBase::AddEndCase() {
    CurrentBlock()->AddStatement(new StmtEndCase(CurrentBlock()), CurrentLine());
}

// The Case arm open before a Case or End Select ends.
void ParserBase::EndCaseArm() {
    // The first Case of a Select, or an End Select with no Case before it, finds no open arm and
    // has nothing to end.
    if (!IsOpen(StmtKindCase)) return;
    AddEndCase();
    UnwindTo(StmtKindCase);
    procedure->LeaveBlock();
}

void ParserBase::AddCaseArm(ExprList* values, const char* refusal) {
    std::unique_ptr<ExprList> owned(values);
    if (!procedure) return;
    if (!IsOpen(StmtKindSelect)) {
        UnmatchedEnd(refusal);
        return;
    }
    EndCaseArm();
    // With the previous arm left, the Select is current again and the new arm becomes its child.
    // Null values make the Case Else arm.
    auto* arm = new StmtCase(CurrentBlock(), owned.release());
    AppendAndEnter(arm);
    if (values) values->SetStatement(arm, true);
}

void ParserBase::AddCase(ExprList* values) {
    AddCaseArm(values, "'Case' with no corresponding 'Select'");
}

void ParserBase::AddCaseElse() {
    AddCaseArm(nullptr, "'Case Else' with no corresponding 'Select'");
}

void ParserBase::EndSelect() {
    if (!procedure) return;
    if (!IsOpen(StmtKindSelect)) {
        UnmatchedEnd("'End Select' with no corresponding 'Select'");
        return;
    }
    EndCaseArm();
    CloseBlock(EndKind::EndSelect);
}

// ---- Labels, jumps and calls ----

// Labels are declared under their text with the leading ':'.
void ParserBase::AddLabel(char* name) {
    OwnedStr owned(name);
    if (!procedure || !name) return;
    // The first definition stands; the duplicate is reported with that line and adds no statement.
    if (Symbol* present = procedure->FindLabel(name)) {
        Error(MsgError, "duplicate of label defined on line %u", present->Line());
        return;
    }
    Label* label = nullptr;
    // A declaration that throws is treated like one that yields no label: nothing is appended, and
    // parsing goes on.
    try {
        label = static_cast<Label*>(procedure->DeclareLabel(name));
    } catch (SymException) {
        label = nullptr;
    }
    if (!label) return;
    auto* statement = new StmtLabel(CurrentBlock(), label);
    Append(statement, false);
    label->SetStatement(statement);
    label->SetLine(CurrentLine());
}

void ParserBase::AddGoto(char* name, bool prefix) {
    OwnedStr owned(name);
    if (!procedure || !name) return;
    // With prefix set, the name done becomes :done, the form under which AddLabel declares labels;
    // otherwise the name is used as given.
    OwnedStr target(prefix ? StrCat3(":", name, "") : StrDupN(name));
    auto* jump = new StmtGoto(CurrentBlock(), target.release(), false);
    Append(jump, true);
    // A jump to a label further down cannot be resolved yet, so it waits in the list for
    // ResolvePendingGotos.
    if (!jump->ResolveLabel()) pendingGotos->Add(jump);
}

// Gives each waiting jump its second attempt, so it has to run once the labels are declared and
// while the statements still exist. The result is not examined here, and the list is emptied
// either way.
void ParserBase::ResolvePendingGotos() {
    for (int32_t i = 0; i < pendingGotos->Count(); i++)
        static_cast<StmtGoto*>(pendingGotos->GetAt(i))->ResolveLabel();
    pendingGotos->Clear();
}

void ParserBase::AddCall(char* name, ExprList* args, int32_t flags) {
    if (!procedure || !name || !*name) {
        std::free(name);
        delete args;
        return;
    }
    // Nothing is reported now, because the call may be genuine; the hint is shown only if a later
    // closing statement has no match.
    std::string hint = MisspeltStatementHint(name);
    if (!hint.empty()) misspeltStatements.push_back({CurrentLine(), std::move(hint)});
    auto* call = new StmtCall(CurrentBlock(), name, args, false);
    call->SetSubroutineWording(flags != 0);
    Append(call, true);
    if (args) args->SetStatement(call, true);
}

void ParserBase::AddDebugPrint(ExprList* args, int32_t flags) {
    if (!procedure) {
        delete args;
        return;
    }
    // Zero flags give true in the position where AddConsoleWrite passes its newline argument. The
    // list may be null here, whereas AddConsoleWrite refuses to build without one.
    auto* print = new StmtDebugPrint(CurrentBlock(), args, flags == 0, "Debug.Print");
    if (GetLanguage() == LangVandrel) print->SetConvert(true);
    Append(print, true);
    if (args) args->SetStatement(print, true);
}

void ParserBase::AddConsoleWrite(ExprList* args, bool newline) {
    if (!procedure || !args) {
        delete args;
        return;
    }
    auto* write = new StmtDebugPrint(CurrentBlock(), args, newline,
                                     newline ? "Console.WriteLine" : "Console.Write");
    Append(write, true);
    args->SetStatement(write, true);
}

// ---- Terms and assignments ----

// A name beginning with '.' inside a With stands for the With's expression followed by
// the name.
Expression* Parser::MakeTerm(char* name, int32_t flags, ExprList* args, Expression* qualifier) {
    Block* block = CurrentBlock();
    auto* with = block ? static_cast<StmtWith*>(block->HasActiveWith()) : nullptr;
    if (!name || name[0] != '.' || !with || !with->GetExpression())
        return ParserBase::MakeTerm(name, flags, args, qualifier);
    // Inside a With on a, the name .b yields a.b. The expression is cloned because the With keeps
    // its own for the names that follow.
    Expression* copy = with->GetExpression()->Clone(false);
    return AppendQualifier(copy, NewQualifiedName(name, flags, args, qualifier));
}

// The target and the value get the statement; without one both are deleted.
StmtAssign* Parser::AddAssignTo(Expression* target, Expression* value) {
    // Both expressions are owned before any test, so a null result means that they have been
    // deleted and the caller must not touch them again.
    std::unique_ptr<Expression> ownedTarget(target);
    std::unique_ptr<Expression> ownedValue(value);
    if (!procedure || !target || !value || target->Kind() != ExprKindTerm) return nullptr;
    auto* statement = new StmtAssign(CurrentBlock(), static_cast<ExprTerm*>(ownedTarget.release()),
                                     ownedValue.release());
    target->SetStatement(statement);
    value->SetStatement(statement);
    Append(statement, true);
    return statement;
}

void Parser::AddAssignment(char* name, ExprList* args, int32_t flags, Expression* value,
                           Expression* qualifier) {
    // Without a procedure no term is made to take over the name, arguments and qualifier, so they
    // are freed here along with the value.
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
    // A null result means that no assignment was built, so there is nothing to mark; the value has
    // then been deleted by AddAssignTo.
    if (StmtAssign* statement = AddAssignTo(MakeIndexedTerm(name, indexed, index), value))
        statement->MarkInitialization();
}

void Parser::FunctionSetNew(char* name, int32_t typeToken) {
    OwnedStr owned(name);
    if (!procedure || !name) return;
    // Only the function's own name is accepted, compared without regard to case.
    if (CompareNoCase(name, procedure->Name()) != 0) {
        Error(MsgError, "the Set statement identifier \"%s\" does not match the function name",
              name);
        return;
    }
    Append(new StmtSetType(CurrentBlock(), TypeOfToken(typeToken)), true);
}

// ---- Calls ----

void Parser::AddCallStatement(Expression* call, int32_t flags) {
    if (!procedure || !call) {
        delete call;
        return;
    }
    auto* statement = new StmtCall(CurrentBlock(), call);
    statement->SetSubroutineWording(flags != 0);
    Append(statement, true);
    call->SetStatement(statement);
    call->SetLine(CurrentLine());
    call->SetClass(currentClass);
}

void Parser::AddCallTask(char* task, ExprList* args, Expression* stack, Expression* size,
                         bool quoted, bool parenthesized) {
    OwnedStr ownedTask(task);
    std::unique_ptr<ExprList> ownedArgs(args);
    std::unique_ptr<Expression> ownedStack(stack);
    std::unique_ptr<Expression> ownedSize(size);
    // The stack is required and has to be a plain term, since it is cast to ExprTerm below;
    // arguments and size may be null. On refusal the owners free everything.
    if (!procedure || !task || !*task || !stack || stack->Kind() != ExprKindTerm) return;
    auto* start = new StmtCallTask(CurrentBlock(), ownedTask.release(), ownedArgs.release(),
                                   static_cast<ExprTerm*>(ownedStack.release()), false);
    if (args) args->SetStatement(start, true);
    if (size) {
        size->SetStatement(start);
        start->SetStackSize(ownedSize.release());
    }
    Append(start, true);
    // The BasicX restrictions are checked after the statement has been appended, so a violation is
    // reported but the call stays in the tree.
    if (GetLanguage() != LangBasicX) return;
    if (!quoted) Error(MsgError, "in BasicX mode the task name must be enclosed in quotes");
    // Arguments imply parentheses, so only one of these two messages is given; the one about
    // quotes is independent of them.
    if (args)
        Error(MsgError, "in BasicX mode parameters cannot be passed to the task");
    else if (parenthesized)
        Error(MsgError, "in BasicX mode the task name cannot be followed by parentheses");
}

// ---- With, While, Atomic ----

void Parser::BeginWith(Expression* term) {
    // A With opens no nested block: the statement goes into the current block, which then records
    // it as active. A second With is refused while the block still answers with an active one.
    std::unique_ptr<Expression> owned(term);
    Block* block = CurrentBlock();
    if (!term || !procedure || !block) return;
    if (Statement* active = block->HasActiveWith()) {
        Error(MsgError, "a 'With' statement is already active (see line %lu)", LineOf(active));
        return;
    }
    auto* named = term->Kind() == ExprKindTerm ? static_cast<ExprTerm*>(term) : nullptr;
    // Only a single name without links or arguments gives a keyword prefix; for a longer
    // expression the prefix is null.
    const char* plain =
        named && named->LinkCount() == 1 && named->TermClass() == TermName && !named->Arguments()
            ? named->Text()
            : nullptr;
    if (GetLanguage() == LangBasicX && (!plain || CompareNoCase(plain, "Register") != 0))
        Error(MsgError, "only 'With Register' is supported for BasicX");
    // Copied before the term is handed to the StmtWith, because the text belongs to the term.
    OwnedStr prefix(plain ? StrDupN(plain) : nullptr);
    auto* with = new StmtWith(block, owned.release());
    Append(with, false);
    block->SetActiveWith(with);
    SetWithKeywordPrefix(prefix.get());
}

void Parser::EndWith() {
    Block* block = CurrentBlock();
    if (!procedure || !block) return;
    if (!block->HasActiveWith()) {
        UnmatchedEnd("'End With' with no corresponding 'With'");
        return;
    }
    block->SetActiveWith(nullptr);
    // A StmtWith without an expression marks the end of the With in the statement list.
    Append(new StmtWith(block, nullptr), false);
    SetWithKeywordPrefix(nullptr);
}

void Parser::BeginWhile(Expression* condition) {
    if (!procedure || !condition) {
        delete condition;
        return;
    }
    auto* loop = new StmtWhile(CurrentBlock());
    AppendAndEnter(loop);
    // Unlike a Do, whose test comes through AddLoop, a While gets its test at once as the first
    // statement inside the block: a false condition jumps to the bottom and leaves the loop.
    Append(new StmtLoop(loop, LoopBottom, LoopWhenFalse, condition), true);
    condition->SetStatement(loop);
}

void Parser::EndWhile() {
    if (!procedure) return;
    if (!IsOpen(StmtKindWhile)) {
        UnmatchedEnd("'Wend' with no corresponding 'While'");
        return;
    }
    UnwindTo(StmtKindWhile);
    CloseBlock(EndKind::EndWhile);
}

void Parser::BeginAtomic() {
    if (procedure) AppendAndEnter(new StmtAtomic(CurrentBlock()));
}

void Parser::EndAtomic() {
    if (!procedure) return;
    if (!IsOpen(StmtKindAtomic)) {
        Error(MsgError, "'End Atomic' with no corresponding 'Atomic'");
        return;
    }
    UnwindTo(StmtKindAtomic);
    CloseBlock(EndKind::EndObjects);
}

// ---- Exit ----

void Parser::AddExit(int32_t token) {
    if (!procedure) return;
    const bool isSub = procedure->DataType() == DtypeSub;
    int32_t kind = ExitNone;
    switch (token) {
    case TokSub:
        if (!isSub) Error(MsgError, "'Exit Sub' is only valid in a subroutine");
        kind = isSub ? ExitSub : ExitNone;
        break;
    case TokFunction:
        if (isSub) Error(MsgError, "'Exit Function' is only valid in a function");
        kind = isSub ? ExitNone : ExitFunction;
        break;
    case TokDo:
        if (doDepth <= 0) Error(MsgError, "'Exit Do' is only valid in a Do loop");
        kind = doDepth > 0 ? ExitDo : ExitNone;
        break;
    case TokFor:
        if (forDepth <= 0) Error(MsgError, "'Exit For' is only valid in a For loop");
        kind = forDepth > 0 ? ExitFor : ExitNone;
        break;
    // Any other token means that the grammar and this switch disagree, which is an internal error
    // and not one of the program being compiled.
    default: ThrowInternal("illegal Exit statement");
    }
    if (kind == ExitNone) return;
    auto* exit = new StmtExit(CurrentBlock(), kind);
    Append(exit, true);
    if (kind != ExitFor && kind != ExitDo) return;
    const int32_t loopKind = kind == ExitFor ? StmtKindFor : StmtKindDo;
    // Finds the innermost loop of the wanted kind, passing over other blocks: an Exit For within a
    // Do inside a For skips the Do and records the For.
    for (Block* block = CurrentBlock(); block; block = block->Parent()) {
        if (block->Kind() == loopKind) {
            exit->SetExited(block);
            return;
        }
        if (block == procedure->Body()) break;
    }
    // The depth counter allowed the Exit, but no such loop encloses it in the block chain; the
    // statement has already been appended and remains without a target.
    Error(MsgError, "no matching statement found for Exit");
}

// ---- Inline code blocks ----

// The block's lines are skipped in raw reading up to the line that begins with its end
// word, which is left for the grammar; the block keeps its byte range in the file.
void Parser::ReadCodeBlock(int32_t kind) {
    codeBlockStart = codeBlockLength = 0;
    if (!reader) return;
    const char* endWord = kind == CodeBlockAsm ? "#endasm" : "#endc";
    // Set before the rest of the line is skipped, so that the first line of the block is already
    // read raw.
    reader->SetRawMode(true);
    reader->SkipRestOfLine(true);
    bool first = true;
    uint32_t end = 0;
    for (;;) {
        const int c = reader->CurrentChar();
        // CurrentChar has to run first: it loads the next line when the buffer is used up, and
        // only then does the offset belong to the first line of the block.
        if (first) codeBlockStart = reader->CursorOffset();
        first = false;
        if (c < 0) {
            end = reader->Tell();
            break;
        }
        const int32_t at = reader->NonBlankPos(0);
        // NonBlankPos gives a position on the line but MatchesAt wants a distance from the cursor:
        // with the cursor at 0 and two leading blanks, both are 2. Letter case is ignored.
        if (at >= 0 && reader->MatchesAt(endWord, at - reader->GetCursor(), true)) {
            // The cursor still stands before any indentation, so the range stops at the start of
            // the end word's line. A block starting at offset 100 whose end line starts at 160 has
            // length 60.
            end = reader->CursorOffset();
            break;
        }
        reader->DiscardLine(false);
    }
    // The offsets are unsigned, so the comparison keeps an end that is not past the start from
    // wrapping to a huge length; an empty block gets 0.
    codeBlockLength = end > codeBlockStart ? end - codeBlockStart : 0;
    reader->SetRawMode(false);
}

// Uses the byte range left by the latest ReadCodeBlock, so it has to run before another block is
// read. The code is stored as path and range, not as text.
void Parser::AddCodeBlock(int32_t kind) {
    if (!reader || !module) return;
    OwnedStr path(MakeAbsolutePath(reader->PathName()));
    // Inline code is also accepted outside a procedure, where it goes to the module instead of a
    // statement list.
    if (procedure)
        Append(
            new StmtCode(CurrentBlock(), kind, path.get(), codeBlockStart, codeBlockLength, true),
            true);
    else
        module->AddInlineCode(kind, path.get(), codeBlockStart, codeBlockLength);
}
