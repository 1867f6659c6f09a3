// If and its clauses: the clause order, Boolean conditions, constant outcomes and the
// converse of earlier conditions, the flow passes and the joins.
#include <memory>
#include <unordered_map>
#include <vector>
#include <typeinfo>

#include "common/util/dtype.h"
#include "compiler/core/errlist.h"
#include "compiler/core/flagwords.h"
#include "common/util/strings.h"
#include "common/util/numbers.h"
#include "compiler/model/variable.h"
#include "compiler/tree/binary.h"
#include "compiler/tree/blkstmt.h"
#include "compiler/tree/expression.h"
#include "compiler/tree/term.h"
#include "compiler/tree/unary.h"

namespace {

bool IsClause(const Statement* s) { return s->Kind() == StmtKindConditional; }

// A term of the plain kind, without the rules of a derived one.
ExprTerm* AsPlainTerm(Expression* e) {
    if (e->Kind() != ExprKindTerm || typeid(*e) != typeid(ExprTerm) || e->AssociatedSymbol())
        return nullptr;
    return static_cast<ExprTerm*>(e);
}

// A read of a tracked variable whose value is not known here, with nothing cached and
// nothing more to release: its copy in a comparison leaves no mark when it goes.
bool IsPlainUnknownRead(Expression* e) {
    ExprTerm* term = AsPlainTerm(e);
    if (!term || e->CachedConstant()) return false;
    if (term->Arguments() || !term->VersionRecord() || !IsUnknownVariable(term, 1)) return false;
    Variable* variable = term->VariableOf();
    return variable && variable->IsValueTracked();
}

bool IsPlainLiteral(Expression* e) {
    ExprTerm* term = AsPlainTerm(e);
    return term && IsLiteralClass(term->TermClass()) && !term->GetSymbol() && !term->Arguments();
}

// An unknown variable compared with a literal never folds: every rewrite of the
// comparison keeps the variable, which the evaluation then cannot read.
bool NeverFolds(Expression* left, Expression* right) {
    return (IsPlainUnknownRead(left) && IsPlainLiteral(right)) ||
           (IsPlainLiteral(left) && IsPlainUnknownRead(right));
}

}  // namespace

// ---- Shared by the conditions of clauses and loop tests ----

int32_t CheckCondition(Statement* statement, Expression*& condition, Block* context) {
    if (!condition) return 0;
    condition->SetContext(context, statement->GetProcedure());
    int32_t errors = condition->InferType(1);
    errors += condition->Check(0, 1);
    if (errors) return errors;
    const int32_t type = condition->DataType();
    if ((statement->OptimizeFlags() & OptWordMode) && IsIntegralType(type)) {
        // Word mode takes any number as a condition: true when it is not 0.
        auto* test = new ExprUnary(OpNonZero, condition, context, DtypeBool);
        test->SetLine(condition->Line());
        test->SetStatement(statement);
        test->SetContext(context, statement->GetProcedure());
        condition = test;
        return 0;
    }
    const bool vandrel = statement->LanguageMode() == 0;
    if (type == DtypeBool || type == DtypeUndefined || (vandrel && type == DtypeBit)) return 0;
    return statement->Error(MsgError, "conditional requires a Boolean %sexpression",
                            vandrel ? "or Bit " : "");
}

bool DropLeadingNot(Statement* statement, Expression*& condition) {
    if (!condition || !(statement->OptimizeFlags() & OptUseIdentities)) return false;
    if (condition->Kind() != ExprKindUnary) return false;
    auto* inversion = static_cast<ExprUnary*>(condition);
    if (inversion->Operator() != OpNot || !inversion->Operand()) return false;
    condition = inversion->TakeOperand();
    delete inversion;
    return true;
}

// The copies keep their version records, so that a variable whose value is known here
// compares as that value; they count no use.
int32_t FoldedComparison(int32_t op, Expression* left, Expression* right) {
    if (NeverFolds(left, right)) return -1;
    auto* test = new ExprBinary(op, left->Clone(true), right->Clone(true), left->GetBlock(), 0);
    test->InferType(0);
    // Two literals that fold as they stand: the simplification would fold them first and
    // change nothing else.
    if (IsPlainLiteral(left) && IsPlainLiteral(right) &&
        (test->GetOptionFlags() & OptConstantFolding)) {
        std::unique_ptr<Expression> owned(test);
        if (std::unique_ptr<ExprTerm> direct{test->GetConstValue(DtypeAny, 1)})
            return direct->Word() != 0 ? 1 : 0;
        owned.release();
    }
    std::unique_ptr<Expression> simple(SimplifyExpr(test, DtypeBool));
    std::unique_ptr<ExprTerm> value(simple->GetConstValue(DtypeAny, 1));
    return value ? (value->Word() != 0 ? 1 : 0) : -1;
}

// A plain literal always evaluates: only another value is evaluated, and the copy dropped.
bool FoldsToConstant(Expression* e) {
    if (IsPlainLiteral(e)) return true;
    return std::unique_ptr<ExprTerm>(e->GetConstValue(DtypeAny, 1)) != nullptr;
}

// ---- StmtIf ----

StmtIf::StmtIf(Block* parent) : StmtMultiPath(parent) {}

int32_t StmtIf::Kind() const { return StmtKindIf; }

int32_t StmtIf::Check() {
    int32_t errors = Statement::Check() + Block::Check();
    if (next) next->AddToProcedure(true);
    bool elseSeen = false;
    for (Statement* s = first; s; s = s->Next()) {
        if (!IsClause(s)) continue;
        const bool hasCondition = static_cast<StmtConditional*>(s)->Condition() != nullptr;
        if (elseSeen)
            errors +=
                s->Error(MsgError, hasCondition ? "'ElseIf' clause must appear before 'Else' clause"
                                                : "only one 'Else' clause is allowed");
        if (!hasCondition) elseSeen = true;
    }
    return errors;
}

bool StmtIf::HasUnconditionalPath() const {
    for (Statement* s = first; s; s = s->Next())
        if (IsClause(s) && static_cast<StmtConditional*>(s)->IsAlwaysTaken()) return true;
    return false;
}

bool StmtIf::SetFlow(int32_t state) {
    bool result;
    if (!(OptimizeFlags() & OptUnreachableCode))
        result = Block::SetFlow(state);
    else
        result = FlowClauses(state);
    JoinVersions(state);
    return result;
}

namespace {

// The clauses met so far by the key of their condition, in order: a chain of n ElseIf
// compares each condition only with the earlier ones that may be the same.
using ClausesByKey = std::unordered_map<uint64_t, std::vector<StmtConditional*>>;

// A clause that repeats the nearest earlier condition like it is never chosen; one that
// tests its converse is always chosen.
int32_t ClauseOutcome(StmtConditional* clause, const ClausesByKey& earlier) {
    if (!clause->Condition()) return clause->Outcome();
    const auto found = earlier.find(clause->Condition()->SameAsKey());
    if (found == earlier.end()) return clause->Outcome();
    for (auto at = found->second.rbegin(); at != found->second.rend(); ++at) {
        if (clause->SameCondition(*at)) {
            clause->SetOutcome(1, false);
            break;
        }
        if (clause->ConverseCondition(*at)) {
            clause->SetOutcome(0, true);
            break;
        }
    }
    return clause->Outcome();
}

}  // namespace

bool StmtIf::FlowClauses(int32_t pass) {
    bool stopped = false;
    if (!BeginOwnPass(pass, stopped)) return stopped;
    bool open = true;
    bool through = true;
    ClausesByKey earlier;
    for (Statement* s = first; s; s = s->Next()) {
        if (!IsClause(s) || pass == 0 || pass == 3) {
            s->SetFlow(pass);
            continue;
        }
        auto* clause = static_cast<StmtConditional*>(s);
        const int32_t outcome = !open      ? 1
                                : pass == 1 ? ClauseOutcome(clause, earlier)
                                            : clause->Outcome();
        if (outcome == 0) open = false;
        if (outcome != 1) {
            const bool clauseThrough = clause->SetFlow(pass);
            if (pass == 1 && (outcome == 2 || clause == first))
                through = clauseThrough || outcome == 2;
        } else if (clause->HasLabelRefs(false)) {
            clause->SetFlow(pass);
            through = true;
        } else if (pass == 1) {
            clause->SetReachableAll(false, true);
        } else {
            clause->SetReachedMark(true);
        }
        if (pass == 1 && open && clause->Condition())
            earlier[clause->Condition()->SameAsKey()].push_back(clause);
    }
    if (pass == 1) fallsThrough = through;
    if (pass != 3) return pass == 0 || fallsThrough;
    Statement* lastUsed = nullptr;
    for (Statement* s = first; s; s = s->Next())
        if (IsClause(s) && s->IsUsed()) lastUsed = s;
    if (!lastUsed) {
        SetUsed(false);
    } else {
        for (Statement* s = first; s && s != lastUsed; s = s->Next())
            if (IsClause(s)) s->SetUsed(true);
    }
    return EndPassThree();
}

void StmtIf::MarkClausesAfterTaken() {
    bool taken = false;
    for (Statement* s = first; s; s = s->Next()) {
        if (!IsClause(s)) continue;
        auto* clause = static_cast<StmtConditional*>(s);
        clause->followsTaken = taken;
        taken = taken || clause->IsAlwaysTaken();
    }
}

void StmtIf::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*sIf\n", indent, "");
    DumpChildren(file, indent);
}

// ---- StmtConditional ----

StmtConditional::StmtConditional(Block* ifBlock, Expression* condition)
    : StmtOnePath(ifBlock), condition(condition) {}

StmtConditional::~StmtConditional() { delete condition; }

int32_t StmtConditional::Kind() const { return StmtKindConditional; }

// The body is indented like the If's other lines plus one level.
int32_t StmtConditional::Depth() const { return StmtBlock::Depth() - 1; }

int32_t StmtConditional::Check() {
    AddToProcedure(false);
    const int32_t errors = Statement::Check() + Block::Check();
    return errors + CheckCondition(this, condition, this);
}

int32_t StmtConditional::Outcome() {
    if (outcomeKnown) return outcome;
    if (!condition) return 2;
    std::unique_ptr<ExprTerm> value(condition->GetConstValue(DtypeAny, 1));
    outcome = !value ? 2 : ((value->Word() != 0) != (negated != 0)) ? 0 : 1;
    outcomeKnown = 1;
    return outcome;
}

void StmtConditional::SetOutcome(int32_t value, bool isConverse) {
    outcome = value;
    outcomeKnown = 1;
    converse = isConverse;
}

bool StmtConditional::SameCondition(const StmtConditional* other) const {
    return condition && other->condition && negated == other->negated &&
           condition->SameAs(other->condition);
}

bool StmtConditional::ConverseCondition(const StmtConditional* other) const {
    return condition && other->condition && negated != other->negated &&
           condition->SameAs(other->condition);
}

Statement* StmtConditional::EndOfIf() const { return block ? block->EndStatement() : nullptr; }

bool StmtConditional::NeedsJumpToEnd() const {
    if (!next) return true;
    if (next == EndOfIf()) return false;
    if (IsClause(next)) {
        auto* other = static_cast<StmtConditional*>(next);
        if (!other->Condition() && !other->HasStatements()) return false;
    }
    return true;
}

// A clause whose condition calls something is never dropped.
bool StmtConditional::IsUsed() const {
    if (condition && condition->HasCall()) return true;
    return used;
}

bool StmtConditional::IsExecutable() const {
    if (reachState != -1 && condition && const_cast<StmtConditional*>(this)->Outcome() == 1)
        return false;
    return Block::IsExecutable();
}

// An empty clause in front of a live one stays live: the chain of tests needs it.
bool StmtConditional::HasLiveStatements() const {
    if (Block::HasLiveStatements()) return true;
    return next && IsClause(next) && static_cast<Block*>(next)->HasLiveStatements();
}

bool StmtConditional::IsAlwaysTaken() const {
    return reachable && (!condition || const_cast<StmtConditional*>(this)->Outcome() == 0);
}

void StmtConditional::MarkUsage() {
    if (condition) NoteStrTemps(static_cast<uint32_t>(condition->MarkUsage(0)));
    Block::MarkUsage();
}

void StmtConditional::OnReachable() {
    if (condition) condition->AddRefs(false, this);
}

void StmtConditional::OnUnreachable() {
    if (condition) condition->ReleaseRefs();
}

bool StmtConditional::SetFlow(int32_t state) {
    ActivateVersions(state);
    if (condition) condition->MarkVarAccess(state, DtypeBool, 0, this);
    if (state == 0 && condition) {
        condition = SimplifyExpr(condition, DtypeBool);
        if (DropLeadingNot(this, condition)) negated = !negated;
    }
    const bool result = Block::SetFlow(state);
    if (state != 0) ResetVersions();
    return result;
}

void StmtConditional::WarnFollowing() {
    if (!condition || !(warningWord & WarnUselessCode) || !(OptimizeFlags() & OptUselessCode))
        return;
    const uint32_t number = WarningNumber(WarnUselessCode);
    const int32_t result = Outcome();
    if (result == 1) {
        Error(MsgWarning, "%u|conditional expression is always false", number);
    } else if (result == 0) {
        Error(MsgWarning, "%u|%s%s", number,
              converse ? "conditional expression is the converse of an earlier condition"
                       : "conditional expression is always true",
              next && IsClause(next) ? ", subsequent conditionals will never be reached" : "");
    }
}

void StmtConditional::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*s", indent, "");
    if (condition) {
        std::fputs("Conditional ", file);
        condition->Print(file, 0);
        std::fputs("\n", file);
    } else {
        std::fputs("Otherwise\n", file);
    }
    DumpChildren(file, indent);
}
