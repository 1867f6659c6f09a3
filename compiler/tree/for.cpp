// For and Next: the control variable and the bounds, the loop test and increment
// statements, the temporaries of a non-constant end and step, and the flow passes that
// decide whether the loop runs.
#include <cstdlib>
#include <memory>

#include "common/util/dtype.h"
#include "compiler/core/errlist.h"
#include "compiler/core/flagwords.h"
#include "common/util/strings.h"
#include "common/util/numbers.h"
#include "compiler/model/variable.h"
#include "compiler/tree/assign.h"
#include "compiler/tree/binary.h"
#include "compiler/tree/blkstmt.h"
#include "compiler/tree/term.h"
#include "compiler/tree/versions.h"

namespace {

// These helpers sort control types for CheckControl and the flow passes. Enum types count as
// neither integral nor real here, so code that must take them asks for them separately.
bool IsIntegralType(int32_t type) { return TypeHasAttr(type, AttrIntegral); }
bool IsRealType(int32_t type) { return type == DtypeSng || type == DtypeDoub; }
bool IsEnumType(int32_t type) { return type == DtypeEnum || type == DtypeEnumMbr; }

}  // namespace

// Gives the step as a signed number by sign-extending the low bits that the constant's own type
// uses. A Byte step of 255 and a UInt step of 65535 both come back as -1, which is how an unsigned
// control is made to count down. A null step gives 0, the same result as a step of zero.
int32_t ConstStepValue(const ExprTerm* step) {
    if (!step) return 0;
    const uint32_t word = step->Word();
    switch (step->DataType()) {
    case DtypeByte: return static_cast<int8_t>(word & 0xFF);
    case DtypeUInt: return static_cast<int16_t>(word & 0xFFFF);
    // Bit 3 is the sign of a four-bit value: 15 has it set, so the upper bits are filled and the
    // result is -1, while 7 stays 7.
    case DtypeNibble: return (word & 0x8) ? static_cast<int32_t>(word | ~0xFu) : word & 0xF;
    // The other types use the whole word, so a ULong step of 0xFFFFFFFF also reads as -1.
    default: return static_cast<int32_t>(word);
    }
}

// Supplies the comparison that tells at run time whether a step counts down. EmitCHead prints the
// operator and then the threshold after the name of the step's temporary. Signed and real types
// compare with 0. An unsigned type treats the upper half of its range as negative, so a Byte step
// of 254 passes the test >= 0x80 and counts down. The threshold pointer may be null.
const char* ForStepDownTest(int32_t controlType, uint32_t* threshold) {
    struct Row {
        int32_t type;
        const char* test;
        uint32_t threshold;
    };
    static const Row Rows[] = {
        {DtypeByte, " >= ", 0x80},
        {DtypeInt, " < ", 0},
        {DtypeLong, " < ", 0},
        {DtypeSng, " < ", 0},
        {DtypeDoub, " < ", 0},
        {DtypeUInt, " >= ", 0x8000},
        {DtypeEnum, " >= ", 0x8000},
        {DtypeEnumMbr, " >= ", 0x8000},
        {DtypeULong, " >= ", 0x80000000},
        {DtypeNibble, " >= ", 248},
    };
    for (const Row& row : Rows) {
        if (row.type != controlType) continue;
        if (threshold) *threshold = row.threshold;
        return row.test;
    }
    // A type with no row still sets the threshold, and the text returned is not a C operator.
    if (threshold) *threshold = 0;
    return "???";
}

// ---- StmtFor ----

StmtFor::StmtFor(Block* parent, ExprTerm* control, Expression* start, Expression* end,
                 Expression* step, bool countsDown)
    : StmtMultiPass(parent),
      control(control),
      start(start),
      end(end),
      step(step),
      countsDown(countsDown) {}

// Ownership depends on whether Check has run. Check hands the control and the start to
// startAssign, and from then on deleting the assignment releases them; before that the loop
// deletes them itself. Deleting them in both cases would free them twice.
StmtFor::~StmtFor() {
    if (startAssign) {
        delete startAssign;
    } else {
        delete control;
        delete start;
    }
    delete end;
    delete step;
    delete controlRead;
    // The flag is set only for the default step that Check builds. A constant read from a written
    // step is not deleted here.
    if (ownsConstantStep) delete constantStep;
}

int32_t StmtFor::Kind() const { return StmtKindFor; }
Statement* StmtFor::EnclosingFor() const { return const_cast<StmtFor*>(this); }

// Checks the header first and then the body, because the body's check depends on the control
// variable and on its loop marks. Errors are added up instead of ending the check, so a faulty
// header does not hide errors in the body.
int32_t StmtFor::Check() {
    Statement::Check();
    // The assignment shares the control and start pointers with this object, so the code below can
    // go on using both members directly.
    startAssign = new StmtAssign(this, control, start);
    startAssign->SetLine(line);
    int32_t errors = control->InferType(1);
    errors += control->Check(1, 1);
    errors += CheckControl();
    const bool strictBody =
        controlVar && !errors && (OptimizeFlags() & OptStrict) && !(OptimizeFlags() & OptWordMode);
    // The earlier mark is saved so that the variable gets back exactly the state it had before
    // this loop.
    const bool wasLoopIndex = controlVar && controlVar->IsLoopIndex();
    // Without a known control type there is nothing to compare the bounds with, and CheckControl
    // has dealt with the control by then.
    if (controlType && controlType != DtypeUndefined) {
        errors += CheckBound(start, "start");
        if (end) end->SetContext(this, GetProcedure());
        errors += CheckBound(end, "end");
        errors += CheckStep();
    }
    // A loop without Step gets a constant of 1, made as a real for a Single control.
    // ownsConstantStep also tells FlowBounds that no written expression stands behind this
    // constant.
    if (!step) {
        constantStep = controlType == DtypeSng ? ExprTerm::NewConstant(this, DtypeSng, 1.0)
                                               : ExprTerm::NewUnsignedLong(this, 1);
        ownsConstantStep = 1;
        constantStep->InferType(1);
        errors += constantStep->Check(0, 0);
    }
    // Under Option Strict the body may read the control but not assign it.
    if (strictBody) {
        controlVar->SetLoopIndex(true);
        controlVar->SetLoopFlag(true);
    }
    errors += Block::Check();
    // Only the index mark is put back; the loop flag set before the body stays on.
    if (strictBody) controlVar->SetLoopIndex(wasLoopIndex);
    if (next) next->AddToProcedure(true);
    return errors;
}

// Finds the variable behind the control term and tests whether it may drive a loop. An undefined
// term or a symbol of the wrong kind returns before controlVar is set, so later steps that test
// controlVar skip their work. The errors found further down leave controlVar and controlType
// filled in.
int32_t StmtFor::CheckControl() {
    Symbol* symbol = control->GetSymbol();
    const char* name = control->Text() ? control->Text() : symbol ? symbol->Name() : "";
    if (control->TermClass() == TermUndefined || !symbol)
        return Error(MsgError, "control variable \"%s\" is undefined", name);
    const int32_t kind = symbol->Kind();
    // This test must come before the cast below, which treats the symbol as a Variable.
    if (kind != SymVariable && kind != SymAlias && kind != SymParameter && kind != SymReturnValue)
        return Error(MsgError,
                     LanguageMode() == 0 ? "loop control \"%s\" must be a variable or parameter"
                                         : "loop control \"%s\" must be a variable",
                     name);
    controlVar = static_cast<Variable*>(symbol);
    controlType = controlVar->DataType();
    controlRead = ExprTerm::NewSymbolRef(this, controlVar, nullptr, false);
    controlRead->SetLine(line);
    controlRead->InferType(1);
    int32_t errors = 0;
    // Only the enclosing blocks are searched, so two loops that follow one another may share a
    // control. The search stops at the first match and gives one error.
    for (Block* b = parent; b; b = b->Parent()) {
        auto* outer = dynamic_cast<StmtFor*>(b);
        if (outer && outer->ControlVariable() == controlVar) {
            errors += Error(MsgError, "nested For loops cannot use the same control variable");
            break;
        }
    }
    // The mark lasts until the Check of the matching Next calls ReleaseControl.
    if (!errors) controlMarked = 1;
    // Word mode accepts the control here, without the tests of scope, type and dimensions below.
    if (errors || (OptimizeFlags() & OptWordMode)) return errors;
    const uint32_t options = OptimizeFlags();
    if ((options & OptStrict) || LanguageMode() == 1) {
        // A local variable is one whose block belongs to a procedure. A parameter fails on its
        // kind, a module-level variable on its owner.
        Block* owner = controlVar->GetBlock();
        if (kind != SymVariable || !owner || !owner->GetProcedure()) {
            Error(MsgError, "loop control \"%s\" must be a local variable with Option Strict",
                  name);
            return 2;
        }
    }
    // The other language modes accept integral controls only. Mode 0 also takes real and enum
    // types, and refuses Bit ahead of the wider numeric test.
    if (LanguageMode() != 0) {
        if (!IsIntegralType(controlType))
            errors += Error(MsgError, "loop control \"%s\" must be an integral type", name);
    } else if (controlType == DtypeBit) {
        errors += Error(MsgError, "loop control \"%s\" cannot be a Bit type", name);
    } else if (!IsIntegralType(controlType) && !IsRealType(controlType) &&
               !IsEnumType(controlType)) {
        errors += Error(MsgError, "loop control \"%s\" must be a numeric type", name);
    }
    if (controlVar->DimensionCount() > 0)
        errors += Error(MsgError, "loop control \"%s\" cannot be an array", name);
    return errors;
}

// A start or end that the control can take gets the control's type.
int32_t StmtFor::CheckBound(Expression* bound, const char* which) {
    if (!bound || !controlVar) return 0;
    int32_t errors = bound->InferType(1);
    errors += bound->Check(0, 0);
    if (errors) return errors;
    // Word mode lets a bound of another type through; it is still given the control's type below.
    const bool relaxed = (OptimizeFlags() & OptWordMode) != 0;
    if (!relaxed && !controlVar->IsTypeCompatible(bound))
        return Error(MsgError,
                     "the %s expression must be the same type as the control variable \"%s\"",
                     which, controlVar->Name());
    // An undefined type is left alone, so that the bound is not made to look resolved.
    if (bound->DataType() != DtypeUndefined) bound->SetType(controlType);
    return 0;
}

// Checks the step against the control and gives it the control's type. BasicX, language mode 1,
// also demands a constant of 1 or -1.
int32_t StmtFor::CheckStep() {
    if (!step || !controlVar) return 0;
    step->SetContext(this, GetProcedure());
    int32_t errors = step->InferType(1);
    errors += step->Check(0, 0);
    if (errors) return errors;
    const int32_t type = step->DataType();
    // An enum control also takes a step that is two bytes wide or has no type yet, since a plain
    // number is not of the enum's own type.
    const bool accepted =
        (OptimizeFlags() & OptWordMode) || controlVar->IsTypeCompatible(step) ||
        (IsEnumType(controlType) && (DataTypeStorageSize(type) == 2 || type == DtypeUndefined));
    if (!accepted)
        return Error(MsgError,
                     "the step expression must be the same type as the control variable \"%s\"",
                     controlVar->Name());
    step->SetType(controlType);
    if (LanguageMode() != 1) return 0;
    // The constant is read in the control's type so that ConstStepValue extends the right bits:
    // for a UInt control 65535 passes as -1. The constant read here is a temporary one, freed on
    // return.
    std::unique_ptr<ExprTerm> value(step->GetConstValue(controlType, 1));
    if (!value || !IsIntegralType(controlType))
        return Error(MsgError, "the step expression must be a constant value of 1 or -1");
    const int32_t n = ConstStepValue(value.get());
    if (n != 1 && n != -1) return Error(MsgError, "the step expression must evaluate to 1 or -1");
    return 0;
}

// Adds up the string temporaries of the four header expressions and notes them for the statement,
// then lets the block handle the body. An absent step is skipped.
void StmtFor::MarkUsage() {
    uint32_t temps = 0;
    for (Expression* e : {static_cast<Expression*>(control), start, end, step})
        if (e) temps += static_cast<uint32_t>(e->MarkUsage(0));
    NoteStrTemps(temps);
    Block::MarkUsage();
}

void StmtFor::ClearExitLink() { endExit = 0; }
void StmtFor::ReleaseControl() { controlMarked = 0; }

// Takes references for everything the header reads. OnUnreachable gives back the same set, so a
// change to one must be made in the other or the reference counts drift apart.
void StmtFor::OnReachable() {
    if (startAssign) startAssign->OnReachable();
    if (end) end->AddRefs(false, this);
    if (step) step->AddRefs(false, this);
    if (controlVersion) controlVersion->AddRef();
}

void StmtFor::OnUnreachable() {
    if (startAssign) startAssign->OnUnreachable();
    if (end) end->ReleaseRefs();
    if (step) step->ReleaseRefs();
    if (controlVersion) controlVersion->RemoveRef();
}

// Temporaries hold an end and a step that are not constant, and the direction of a step
// known only at run time.
// A Bit or Nibble control keeps them in bytes of their own: sub-byte temporaries would
// share a byte.
void StmtFor::BeforeAllocate(CodeGen*) {
    const int32_t tempType = TempType();
    // The test for an existing temporary keeps a repeated call from creating a second one.
    if (!constantEnd && !endTemp)
        endTemp = static_cast<Variable*>(NewTempVariable(tempType, "~forEndTemp", true));
    // A constant step settles the direction except in PBasic, where the direction comes from the
    // bounds. Such a loop goes on and gets a direction flag, but no step temporary.
    if (constantStep && !PBasicDirectionAtRunTime()) return;
    if (step && !constantStep && !stepTemp)
        stepTemp = static_cast<Variable*>(NewTempVariable(tempType, "~forStepTemp", true));
    if (!stepDownTemp)
        stepDownTemp = static_cast<Variable*>(NewTempVariable(DtypeBool, "~forStepDownTemp", true));
}

int32_t StmtFor::TempType() const {
    if (IsEnumType(controlType)) return DtypeUInt;
    return controlType == DtypeBit || controlType == DtypeNibble ? int32_t{DtypeByte} : controlType;
}

// PBasic takes its direction from comparing the end with the start, so it is known early only when
// both are constant. The start's value is not needed here, only whether it has one.
bool StmtFor::PBasicDirectionAtRunTime() const {
    if (LanguageMode() != 2) return false;
    if (!constantEnd || !start) return true;
    std::unique_ptr<ExprTerm> first(start->GetConstValue(controlType, 1));
    return !first;
}

// The start is computed first, then the end and the step, then the start is stored: the
// end and the step read the control's value from before the loop.
void StmtFor::FlowBounds(int32_t pass) {
    // Pass 0 alone rewrites the expressions and takes their constants; later passes only mark
    // accesses on the results. phiSuspended stays set until the start has been stored.
    if (pass == 0) {
        phiSuspended = 1;
        startAssign->BindValueReads();
    }
    if (end) end->MarkVarAccess(pass, controlType, 0, this);
    if (end && pass == 0) {
        // Simplifying can put another expression in place of the old one, so the constant is taken
        // from the result.
        end = SimplifyExpr(end, controlType);
        constantEnd = end->GetConstValue(controlType);
    }
    int32_t stepValue = 0;
    // The default step has no expression to walk. For a real control stepValue stays 0, which does
    // no harm because unitStep is worked out for integral controls only.
    if (constantStep && ownsConstantStep) {
        stepValue = IsIntegralType(controlType) ? ConstStepValue(constantStep) : 0;
    } else if (step) {
        step->MarkVarAccess(pass, controlType, 0, this);
        if (pass == 0) {
            step = SimplifyExpr(step, controlType);
            constantStep = step->GetConstValue(controlType);
        }
        // A real step is judged by its real value, since its bits are not an integer.
        if (constantStep && IsRealType(controlType)) {
            zeroStep = constantStep->Real() == 0;
            negativeStep = constantStep->Real() < 0;
        } else if (constantStep) {
            stepValue = ConstStepValue(constantStep);
            zeroStep = stepValue == 0;
            // In PBasic the sign of the step does not choose the direction, so negativeStep is
            // left as it was.
            if (LanguageMode() != 2) negativeStep = stepValue < 0;
        }
        if (!(OptimizeFlags() & OptUnreachableCode)) zeroStep = 0;
    }
    if (pass == 0) {
        startAssign->SetFlow(0);
        // The assignment's flow pass may leave it with a different value expression, so the shared
        // pointer is read again.
        start = startAssign->Value();
    }
    if (constantStep && IsIntegralType(controlType)) unitStep = stepValue == 1 || stepValue == -1;
    if (pass == 0 && LanguageMode() == 2 && start && constantEnd) {
        std::unique_ptr<ExprTerm> first(start->GetConstValue(controlType, 1));
        // For 10 To 1 the folded test 1 < 10 gives 1, and the loop counts down. If either bound is
        // not constant, the choice is left to run time.
        if (first) countsDown = FoldedComparison(OpLt, end, start) == 1;
    }
    if (pass == 0) {
        phiSuspended = 0;
        // Taken after the start is stored, so this is the version that the assignment defined.
        controlVersion = CurrentVersion(controlVar);
    }
}

// With constant bounds and step: whether the body runs at all, and whether once only.
void StmtFor::DecideRuns() {
    const bool down = Downward();
    const int32_t runs = FoldedComparison(down ? OpGe : OpLe, start, end);
    // A result below 0 means that the comparison could not be folded, and neverExecuted keeps its
    // value. For 5 To 1 counting up, 5 <= 1 folds to 0 and the loop never runs; for 1 To 10 it
    // folds to 1.
    if (runs >= 0) neverExecuted = runs ? 0 : 1;
    if (runs == 0) endExit = 0;
    if (neverExecuted == 1 || !(OptimizeFlags() & OptStrict)) return;
    // With a zero step the end is never reached by counting. Setting endExit to 1 makes SetFlow
    // report that a loop known to run does not fall through.
    if (zeroStep && endExit == 2) endExit = 1;
    if (neverExecuted != 0) return;
    Expression* increment = step ? step : constantStep;
    // Adds the step to the start to see whether a second round is possible. For 9 To 10 Step 2 the
    // sum 11 lies past 10, so the body runs once. The operands are cloned because the sum is
    // deleted on return.
    Expression* sum = new ExprBinary(OpAdd, start->Clone(false), increment->Clone(false), this, 0);
    std::unique_ptr<Expression> owned(sum);
    if (FoldedComparison(down ? OpLt : OpGt, sum, end) != 1) return;
    singleIteration = 1;
    std::unique_ptr<ExprTerm> first(start->GetConstValue(controlType, 1));
    VarVersion* defined = startAssign->Target()->VersionRecord();
    // With a single round and a constant start, the version that the start defines can be treated
    // as a constant.
    if (first && defined) defined->SetState(VersionConstant, GetProcedure());
}

// Runs the header before the body, so that the body sees the control's stored start. The runs are
// decided only in pass 1, after the body's own flow, and the versions are joined last.
bool StmtFor::SetFlow(int32_t state) {
    FlowBounds(state);
    const bool body = Block::SetFlow(state);
    bool result = body;
    if (state == 1 && (OptimizeFlags() & OptUnreachableCode) && constantStep) {
        DecideRuns();
        // A body that holds a label is entered by its jumps: the loop keeps its test.
        if (neverExecuted == 1 && HasLabelRefs(false)) {
            neverExecuted = 2;
            // Remembers the decision that the line above overwrites, so that WarnFollowing can
            // still report the loop.
            runsByJumpOnly = 1;
        }
        if (neverExecuted == 1) {
            SetReachableAll(false, true);
            KeepAfterLoopJoins();
        }
    }
    if (state == 1 || state == 2) {
        // The test at the head leads past a body that may not run, whatever the body does.
        if (state == 1 && MaySkipBody() && endStatement && !endStatement->IsReachable()) {
            endStatement->MarkJumpTarget();
            endStatement->SetReachable(true);
            KeepAfterLoopJoins();
        }
        // Control gets past the loop if the body never runs or may be skipped. Otherwise the body
        // must fall through and endExit must not be 1.
        result = neverExecuted == 1 || MaySkipBody() || (body && endExit != 1);
        fallsThrough = result;
    }
    JoinVersions(state);
    return result;
}

// Whether the test at the head may find the loop done before the body runs: unless the
// bounds show that the body runs; a PBasic loop runs its body before it tests.
bool StmtFor::MaySkipBody() const { return neverExecuted == 2 && LanguageMode() != 2; }

// A loop that never runs still stores its start into the control: a clause that holds
// only such a loop has code.
bool StmtFor::IsExecutable() const { return Statement::IsExecutable(); }

void StmtFor::WarnFollowing() {
    if ((warningWord & WarnUselessCode) && (neverExecuted == 1 || runsByJumpOnly))
        Error(MsgWarning, "%u|For loop will never be executed", WarningNumber(WarnUselessCode));
}

// An end that the control can never pass: counting down to the lowest value of the
// type, or up to its highest.
// A PBasic loop tests for its last step before it steps (EmitPBasicLastStep): it ends.
void StmtFor::WarnNeverTerminates() {
    if (!constantStep || !constantEnd || !IsIntegralType(controlType) ||
        !(warningWord & WarnForLoopTermination) || LanguageMode() == 2)
        return;
    // An upward Byte loop to 255 shows the case: after 255 the counter wraps to 0, which is still
    // <= 255, so the test never fails.
    const uint32_t v = constantEnd->Word();
    bool endless = false;
    if (Downward()) {
        switch (controlType) {
        // The word is compared as signed because -32768 is held sign-extended.
        case DtypeInt: endless = static_cast<int32_t>(v) <= -32768; break;
        case DtypeLong: endless = v == 0x80000000u; break;
        case DtypeByte:
        case DtypeUInt:
        case DtypeULong:
        case DtypeBit:
        // An unsigned counter is always >= 0, so counting down to 0 never fails the test.
        case DtypeNibble: endless = v == 0; break;
        default: break;
        }
    } else {
        switch (controlType) {
        case DtypeByte: endless = v >= 255; break;
        case DtypeInt: endless = static_cast<int32_t>(v) >= 32767; break;
        case DtypeLong: endless = v == 2147483647u; break;
        case DtypeUInt: endless = v >= 65535; break;
        case DtypeULong: endless = v == 0xFFFFFFFFu; break;
        case DtypeBit: endless = v != 0; break;
        case DtypeNibble: endless = v >= 15; break;
        default: break;
        }
    }
    if (endless)
        Error(MsgWarning, "%u|For loop may never terminate", WarningNumber(WarnForLoopTermination));
}

void StmtFor::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*sFor ", indent, "");
    if (control) control->Print(file, 0);
    std::fputs(" = ", file);
    if (start)
        start->Print(file, 0);
    else
        std::fputs("<null>", file);
    std::fputs(" TO ", file);
    if (end)
        end->Print(file, 0);
    else
        std::fputs("<null>", file);
    if (step) {
        std::fputs(" STEP ", file);
        step->Print(file, 0);
    }
    std::fputs("\n", file);
    DumpChildren(file, indent);
}

// ---- StmtForTest ----

StmtForTest::StmtForTest(StmtFor* owner) : Statement(owner), owner(owner) {}

int32_t StmtForTest::Check() {
    Statement::Check();
    AddToProcedure(false);
    return 0;
}

// The loop test is never reported as unreachable.
bool StmtForTest::CountsAsCode() const { return false; }

// The test reads the control and the end on each round, so pass 0 counts a reference for both. A
// constant end is not counted, and later passes add nothing more.
bool StmtForTest::SetFlow(int32_t state) {
    if (state == 0 && owner->ControlVariable()) {
        if (VarVersion* current = CurrentVersion(owner->ControlVariable())) current->AddRef();
        if (!owner->ConstantEnd() && owner->End()) owner->End()->AddRefs(false, owner);
    }
    return Statement::SetFlow(state);
}

void StmtForTest::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*sForTest ", indent, "");
    if (owner->ControlVersion())
        owner->ControlVersion()->Print(file);
    else if (owner->ControlTerm())
        owner->ControlTerm()->Print(file, 0);
    std::fputs(" ", file);
    if (owner->ConstantEnd())
        owner->ConstantEnd()->Print(file, 0);
    else if (owner->End())
        owner->End()->Print(file, 0);
}

// ---- StmtNext ----

StmtNext::StmtNext(Block* block, const char* name)
    : Statement(block), name(name ? StrDupN(name) : nullptr) {}

// The name is this object's own copy. It is null for a Next without a variable, which free
// accepts.
StmtNext::~StmtNext() { std::free(name); }

int32_t StmtNext::Check() {
    Statement::Check();
    if (!block || block->Kind() != StmtKindFor)
        return Error(MsgError, "can't locate For statement corresponding to Next");
    forStatement = static_cast<StmtFor*>(block);
    // Done before the name is tested, so that a wrong name after Next still releases the control.
    forStatement->ReleaseControl();
    if (!name) return 0;
    if (LanguageMode() == 1)
        return Error(MsgError,
                     "BasicX does not allow the specification of the control variable on 'Next'");
    Variable* control = forStatement->ControlVariable();
    // A control that was rejected earlier is null and brings no second error here. Names are
    // compared without regard to case.
    if (control && CompareNoCase(name, control->Name()) != 0)
        return Error(MsgError, "variable \"%s\" doesn't match the For statement", name);
    return 0;
}

// The increment defines the control's next version, a back edge of the loop head.
bool StmtNext::SetFlow(int32_t state) {
    Variable* control = forStatement ? forStatement->ControlVariable() : nullptr;
    if (state == 0 && control) {
        // The step reads the old value and defines a new one, so the reference to the current
        // version is taken before the new version is made.
        if (VarVersion* current = CurrentVersion(control)) current->AddRef();
        version = forStatement->NewVersion(control, false);
        if (version) {
            version->SetDefiningStatement(this);
            version->SetJoinStatement(this);
        }
        if (!forStatement->ConstantStep() && forStatement->Step())
            forStatement->Step()->AddRefs(false, forStatement);
    }
    return Statement::SetFlow(state);
}

bool StmtNext::UnreachableWarningOn(uint32_t) const { return false; }

void StmtNext::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*sNext ", indent, "");
    if (!forStatement) return;
    if (forStatement->ControlVersion())
        forStatement->ControlVersion()->Print(file);
    else if (forStatement->ControlTerm())
        forStatement->ControlTerm()->Print(file, 0);
    std::fputs(" ", file);
    if (forStatement->ConstantStep())
        forStatement->ConstantStep()->Print(file, 0);
    else if (forStatement->Step())
        forStatement->Step()->Print(file, 0);
}
