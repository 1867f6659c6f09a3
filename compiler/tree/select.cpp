// Select Case and its cases: the selection and value types, the clause order, the
// outcome of each case against a constant selection, the flow passes and warnings.
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/util/dtype.h"
#include "compiler/core/errlist.h"
#include "compiler/core/flagwords.h"
#include "common/util/strings.h"
#include "common/util/numbers.h"
#include "compiler/model/usertype.h"
#include "compiler/model/variable.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/blkstmt.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/jumps.h"
#include "compiler/tree/expression.h"
#include "compiler/tree/range.h"
#include "compiler/tree/term.h"
#include "compiler/tree/unary.h"
#include "compiler/tree/versions.h"

namespace {

bool IsCase(const Statement* s) { return s->Kind() == StmtKindCase; }

bool IsRange(const Expression* e) { return e && e->Kind() == ExprKindRange; }

// An "Is <op> <expr>" value: a unary node of a relational operator.
ExprUnary* AsIsValue(Expression* e) {
    auto* unary = e && e->Kind() == ExprKindUnary ? static_cast<ExprUnary*>(e) : nullptr;
    return unary && unary->Operator() >= OpEq && unary->Operator() <= OpGt ? unary : nullptr;
}

bool IsEnumType(int32_t type) { return type == DtypeEnum || type == DtypeEnumMbr; }

// Calls f with every value of a case list.
template <typename F>
void ForEachValue(ExprList* values, F f) {
    for (ExprList* node = values; node; node = node->Next()) f(node->GetExpression());
}

}  // namespace

// ---- StmtSelect ----

StmtSelect::StmtSelect(Block* parent, Expression* selection)
    : StmtMultiPath(parent), selection(selection) {}

// A constant value of a case, or its range, for the overlap warnings: the position of the
// value among all values of the Select in order, and the case that holds it.
struct CaseConstant {
    uint32_t order;
    StmtCase* clause;
    std::unique_ptr<ExprTerm> low;
    std::unique_ptr<ExprTerm> high;  // a range's upper bound; null for a single value
};

// The constant values of every case, made once: each case is compared with those before
// it by a hash of its value (and the ranges), not with every earlier value again, so that
// a Select of n cases costs n steps, not n * n.
struct CaseConstants {
    std::vector<CaseConstant> values;                    // in order
    std::unordered_map<std::string, size_t> firstOfKey;  // a single value's first place
    std::vector<size_t> ranges;                          // in order
    std::unordered_map<const StmtCase*, uint32_t> startOf;
};

// The folded tests of the selection against the case values (keyed by the value and the
// operator), asked by the warnings and the code after the last flow pass; and the values
// for the overlap warnings.
struct CaseFolds {
    // Indexed by the comparison operator from OpEq; 2 where not folded yet (a fold
    // answers -1, 0 or 1).
    std::unordered_map<const Expression*, std::array<int8_t, OpGt - OpEq + 1>> folds;
    std::unique_ptr<CaseConstants> constants;
};

StmtSelect::~StmtSelect() {
    delete selection;
    delete caseFolds;
}

// The warnings and the code ask the same tests after the last flow pass: each is folded
// once then.
int32_t StmtSelect::FoldedCaseTest(int32_t op, Expression* value) {
    if (!caseFolds || !IsComparisonOp(op)) return FoldedComparison(op, selection, value);
    const int32_t slot = op - OpEq;
    auto [at, added] = caseFolds->folds.try_emplace(value);
    if (added) at->second.fill(2);
    if (at->second[slot] == 2)
        at->second[slot] = static_cast<int8_t>(FoldedComparison(op, selection, value));
    return at->second[slot];
}

int32_t StmtSelect::Kind() const { return StmtKindSelect; }

// An untyped selection takes a type: Long for an integer, Single for a real; a Bit or
// Nibble is selected as the Byte that holds its value.
int32_t StmtSelect::SelectionType() const {
    if (!selection) return 0;
    const int32_t raw = selection->RawType();
    if (raw == DtypeIntegral) return DtypeLong;
    if (raw == DtypeReal) return DtypeSng;
    const int32_t type = selection->ConcreteType(4);
    return type == DtypeBit || type == DtypeNibble ? int32_t{DtypeByte} : type;
}

int32_t StmtSelect::Check() {
    Statement::Check();
    int32_t errors = 0;
    if (selection) {
        selection->SetContext(this, GetProcedure());
        errors += selection->InferType(1);
        errors += selection->Check(0, 0);
    }
    const int32_t type = SelectionType();
    if (!errors && type && type != DtypeUndefined && !(OptimizeFlags() & OptWordMode)) {
        const bool integralOrBool = type == DtypeBool || TypeHasAttr(type, AttrIntegral);
        if (LanguageMode() != 0 && !integralOrBool)
            errors +=
                Error(MsgError, "the Select Case expression must be an integral or Boolean type");
        else if (LanguageMode() == 0 && !integralOrBool && !TypeHasAttr(type, AttrReal) &&
                 type != DtypeStr && !IsEnumType(type))
            errors += Error(MsgError,
                            "the Select Case expression must be a numeric, Boolean or string type");
    }
    errors += CheckClauses();
    errors += Block::Check();
    if (next) next->AddToProcedure(true);
    return errors;
}

int32_t StmtSelect::CheckClauses() {
    int32_t errors = 0;
    for (Statement* s = first; s; s = s->Next()) {
        if (!IsCase(s)) continue;
        auto* clause = static_cast<StmtCase*>(s);
        if (!clause->IsDefault()) {
            nonDefaultCases++;
            ForEachValue(clause->Values(),
                         [&](Expression* e) { valueCount += IsRange(e) ? 2 : 1; });
            if (defaultSeen)
                errors += clause->Error(MsgError, "cases following 'Case Else' are not allowed");
        } else if (defaultSeen) {
            errors += clause->Error(MsgError, "the multiple default cases are not allowed");
        } else {
            defaultSeen = 1;
            selectedCase = clause;
        }
    }
    if (LanguageMode() == 1 && nonDefaultCases == 0)
        errors +=
            Error(MsgError, "a 'Select Case' statement must have at least one non-default case");
    else if (nonDefaultCases > 0)
        selectedCase = nullptr;
    return errors;
}

bool StmtSelect::HasUnconditionalPath() const {
    for (Statement* s = first; s; s = s->Next())
        if (IsCase(s) && static_cast<StmtCase*>(s)->IsAlwaysTaken()) return true;
    return false;
}

void StmtSelect::MarkUsage() {
    if (selection) NoteStrTemps(static_cast<uint32_t>(selection->MarkUsage(0)));
    Block::MarkUsage();
}

void StmtSelect::OnReachable() {
    if (selection) selection->AddRefs(false, this);
}

void StmtSelect::OnUnreachable() {
    if (selection) selection->ReleaseRefs();
}

bool StmtSelect::SetFlow(int32_t state) {
    delete caseFolds;
    caseFolds = nullptr;
    const int32_t type = SelectionType();
    if (selection) {
        selection->MarkVarAccess(state, type, 0, this);
        if (state == 0) selection = SimplifyExpr(selection, type);
        if (state == 1) constantSelection = selection->Fold(type, 0);
    }
    bool result;
    if (!(OptimizeFlags() & OptUnreachableCode))
        result = Block::SetFlow(state);
    else
        result = FlowCases(state);
    JoinVersions(state);
    return result;
}

bool StmtSelect::FlowCases(int32_t pass) {
    bool stopped = false;
    if (!BeginOwnPass(pass, stopped)) return stopped;
    bool open = true, undecided = false, through = true;
    for (Statement* s = first; s; s = s->Next()) {
        if (IsCase(s) && (pass == 1 || pass == 2)) {
            auto* clause = static_cast<StmtCase*>(s);
            const bool clauseThrough = DecideCase(clause, pass, open, undecided);
            // Only the first pass decides whether the Select falls through.
            if (pass == 1 && clause == first && clause->IsAlwaysTaken()) through = clauseThrough;
            continue;
        }
        if (s->Kind() == StmtKindPhi && constantSelection && selectedCase)
            static_cast<StmtPhi*>(s)->DropSelected();
        s->SetFlow(pass);
    }
    if (pass == 1) {
        AfterPassOne();
        fallsThrough = through;
    }
    if (pass == 1 || pass == 2) return fallsThrough;
    if (pass == 0) return true;
    AfterPassThree();
    EndPassThree();
    return fallsThrough;
}

// A case that can never be taken leaves the counts; one that is always taken ends the
// walk of the cases behind it.
bool StmtSelect::DecideCase(StmtCase* clause, int32_t pass, bool& open, bool& undecided) {
    bool walk = true;
    if (!open) {
        walk = clause->HasLabelRefs(false);
    } else if (constantSelection) {
        clause->SetReachState(static_cast<int16_t>(pass));
        if (clause->IsDefault()) {
            if (!undecided) {
                if (pass == 1) selectedCase = clause;
                open = false;
            }
        } else {
            const int32_t result = clause->Outcome(selection);
            if (result == 0) {
                open = false;
                if (!undecided && pass == 1) selectedCase = clause;
            } else if (result == 2) {
                undecided = true;
            } else {
                // Counted once: the second pass decides the same cases again.
                if (pass == 1 && nonDefaultCases > 0) nonDefaultCases--;
                // A case never selected that holds a label is entered by its jumps.
                walk = clause->HasLabelRefs(false);
                if (!walk) {
                    clause->SetReachableAll(false, false);
                    return true;
                }
            }
        }
    }
    if (walk) return clause->SetFlow(pass);
    if (pass == 1) {
        clause->SetReachableAll(false, false);
        if (!clause->IsDefault() && nonDefaultCases > 0) nonDefaultCases--;
    } else {
        clause->SetReachedMark(true);
    }
    return true;
}

// Beside the selected case, only the cases that hold a label stay: jumps enter them.
void StmtSelect::AfterPassOne() {
    if (reachable && !selectedCase) return;
    for (Statement* s = first; s; s = s->Next()) {
        if (!IsCase(s) || (reachable && (s == selectedCase || EnteredByJump(s)))) continue;
        static_cast<StmtCase*>(s)->SetReachableAll(false, false);
    }
    nonDefaultCases = 0;
}

// The Select falls through when some case is executable; the cases behind the last
// executable one are dropped.
void StmtSelect::AfterPassThree() {
    Statement* lastExecutable = nullptr;
    for (Statement* s = first; s; s = s->Next())
        if (IsCase(s) && s->IsReachable() && s->IsExecutable()) lastExecutable = s;
    fallsThrough = lastExecutable != nullptr;
    bool behind = lastExecutable == nullptr;
    for (Statement* s = first; s; s = s->Next()) {
        if (!IsCase(s)) continue;
        if (behind) static_cast<StmtCase*>(s)->SetReachableAll(false, false);
        if (s == lastExecutable) behind = true;
    }
}

// The temporary keeps the selection for a second comparison: a range, or a jump into a
// case that skips the evaluation. A lone case compares the selection itself, unless it
// calls a routine and is compared more than once: it is called once. C text keeps the
// selection in a temporary of its own.
void StmtSelect::BeforeAllocate(CodeGen* gen) {
    if (WritesC(gen)) return;
    const bool calledAgain = nonDefaultCases == 1 && valueCount > 1 && selection &&
                             selection->HasCall();
    if (selectTemp || (nonDefaultCases == 1 && !calledAgain) || !selection) return;
    bool needed = calledAgain || (ContainsLabelTarget(nullptr) && !constantSelection &&
                                  !selection->IsSimpleOperand());
    for (Statement* s = first; s && !needed; s = s->Next()) {
        if (!IsCase(s) || !s->IsReachable()) continue;
        ForEachValue(static_cast<StmtCase*>(s)->Values(),
                     [&](Expression* e) { needed = needed || IsRange(e); });
    }
    if (needed)
        selectTemp = static_cast<Variable*>(NewTempVariable(SelectionType(), "~selectTemp", true));
}

void StmtSelect::WarnFollowing() {
    if (!(warningWord & WarnUselessCode)) return;
    if (!caseFolds) caseFolds = new CaseFolds;
    const uint32_t number = WarningNumber(WarnUselessCode);
    int32_t cases = 0;
    for (Statement* s = first; s; s = s->Next()) cases += IsCase(s) ? 1 : 0;
    // With a selected case every other case that holds statements is never selected. A
    // case holds the statements written in it, reachable or not.
    if (selectedCase) {
        for (Statement* s = first; s; s = s->Next()) {
            if (s == selectedCase && cases >= 2)
                s->Error(MsgWarning, "%u|this Case will always be selected", number);
            else if (s != selectedCase && IsCase(s) && static_cast<Block*>(s)->HasStatements())
                s->Error(MsgWarning, "%u|this Case will never be selected", number);
        }
        return;
    }
    // A Case Else is taken by definition when no other case is: it is not reported.
    for (Statement* s = first; s; s = s->Next()) {
        if (!IsCase(s)) continue;
        auto* clause = static_cast<StmtCase*>(s);
        const int32_t result = clause->IsDefault() ? 2 : clause->Outcome(selection);
        if (clause->IsReachable() && result == 0) {
            clause->Error(MsgWarning, "%u|this Case will always be selected", number);
            return;
        }
        if ((!clause->IsReachable() || result == 1) && clause->HasStatements())
            clause->Error(MsgWarning, "%u|this Case will never be selected", number);
    }
}

// Integral selections compare unsigned unless the type is signed; real ones as reals;
// Strings by their characters.
bool StmtSelect::ValueMatches(int32_t type, ExprTerm* value, ExprTerm* low, ExprTerm* high) const {
    if (!value || !low) return false;
    if (type == DtypeStr) {
        const char* v = value->Text() ? value->Text() : "";
        const char* lo = low->Text() ? low->Text() : "";
        if (!high) return std::strcmp(v, lo) == 0;
        const char* hi = high->Text() ? high->Text() : "";
        return std::strcmp(lo, v) <= 0 && std::strcmp(v, hi) <= 0;
    }
    if (TypeHasAttr(type, AttrReal) || value->TermClass() == TermReal) {
        const double v = value->Real(), lo = low->Real();
        return high ? lo <= v && v <= high->Real() : v == lo;
    }
    if (type == DtypeInt || type == DtypeLong) {
        const auto v = static_cast<int32_t>(value->Word()), lo = static_cast<int32_t>(low->Word());
        return high ? lo <= v && v <= static_cast<int32_t>(high->Word()) : v == lo;
    }
    const uint32_t v = value->Word(), lo = low->Word();
    return high ? lo <= v && v <= high->Word() : v == lo;
}

namespace {

// The key under which a single constant value is equal to another: its text, its real
// value, or its bits, as the selection's type compares them.
std::string ConstantKey(int32_t type, ExprTerm* value) {
    if (type == DtypeStr) return "s" + std::string(value->Text() ? value->Text() : "");
    if (TypeHasAttr(type, AttrReal)) {
        const double real = value->Real() == 0 ? 0.0 : value->Real();  // -0 equals 0
        return "r" + std::string(reinterpret_cast<const char*>(&real), sizeof real);
    }
    return "i" + std::to_string(value->Word());
}

// The constant values and ranges of every case of a Select, in order, made once.
CaseConstants* ConstantsOf(StmtSelect* select, CaseFolds*& folds, int32_t type) {
    if (!folds) folds = new CaseFolds;
    if (folds->constants) return folds->constants.get();
    auto* made = new CaseConstants;
    folds->constants.reset(made);
    uint32_t order = 0;
    for (Statement* s = select->FirstStatement(); s; s = s->Next()) {
        if (!IsCase(s)) continue;
        auto* clause = static_cast<StmtCase*>(s);
        made->startOf[clause] = order;
        for (ExprList* node = clause->Values(); node; node = node->Next(), order++) {
            Expression* other = node->GetExpression();
            if (!other || AsIsValue(other)) continue;
            auto* range = IsRange(other) ? static_cast<ExprRange*>(other) : nullptr;
            std::unique_ptr<ExprTerm> low((range ? range->Lower() : other)->GetConstValue(type, 1));
            std::unique_ptr<ExprTerm> high(
                range && range->Upper() ? range->Upper()->GetConstValue(type, 1) : nullptr);
            if (!low || (range && !high)) continue;
            const size_t index = made->values.size();
            if (range)
                made->ranges.push_back(index);
            else
                made->firstOfKey.try_emplace(ConstantKey(type, low.get()), index);
            made->values.push_back(CaseConstant{order, clause, std::move(low), std::move(high)});
        }
    }
    return made;
}

// The first value placed before `before` that the value matches, or null.
const CaseConstant* FirstMatch(const StmtSelect* select, const CaseConstants& constants,
                               int32_t type, ExprTerm* value, uint32_t before) {
    auto matches = [&](const CaseConstant& c) {
        return c.order < before && select->ValueMatches(type, value, c.low.get(), c.high.get());
    };
    // A real value met by an integral selection compares as a real: each value is asked.
    if (!TypeHasAttr(type, AttrReal) && type != DtypeStr && value->TermClass() == TermReal) {
        for (const CaseConstant& c : constants.values)
            if (matches(c)) return &c;
        return nullptr;
    }
    const CaseConstant* found = nullptr;
    auto single = constants.firstOfKey.find(ConstantKey(type, value));
    if (single != constants.firstOfKey.end() && matches(constants.values[single->second]))
        found = &constants.values[single->second];
    for (size_t index : constants.ranges) {
        const CaseConstant& range = constants.values[index];
        if (range.order >= before || (found && range.order > found->order)) break;
        if (matches(range)) return &range;
    }
    return found;
}

}  // namespace

void StmtSelect::WarnOverlaps(StmtCase* target) {
    if (!(warningWord & WarnCaseOverlap) || target->IsDefault()) return;
    const uint32_t number = WarningNumber(WarnCaseOverlap);
    const int32_t type = SelectionType();
    const CaseConstants& constants = *ConstantsOf(this, caseFolds, type);
    const uint32_t start = constants.startOf.at(target);
    ForEachValue(target->Values(), [&](Expression* e) {
        if (!e || IsRange(e) || AsIsValue(e)) return;
        std::unique_ptr<ExprTerm> value(e->GetConstValue(type, 1));
        if (!value) return;
        const CaseConstant* earlier = FirstMatch(this, constants, type, value.get(), start);
        if (!earlier) return;
        target->Error(MsgWarning,
                      earlier->high
                          ? "%u|Case expression value lies within a Case range expression on line %lu"
                          : "%u|Case expression value on line %lu takes precedence over this Case "
                            "expression",
                      number, static_cast<unsigned long>(earlier->clause->Statement::Line()));
    });
}

void StmtSelect::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*sSelect ", indent, "");
    if (selection)
        selection->Print(file, 0);
    else
        std::fputs("<null>", file);
    std::fputs("\n", file);
    DumpChildren(file, indent);
}

// ---- StmtCase ----

StmtCase::StmtCase(Block* select, ExprList* values) : StmtOnePath(select), values(values) {}

StmtCase::~StmtCase() { delete values; }

int32_t StmtCase::Kind() const { return StmtKindCase; }

int32_t StmtCase::Check() {
    Statement::Check();
    AddToProcedure(false);
    if (!block || block->Kind() != StmtKindSelect)
        ThrowInternal("can't locate matching 'Select Case'", line, GetModule());
    select = static_cast<StmtSelect*>(block);
    int32_t errors = Block::Check();
    const int32_t type = select->SelectionType();
    if (!values || !type || type == DtypeUndefined) return errors;
    values->SetContext(this, GetProcedure());
    for (ExprList* node = values; node; node = node->Next()) {
        Expression* value = node->GetExpression();
        if (!value) ThrowInternal("missing case expression", line, GetModule());
        if (IsRange(value) && type == DtypeBool) {
            errors +=
                Error(MsgError, "case range expression are not valid with Boolean expressions");
            continue;
        }
        if (auto* range = IsRange(value) ? static_cast<ExprRange*>(value) : nullptr) {
            errors += CheckValue(range->Lower(), type) + CheckValue(range->Upper(), type);
            continue;
        }
        errors += CheckValue(value, type);
    }
    return errors;
}

int32_t StmtCase::CheckValue(Expression* value, int32_t type) {
    if (!value) return 0;
    if (ExprUnary* test = AsIsValue(value)) {
        if (LanguageMode() == 1)
            return Error(MsgError, "case expression 'Is <op> <expr>' is not available in BasicX");
        int32_t errors = 0;
        if (type == DtypeBool && test->Operator() != OpEq && test->Operator() != OpNe)
            errors += Error(MsgError, "invalid operator for Boolean selection expression");
        return errors + CheckValue(test->Operand(), type);
    }
    int32_t errors = value->InferType(1);
    errors += value->Check(0, 0);
    if (errors || (OptimizeFlags() & OptWordMode)) return errors;
    Expression* selection = select->Selection();
    const int32_t valueType = value->DataType();
    bool conflict = false;
    if (IsEnumType(type) || IsEnumType(valueType)) {
        auto* kind = dynamic_cast<Enum*>(selection->UserType());
        conflict = !kind || !kind->MatchesExpr(value);
    } else {
        conflict = valueType && valueType != DtypeUndefined && !TypeMatches(type, valueType);
    }
    if (!conflict) return 0;
    return Error(MsgError, "select/case type conflict; select:%s, case:%s", selection->TypeName(0),
                 value->TypeName(0));
}

int32_t StmtCase::Outcome(Expression* selection) const {
    if (IsDefault()) return 0;
    if (!selection) return 2;
    auto compare = [&](int32_t op, Expression* value) {
        return select && select->Selection() == selection ? select->FoldedCaseTest(op, value)
                                                          : FoldedComparison(op, selection, value);
    };
    // A value sure to match makes the case always taken, unless a value before it calls a
    // routine: that call runs first, so the tests stay.
    bool open = false, called = false;
    const auto matched = [&]() { return called ? 2 : 0; };
    for (ExprList* node = values; node; node = node->Next()) {
        Expression* value = node->GetExpression();
        if (!value) continue;
        if (auto* range = IsRange(value) ? static_cast<ExprRange*>(value) : nullptr) {
            const bool lowFolds = range->Lower() && FoldsToConstant(range->Lower());
            const bool highFolds = range->Upper() && FoldsToConstant(range->Upper());
            if (!lowFolds || !highFolds) {
                open = true;
                called = called || value->HasCall();
                continue;
            }
            if (FoldedComparison(OpGt, range->Lower(), range->Upper()) == 1) continue;
            // A selection known to lie below or above the range never matches it.
            const int32_t above = compare(OpGe, range->Lower());
            const int32_t below = compare(OpLe, range->Upper());
            if (above == 1 && below == 1) return matched();
            if (above != 0 && below != 0) open = true;
            continue;
        }
        ExprUnary* test = AsIsValue(value);
        Expression* operand = test ? test->Operand() : value;
        if (!operand || !FoldsToConstant(operand)) {
            open = true;
            called = called || value->HasCall();
            continue;
        }
        const int32_t truth = compare(test ? test->Operator() : OpEq, operand);
        if (truth == 1) return matched();
        if (truth < 0) open = true;
    }
    return open ? 2 : 1;
}

Statement* StmtCase::BranchTarget() const {
    if (first && first->Kind() != StmtKindEndCase) return first;
    return select ? select->FindLoopStatement(EndSelect) : nullptr;
}

bool StmtCase::IsAlwaysTaken() const {
    return reachable && (IsDefault() || (select && Outcome(select->Selection()) == 0));
}

bool StmtCase::IsExecutable() const {
    if (Block::IsExecutable()) return true;
    return values && values->AnyHasCall();
}

void StmtCase::MarkUsage() {
    if (values) NoteStrTemps(static_cast<uint32_t>(values->MarkUsage(0)));
    Block::MarkUsage();
}

void StmtCase::OnReachable() {
    if (values) values->ReferenceSymbols(false, this);
}

void StmtCase::OnUnreachable() {
    if (values) values->ReleaseSymbols();
}

bool StmtCase::SetFlow(int32_t state) {
    ActivateVersions(state);
    if (values && select) values->FlowPass(state, select->SelectionType(), 0, this, false);
    const bool result = Block::SetFlow(state);
    if (state != 0) ResetVersions();
    return result;
}

void StmtCase::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*sCase ", indent, "");
    if (values)
        values->Print(file, 0);
    else
        std::fputs("Else", file);
    std::fputs("\n", file);
    DumpChildren(file, indent);
}

// ---- StmtEndCase ----

StmtEndCase::StmtEndCase(Block* block) : Statement(block) {}

int32_t StmtEndCase::Kind() const { return StmtKindEndCase; }
bool StmtEndCase::CountsAsCode() const { return false; }

void StmtEndCase::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*sEnd Case\n", indent, "");
}
