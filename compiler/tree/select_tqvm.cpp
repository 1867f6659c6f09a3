// TQVM code of Select Case: the tests first, each branching to its case's body, then the
// bodies with jumps to the end between them. The tests either evaluate the selection
// again (or read its temporary) or keep it on the stack through the bodies.
#include <memory>

#include "compiler/core/code.h"
#include "common/util/dtype.h"
#include "compiler/core/errlist.h"
#include "compiler/model/variable.h"
#include "compiler/output/vminstr.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/binary.h"
#include "compiler/tree/blkstmt.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/range.h"
#include "compiler/tree/term.h"
#include "compiler/tree/unary.h"

namespace {

// The opcodes of a selection type: equality, duplicate, greater-or-equal and drop.
struct SelectOps {
    // EmitValueTest takes ge - 1 as the less-or-equal opcode for a range's upper bound, so ge must
    // belong to a family laid out in the order that SelectCompareOpcode counts on.
    uint8_t eq, dup, ge, drop;
};

// Answers false and leaves ops unset for a type that has no row here; callers must test the result
// before emitting any of the four.
bool OpsOf(int32_t type, SelectOps& ops) {
    switch (type) {
    case DtypeBool:
    case DtypeByte: ops = {CMPEQ_B, DUP_B, CMPGE_B, DROP_B}; return true;
    case DtypeInt: ops = {CMPEQ_I, DUP_W, CMPGE_I, DROP_W}; return true;
    case DtypeLong: ops = {CMPEQ_L, DUP_D, CMPGE_L, DROP_D}; return true;
    case DtypeUInt:
    case DtypeEnum:
    case DtypeEnumMbr: ops = {CMPEQ_W, DUP_W, CMPGE_W, DROP_W}; return true;
    case DtypeULong: ops = {CMPEQ_D, DUP_D, CMPGE_D, DROP_D}; return true;
    case DtypeSng:
    case DtypeDoub: ops = {CMPEQ_F, DUP_D, CMPGE_F, DROP_D}; return true;
    // The comparisons are the Integer ones because EmitStringCompare turns two Strings into an
    // Integer and a 0 first, while duplicate and drop still handle the String itself.
    case DtypeStr: ops = {CMPEQ_I, DUP_S, CMPGE_I, DROP_S}; return true;
    default: return false;
    }
}

bool IsRange(const Expression* e) { return e && e->Kind() == ExprKindRange; }

// Null means that the value is tested for equality. A unary node with another operator, such as a
// sign, is an ordinary value, and the bounds check relies on the comparison operators being
// numbered from OpEq to OpGt.
ExprUnary* AsIsValue(Expression* e) {
    auto* unary = e && e->Kind() == ExprKindUnary ? static_cast<ExprUnary*>(e) : nullptr;
    return unary && unary->Operator() >= OpEq && unary->Operator() <= OpGt ? unary : nullptr;
}

// A comparison of the selection with a value, built from copies that read the versions the
// originals read (a variable whose known value stands in has lost its store). Word mode
// typed the copies in their check, which inferring them anew would undo: there a
// comparison is a truth value of the copies as they are.
Expression* Comparison(int32_t op, Expression* selector, Expression* value) {
    // Both operands are cloned because the selection serves several tests and the case keeps its
    // value; the new node can then be simplified and freed without touching either.
    auto* compare =
        new ExprBinary(op, selector->Clone(true), value->Clone(true), selector->GetBlock(), 0);
    if (selector->GetOptionFlags() & OptWordMode) compare->SetType(DtypeBool);
    return compare;
}

// Types the top node of a finished test. For a range in word mode that is the OpAnd, whose two
// sides Comparison has typed already.
void InferComparison(Expression* compare) {
    if (compare->GetOptionFlags() & OptWordMode)
        compare->SetType(DtypeBool);
    else
        compare->InferType(0);
}

// Strings are compared by the system routine, whose Integer result meets 0.
void EmitStringCompare(Code* out, int32_t type) {
    if (type != DtypeStr) return;
    // With both Strings on the stack, a test such as selection >= "b" becomes: result of the
    // routine >= 0. The caller emits the Integer comparison next.
    out->EmitOpByte(SCALL, SC_STRCMP);
    out->EmitOpWord(PSHI_W, 0);
}

}  // namespace

// Gets the opcode as the type's EQ opcode plus the operator's place in the family: OpLe on an
// Integer gives CMPEQ_I + 3. An unknown operator gives 0, which EmitValueTest replaces with
// equality.
uint8_t SelectCompareOpcode(int32_t op, Expression* operand, int32_t selectionType) {
    int32_t type = selectionType;
    // A selection typed only as integral borrows the width of the operand; without an operand it
    // falls to the CMPEQ_D family below.
    if (type == DtypeIntegral && operand) type = operand->DataType();
    uint8_t base = 0;
    switch (type) {
    case DtypeBool:
    case DtypeByte: base = CMPEQ_B; break;
    case DtypeInt:
    case DtypeStr: base = CMPEQ_I; break;
    case DtypeLong: base = CMPEQ_L; break;
    case DtypeUInt:
    case DtypeEnum:
    case DtypeEnumMbr: base = CMPEQ_W; break;
    case DtypeULong:
    case DtypeIntegral: base = CMPEQ_D; break;
    case DtypeSng:
    case DtypeDoub:
    case DtypeReal: base = CMPEQ_F; break;
    default:
        ThrowInternal("unsupported 'Select Case' expression type", operand ? operand->Line() : 0,
                      operand ? operand->GetModule() : nullptr);
    }
    // Each family lists EQ, NE, GT, LE, GE, LT.
    switch (op) {
    case OpEq: return base;
    case OpNe: return static_cast<uint8_t>(base + 1);
    case OpGt: return static_cast<uint8_t>(base + 2);
    case OpLe: return static_cast<uint8_t>(base + 3);
    case OpGe: return static_cast<uint8_t>(base + 4);
    case OpLt: return static_cast<uint8_t>(base + 5);
    default: return 0;
    }
}

void StmtSelect::GenerateCode(CodeGen* gen, Code* out) {
    if (!out) return;
    if (out->IsC())
        GenerateC(gen, out);
    else
        GenerateVm(gen, out);
}

void StmtSelect::EmitDrop(CodeGen*, Code* out) {
    // stackMode is set once GenerateVm has pushed the selection, so in the other modes leaving a
    // case emits nothing here.
    if (!stackMode || !out) return;
    SelectOps ops;
    if (!OpsOf(SelectionType(), ops))
        ThrowInternal("unsupported 'Select Case' expression type", line, GetModule());
    out->EmitByte(ops.drop);
}

// A value that always holds makes the later tests dead: the jump is held and true is
// answered. One that never holds adds nothing.
bool StmtSelect::EmitValueTest(CodeGen* gen, Code* out, Statement* target, Expression* selector,
                               Expression* value, bool stack) {
    const int32_t type = SelectionType();
    SelectOps ops;
    if (!OpsOf(type, ops))
        ThrowInternal("unsupported 'Select Case' expression type", line, GetModule());
    auto* range = IsRange(value) ? static_cast<ExprRange*>(value) : nullptr;
    ExprUnary* test = AsIsValue(value);
    Expression* operand = test ? test->Operand() : value;
    int32_t truth;
    if (range) {
        const int32_t low = FoldedCaseTest(OpGe, range->Lower());
        const int32_t high = FoldedCaseTest(OpLe, range->Upper());
        // One bound that fails settles the range as 0, and both must hold for 1. If the low bound
        // holds (1) and the high one is undecided, truth is -1 and the whole test is emitted.
        truth = low == 0 || high == 0 ? 0 : low == 1 && high == 1 ? 1 : -1;
    } else {
        truth = FoldedCaseTest(test ? test->Operator() : OpEq, operand);
    }
    if (truth == 1) {
        out->HoldJump(target, JMP);
        return true;
    }
    if (truth == 0) return false;
    if (!stack) {
        // Off the stack a range is one expression, selector >= low And selector <= high, so the
        // selector is cloned twice and each clone is generated unless simplifying removes it.
        Expression* compare =
            range ? new ExprBinary(OpAnd, Comparison(OpGe, selector, range->Lower()),
                                   Comparison(OpLe, selector, range->Upper()), selector->GetBlock(),
                                   0)
                  : Comparison(test ? test->Operator() : OpEq, selector, operand);
        InferComparison(compare);
        std::unique_ptr<Expression> simple(SimplifyExpr(compare, DtypeBool));
        simple->GenerateCode(gen, DtypeBool, out, 0);
        out->HoldJump(target, BRA_T);
        return false;
    }
    // The comparison uses up its operands, so it works on a copy and the selection stays beneath
    // for the next test or for the body.
    out->EmitByte(ops.dup);
    if (range) {
        // The first comparison consumes the copy and leaves its truth value on top of the
        // selection, so the second one reads the selection from selectTemp. For Case 3 To 9 and a
        // selection of 5 the stack goes 5 5 3, 5 true, 5 true 5 9, 5 true true, 5 true, and the
        // branch takes the last value.
        if (!selectTemp) ThrowInternal("missing Select temp variable", line, GetModule());
        range->Lower()->GenerateCode(gen, type, out, 0);
        EmitStringCompare(out, type);
        out->EmitByte(ops.ge);
        selectTemp->EmitVmLoad(gen, type, out, nullptr, 0);
        range->Upper()->GenerateCode(gen, type, out, 0);
        EmitStringCompare(out, type);
        // LE stands just before GE in each opcode family.
        out->EmitByte(static_cast<uint8_t>(ops.ge - 1));
        out->EmitByte(AND_B);
    } else {
        operand->GenerateCode(gen, type, out, 0);
        EmitStringCompare(out, type);
        const uint8_t compare = test ? SelectCompareOpcode(test->Operator(), operand, type) : 0;
        out->EmitByte(compare ? compare : ops.eq);
    }
    out->HoldJump(target, BRA_T);
    return false;
}

// True tells GenerateVm that an unconditional jump was held, so no later case needs a test. The
// values are tried in source order, and the first to hold branches to the body.
bool StmtSelect::EmitCaseTest(CodeGen* gen, Code* out, StmtCase* target, Expression* selector) {
    Statement* destination = target->BranchTarget();
    if (target->IsDefault()) {
        out->HoldJump(destination, JMP);
        return true;
    }
    for (ExprList* node = target->Values(); node; node = node->Next())
        if (node->GetExpression() &&
            EmitValueTest(gen, out, destination, selector, node->GetExpression(), false))
            return true;
    return false;
}

bool StmtSelect::EmitCaseStackTest(CodeGen* gen, Code* out, StmtCase* target) {
    Statement* destination = target->BranchTarget();
    if (target->IsDefault()) {
        out->HoldJump(destination, JMP);
        return true;
    }
    // The selection is passed just to fill the parameter: a stack test works on the duplicated
    // value and does not read the selector.
    for (ExprList* node = target->Values(); node; node = node->Next())
        if (node->GetExpression() &&
            EmitValueTest(gen, out, destination, selection, node->GetExpression(), true))
            return true;
    return false;
}

bool StmtSelect::TestsOnStack() {
    // The stack pays off from the second tested case on. A label inside rules it out, since a jump
    // to it from outside would arrive without the selection on the stack. GenerateC asks this too
    // when it narrows values, so a change here alters the C text as well.
    return nonDefaultCases > 1 && !constantSelection && !ContainsLabelTarget(nullptr);
}

void StmtSelect::GenerateVm(CodeGen* gen, Code* out) {
    Statement::GenerateCode(gen, out);
    if (!selection) ThrowInternal("missing 'Select Case' expression", line, GetModule());
    const int32_t type = SelectionType();
    SelectOps ops;
    if (!OpsOf(type, ops)) ThrowInternal("unsupported 'Select Case' type", line, GetModule());
    MarkInitStart(out);
    Block::EmitSymbolClears(gen, out);
    bool jumped = false;
    if (nonDefaultCases > 0) {
        const bool again = !TestsOnStack();
        std::unique_ptr<Expression> held;
        Expression* selector = selection;
        if (!again) {
            selection->GenerateCode(gen, type, out, 0);
            // Set before the tests and left set, because the bodies generated later consult it
            // through EmitDrop.
            stackMode = 1;
            if (selectTemp) {
                // The store takes one copy and the tests keep the other; the stored one serves the
                // upper bounds of ranges.
                out->EmitByte(ops.dup);
                selectTemp->EmitVmStore(gen, type, type, out, nullptr, 0);
            }
        } else if (selectTemp) {
            // The selection is computed once into the temporary, and each test then reads the
            // temporary through held, which must live until the loop ends. With no temporary, the
            // tests evaluate the selection itself again.
            selection->GenerateCode(gen, type, out, 0);
            selectTemp->EmitVmStore(gen, type, type, out, nullptr, 0);
            held.reset(ExprTerm::NewSymbolRef(this, selectTemp, nullptr, false));
            held->InferType(0);
            selector = held.get();
        }
        for (Statement* s = first; s && !jumped; s = s->Next()) {
            if (s->Kind() == StmtKindEnd || s->Kind() == StmtKindPhi) continue;
            if (s->Kind() != StmtKindCase)
                ThrowInternal("unexpected Case statement type", s->Line(), GetModule());
            if (!s->IsReachable()) continue;
            auto* clause = static_cast<StmtCase*>(s);
            jumped = again ? EmitCaseTest(gen, out, clause, selector)
                           : EmitCaseStackTest(gen, out, clause);
        }
    } else if (!constantSelection && selection->HasCall()) {
        // With no case to test, the selection is still evaluated for the effects of its call, and
        // its value is dropped at once.
        selection->GenerateCode(gen, type, out, 0);
        out->EmitByte(ops.drop);
    }
    // The first body comes right after the tests, so a jump still held for it leads nowhere new.
    // With a selected case, GenerateBodies settles the pending jump itself.
    if (!selectedCase) {
        for (Statement* s = first; s; s = s->Next())
            if (s->Kind() == StmtKindCase) {
                out->DropPendingJumpTo(static_cast<Block*>(s)->FirstStatement());
                break;
            }
    }
    MarkInitEnd(out);
    MarkCodeEnd(out);
    GenerateBodies(gen, out, jumped);
}

// Control must not run from one body into the next, nor from the tests into the first
// body when no case matched.
void StmtSelect::GenerateBodies(CodeGen* gen, Code* out, bool lastJumped) {
    // lastJumped tells that the tests ended in an unconditional jump, so that nothing falls out of
    // them into the first body.
    Statement* end = EndStatement();
    bool firstBody = true;
    for (Statement* s = first; s; s = s->Next()) {
        if (s->Kind() == StmtKindPhi) continue;
        if (s->Kind() != StmtKindCase) {
            s->GenerateCode(gen, out);
            continue;
        }
        auto* clause = static_cast<StmtCase*>(s);
        if (selectedCase) {
            // Beside the selected case, a case that holds a label is entered only by
            // its jumps: the Select goes to the selected case past those before it.
            if (clause != selectedCase && !(clause->IsReachable() && EnteredByJump(clause)))
                continue;
            if (!firstBody) {
                if (end) out->HoldJump(end, JMP);
            } else if (clause != selectedCase) {
                out->HoldJump(selectedCase->BranchTarget(), JMP);
            } else {
                // The selected case comes first, so control simply falls into it and no jump is
                // added.
                out->FlushPendingJump(clause->FirstStatement());
            }
        } else {
            if (!clause->IsReachable() || !clause->FirstStatement()) continue;
            // Before the first body the jump catches a selection that matched nothing. Before a
            // later one it ends the preceding body, and it is left out ahead of an empty Case
            // Else, where falling through does no harm.
            const bool jump =
                firstBody ? !lastJumped : !clause->IsDefault() || clause->HasStatements();
            if (jump && end) out->HoldJump(end, JMP);
        }
        clause->GenerateCode(gen, out);
        firstBody = false;
    }
    GenerateEpilogue(gen, out);
}

void StmtCase::GenerateCode(CodeGen* gen, Code* out) {
    if (!out) return;
    Statement::GenerateCode(gen, out);
    // Overlaps are reported while the body is generated, for C and TQVM alike; a call without an
    // output returns earlier and reports nothing.
    if (select) select->WarnOverlaps(this);
    if (out->IsC()) EmitLocalDefinitions(gen, out);
    Block::GenerateCode(gen, out);
    // The rest closes what EmitLocalDefinitions opened for the C text; TQVM code ends with the
    // block.
    if (!out->IsC()) return;
    EmitUndefs(gen, out);
    MarkCodeEnd(out);
}

// A case left by Goto or Exit takes the selection off the stack first.
void StmtCase::EmitLeaveCode(CodeGen* gen, Code* out) {
    // The drop comes before the block's own leave code, and does nothing when the selection is not
    // on the stack.
    if (select) select->EmitDrop(gen, out);
    Block::EmitLeaveCode(gen, out);
}

void StmtEndCase::GenerateCode(CodeGen* gen, Code* out) {
    if (!out) return;
    Statement::GenerateCode(gen, out);
    // The unwinding belongs to the enclosing block and is emitted before the end mark, so it
    // counts as code of this statement.
    if (block) block->EmitUnwind(gen, out);
    MarkCodeEnd(out);
}
