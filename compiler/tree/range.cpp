/*
 * Implements two expression nodes: an address operand and a pair of range bounds. The fields that
 * are set decide the form of an address operand, and code generation tests them in a fixed order:
 * the dereference mark, then the sum, then the variable, with the frame slot as what remains. A
 * range writes no code of its own here; it passes typing, checking and notes on to the bounds it
 * has. Both nodes own their child expressions, so copies clone them and destructors delete them.
 */
#include "compiler/tree/range.h"

#include "common/util/strings.h"
#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/model/variable.h"
#include "compiler/core/block.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/routines/procedure.h"
#include "compiler/tree/binary.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/sum.h"
#include "compiler/tree/term.h"
#include "compiler/tree/unary.h"

// ---- ExprRefAddr ----

ExprRefAddr::ExprRefAddr(int32_t frameOffset, Block* block)
    : Expression(block, TargetAddrType), frameOffset(frameOffset) {}

ExprRefAddr::ExprRefAddr(Variable* variable, Block* block)
    : Expression(block, TargetAddrType), variable(variable) {}

ExprRefAddr::ExprRefAddr(Block* block) : Expression(block, TargetAddrType), dereference(1) {}

// The sum is cloned because each reference deletes its own; a shared one would be deleted twice.
// The variable is not owned, so both copies point to the same one.
ExprRefAddr::ExprRefAddr(const ExprRefAddr& other)
    : Expression(other),
      frameOffset(other.frameOffset),
      variable(other.variable),
      addressSum(other.addressSum ? static_cast<ExprSum*>(other.addressSum->Clone(true)) : nullptr),
      dereference(other.dereference) {}

ExprRefAddr::~ExprRefAddr() { delete addressSum; }

int32_t ExprRefAddr::Kind() const { return ExprKindRefAddr; }

Expression* ExprRefAddr::Clone(bool keepRefs) const { return CopyOf(*this, keepRefs); }

// The sum held before is deleted first, so the new one must be a different object or null. Once
// set, the sum takes precedence over a variable when code is written.
void ExprRefAddr::SetAddressSum(ExprSum* sum) {
    delete addressSum;
    addressSum = sum;
}

// Only an empty reference stands for a value of its own; the others are addresses that
// the sums around them order their constants by.
bool ExprRefAddr::ProducesValue() const { return !variable && !addressSum && !dereference; }

// Succeeds only for a variable whose address is already constant; otherwise nothing is pushed.
bool ExprRefAddr::Evaluate(ValueStack* stack, int32_t, int32_t) {
    if (!variable || !variable->HasConstantAddress()) return false;
    stack->Push(NewIntegralTerm(block, TargetAddrType, variable->Address()));
    return true;
}

// Must keep the same condition as Evaluate, so that a reference reported as folding can also
// deliver its value.
bool ExprRefAddr::Fold(int32_t, int32_t) { return variable && variable->HasConstantAddress(); }

bool ExprRefAddr::SameAs(Expression* other) {
    auto* theirs =
        other && other->Kind() == ExprKindRefAddr ? static_cast<ExprRefAddr*>(other) : nullptr;
    if (!theirs || theirs->frameOffset != frameOffset || theirs->variable != variable ||
        theirs->dereference != dereference)
        return false;
    // With a sum missing on either side, the pointers are equal only when both are null.
    if (!addressSum || !theirs->addressSum) return addressSum == theirs->addressSum;
    return addressSum->SameAs(theirs->addressSum);
}

int32_t ExprRefAddr::InferType(int32_t) {
    dataType = TargetAddrType;
    return 0;
}

// A static variable placed later gets its address added to the operand by the fixup of
// a symbol reference.
void ExprRefAddr::GenerateVariable(Code* code, uint32_t offset) {
    const bool frame = variable->StorageClass() != StorageStatic;
    variable->EmitVmAddressOp(code, frame ? PSHR_A : PSHI_W, offset, 2);
}

void ExprRefAddr::GenerateCode(CodeGen* gen, int32_t, Code* code, uint32_t offset) {
    if (code->IsC()) {
        // C text can name only a plain variable, so the frame, sum and dereference forms all end
        // in the internal error.
        if (!variable || addressSum || dereference)
            ThrowInternal("unexepected code generation method", line, GetModule());
        variable->EmitStrDesc(gen, code, nullptr, nullptr, true);
        return;
    }
    // The address is already on the stack. The offset is added before the load, so with offset 4
    // the pointer is read from address + 4.
    if (dereference) {
        code->EmitIncDec(static_cast<int32_t>(offset), DtypeUInt);
        code->EmitByte(PSHIS_W);
    } else if (addressSum) {
        addressSum->GenerateCode(gen, TargetAddrType, code, 0);
        code->EmitIncDec(static_cast<int32_t>(offset), DtypeUInt);
        code->EmitByte(PSHIS_W);
    } else if (variable) {
        GenerateVariable(code, offset);
    } else {
        // Here the order is reversed: the slot's pointer is loaded first and the offset moves the
        // pointer itself, so offset 4 gives pointer + 4.
        code->EmitOpWord(PSHR_W, static_cast<uint32_t>(SlotOffset()));
        code->EmitIncDec(static_cast<int32_t>(offset), DtypeUInt);
    }
}

// The slot of an Inline procedure's parameter lies in the frame its caller placed.
int32_t ExprRefAddr::SlotOffset() const {
    Procedure* owner = block ? block->GetProcedure() : nullptr;
    if (!owner) return frameOffset;
    // A slot at 6 with an inline frame offset of 10 and a parameter shift of 2 is addressed at 18.
    // The stored offset stays 6, and SameAs compares that one.
    return frameOffset + owner->InlineFrameOffset() +
           static_cast<int32_t>(owner->InlineParamShift());
}

char* ExprRefAddr::ToString(char* text, uint32_t flags) {
    const bool brackets = flags & DumpBrackets;
    if (brackets) text = StrAppendN(text, "[");
    text = StrAppendN(text, "<refAddr>");
    return brackets ? StrAppendN(text, "]") : text;
}

// ---- ExprRange ----

ExprRange::ExprRange(Expression* lower, Expression* upper, Block* block)
    : Expression(block, DtypeNull), lower(lower), upper(upper) {}

ExprRange::ExprRange(const ExprRange& other)
    : Expression(other),
      lower(other.lower ? other.lower->Clone(true) : nullptr),
      upper(other.upper ? other.upper->Clone(true) : nullptr) {}

ExprRange::~ExprRange() {
    delete lower;
    delete upper;
}

int32_t ExprRange::Kind() const { return ExprKindRange; }

Expression* ExprRange::Clone(bool keepRefs) const { return CopyOf(*this, keepRefs); }

namespace {
bool SameBound(Expression* mine, Expression* theirs) {
    // Two missing bounds are equal; a missing one never equals a present one.
    return mine && theirs ? mine->SameAs(theirs) : mine == theirs;
}
}  // namespace

bool ExprRange::SameAs(Expression* other) {
    if (!other || other->Kind() != ExprKindRange) return false;
    auto* theirs = static_cast<ExprRange*>(other);
    return SameBound(lower, theirs->lower) && SameBound(upper, theirs->upper);
}

// Unlike ForBounds, this lists a missing bound too, as a null entry.
ExprOperands ExprRange::GetOperands() const { return {lower, upper}; }

void ExprRange::AttachNote(Symbol* dependent, uint32_t offset) {
    ForBounds([&](Expression* e) { e->AttachNote(dependent, offset); });
}

int32_t ExprRange::InferType(int32_t mode) {
    int32_t errors = 0;
    // Only the bounds get types; the range's own type is left as it was, so callers read the type
    // from each bound.
    ForBounds([&](Expression* e) { errors += e->InferType(mode); });
    return errors;
}

int32_t ExprRange::Check(int32_t mode, uint32_t flags) {
    int32_t errors = 0;
    ForBounds([&](Expression* e) { errors += e->Check(mode, flags); });
    return errors;
}

// Without the bracket flag the two bounds are written one after the other.
char* ExprRange::ToString(char* text, uint32_t flags) {
    const bool brackets = flags & DumpBrackets;
    // Captures text by reference, so each bound is written where the text before it ended. With
    // brackets, a missing upper bound gives "] TO [<null>]" after the lower one.
    auto bound = [&](Expression* e) {
        return e ? e->ToString(text, flags) : StrAppendN(text, "<null>");
    };
    if (brackets) text = StrAppendN(text, "[");
    text = bound(lower);
    if (brackets) text = StrAppendN(text, "] TO [");
    text = bound(upper);
    return brackets ? StrAppendN(text, "]") : text;
}
