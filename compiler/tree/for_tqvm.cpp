// TQVM code of For and Next: the loop head stores the start, keeps the end and step in
// temporaries when they are not constant and tests the control against the limit; the
// Next steps the control and jumps back to the test.
#include <cstdlib>
#include <memory>

#include "compiler/core/code.h"
#include "common/util/dtype.h"
#include "compiler/core/errlist.h"
#include "compiler/model/variable.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/assign.h"
#include "compiler/tree/binary.h"
#include "compiler/tree/blkstmt.h"
#include "compiler/tree/term.h"

namespace {

// The opcodes of a control type: the duplicate, the exit tests counting up and down,
// the test of a negative step, the addition and the single steps.
struct ForOps {
    uint8_t dup, upExit, downExit, stepDown, add, inc, dec;
};

bool OpsOf(int32_t type, ForOps& ops) {
    switch (type) {
    case DtypeBit:
    case DtypeByte:
    case DtypeNibble: ops = {DUP_B, CMPGT_B, CMPLT_B, CMPGE_B, ADD_B, INC_B, DEC_B}; return true;
    case DtypeInt: ops = {DUP_W, CMPGT_I, CMPLT_I, CMPLT_I, ADD_W, INC_W, DEC_W}; return true;
    case DtypeLong: ops = {DUP_D, CMPGT_L, CMPLT_L, CMPLT_L, ADD_D, INC_D, DEC_D}; return true;
    case DtypeUInt:
    case DtypeEnum:
    case DtypeEnumMbr: ops = {DUP_W, CMPGT_W, CMPLT_W, CMPGE_W, ADD_W, INC_W, DEC_W}; return true;
    case DtypeULong: ops = {DUP_D, CMPGT_D, CMPLT_D, CMPGE_D, ADD_D, INC_D, DEC_D}; return true;
    case DtypeSng:
    case DtypeDoub: ops = {DUP_D, CMPGT_F, CMPLT_F, CMPLT_F, ADD_F, 0, 0}; return true;
    default: return false;
    }
}

// The subtraction is four codes above the addition of the same size.
constexpr uint8_t SubtractionOf(uint8_t add) { return static_cast<uint8_t>(add + 4); }

// A choice made at run time by the step-down temporary on the stack: when it holds
// (does not hold, counting down) the second opcode, else the first.
void EmitDirectionChoice(Code* out, bool countsDown, uint8_t up, uint8_t down) {
    out->EmitOpWord(countsDown ? BRA_F : BRA_T, 4);
    out->EmitByte(up);
    out->EmitOpWord(BRA, 1);
    out->EmitByte(down);
}

// The PBasic direction, counting down when the end lies below the start, into flag.
void EmitPBasicDirection(CodeGen* gen, Code* out, Expression* end, Expression* start, int32_t type,
                         uint8_t downExit, Variable* flag);

void Load(CodeGen* gen, Code* out, Variable* variable, int32_t type) {
    variable->EmitVmLoad(gen, type, out, nullptr, 0);
}

void Store(CodeGen* gen, Code* out, Variable* variable, int32_t type) {
    variable->EmitVmStore(gen, type, variable->DataType(), out, nullptr, 0);
}

void EmitPBasicDirection(CodeGen* gen, Code* out, Expression* end, Expression* start, int32_t type,
                         uint8_t downExit, Variable* flag) {
    end->GenerateCode(gen, type, out, 0);
    if (type == DtypeNibble) out->EmitByte(MASK_N);
    start->GenerateCode(gen, type, out, 0);
    if (type == DtypeNibble) out->EmitByte(MASK_N);
    out->EmitByte(downExit);
    Store(gen, out, flag, DtypeBool);
}

}  // namespace

void StmtFor::GenerateCode(CodeGen* gen, Code* out) {
    if (out && out->IsC())
        GenerateC(gen, out);
    else if (out)
        GenerateVm(gen, out);
}

void StmtFor::GenerateVm(CodeGen* gen, Code* out) {
    Statement::GenerateCode(gen, out);
    MarkInitStart(out);
    EmitLoopHead(gen, out, false);
    MarkInitEnd(out);
    MarkCodeEnd(out);
    if (neverExecuted == 1) {
        WarnUnreachable(nullptr);
        return;
    }
    GenerateBody(gen, out);
    if (endExit != 1 || MaySkipBody()) GenerateEpilogue(gen, out);
    WarnNeverTerminates();
}

// A jump into the loop runs the entry code: the start stored in the control only.
void StmtFor::EmitSymbolClears(CodeGen* gen, Code* out) {
    if (!out) return;
    if (out->IsC()) {
        Block::EmitSymbolClears(gen, out);
        gen->EmitIndent(static_cast<uint32_t>(Depth()), out);
        controlRead->GenerateCode(gen, controlType, out, 0);
        out->Append(" = ");
        start->GenerateCode(gen, controlType, out, 0);
        out->Append(";\n");
        return;
    }
    EmitLoopHead(gen, out, true);
}

void StmtFor::EmitLoopHead(CodeGen* gen, Code* out, bool entry) {
    if (!start) ThrowInternal("missing start expression", line, GetModule());
    if (!end) ThrowInternal("missing end expression", line, GetModule());
    const bool pbasic = LanguageMode() == 2;
    if (!constantStep && !stepTemp && !pbasic)
        ThrowInternal("missing step value", line, GetModule());
    if (!constantEnd && !endTemp) ThrowInternal("missing temp end variable", line, GetModule());
    if (!endStatement) ThrowInternal("missing End statement for For loop", line, GetModule());
    ForOps ops;
    if (!OpsOf(controlType, ops)) ThrowInternal("unsupported For control type", line, GetModule());
    if (neverExecuted != 1 || entry) Block::EmitSymbolClears(gen, out);
    start->GenerateCode(gen, controlType, out, 0);
    if (entry || neverExecuted == 1) {
        control->GenerateWriteCode(gen, controlType, out);
        return;
    }
    // A body that runs, once, for ever or until it leaves by a jump, needs no test.
    if (singleIteration || ((zeroStep || !endStatement->IsReachable()) && !MaySkipBody())) {
        control->GenerateWriteCode(gen, controlType, out);
        if (zeroStep) loopBack = out->Size();
        return;
    }
    if (!constantEnd) {
        end->GenerateCode(gen, controlType, out, 0);
        Store(gen, out, endTemp, controlType);
    }
    const auto size = static_cast<uint32_t>(DataTypeStorageSize(controlType));
    if (stepTemp) {
        step->GenerateCode(gen, controlType, out, 0);
        if (stepDownTemp && pbasic) {
            // PBasic steps by the magnitude: the direction is end below start.
            Store(gen, out, stepTemp, controlType);
            EmitPBasicDirection(gen, out, end, start, controlType, ops.downExit, stepDownTemp);
        } else if (stepDownTemp) {
            out->EmitByte(ops.dup);
            Store(gen, out, stepTemp, controlType);
            uint32_t threshold = 0;
            ForStepDownTest(controlType, &threshold);
            out->EmitPushInt(threshold, size);
            out->EmitByte(ops.stepDown);
            Store(gen, out, stepDownTemp, DtypeBool);
        } else {
            Store(gen, out, stepTemp, controlType);
        }
    } else if (pbasic && stepDownTemp) {
        EmitPBasicDirection(gen, out, end, start, controlType, ops.downExit, stepDownTemp);
    } else if (unitStep && controlType != DtypeBit && controlType != DtypeNibble) {
        control->GenerateWriteCode(gen, controlType, out);
        inPlaceIncrement = 1;
    }
    loopBack = out->Size();
    if (inPlaceIncrement) {
        controlRead->GenerateCode(gen, controlType, out, 0);
    } else {
        out->EmitByte(ops.dup);
        control->GenerateWriteCode(gen, controlType, out);
    }
    if (constantEnd)
        constantEnd->GenerateCode(gen, controlType, out, 0);
    else
        Load(gen, out, endTemp, controlType);
    if (stepDownTemp) {
        Load(gen, out, stepDownTemp, DtypeBool);
        EmitDirectionChoice(out, FlagInverted(), ops.upExit, ops.downExit);
    } else {
        out->EmitByte(Downward() ? ops.downExit : ops.upExit);
    }
    out->HoldJump(endStatement, BRA_T);
}

void StmtFor::EmitIncrement(CodeGen* gen, Code* out) {
    ForOps ops;
    if (!OpsOf(controlType, ops)) ThrowInternal("unsupported For control type", line, GetModule());
    if (singleIteration) {
        Expression* increment = step ? step : constantStep;
        Expression* sum =
            new ExprBinary(OpAdd, start->Clone(false), increment->Clone(false), this, 0);
        sum->InferType(0);
        std::unique_ptr<Expression> value(SimplifyExpr(sum, controlType));
        value.get()->GenerateCode(gen, controlType, out, 0);
        control->GenerateWriteCode(gen, controlType, out);
        return;
    }
    const bool lastStepTest = !zeroStep && LanguageMode() == 2;
    if (lastStepTest) EmitPBasicLastStep(gen, out, SubtractionOf(ops.add), ops.upExit);
    if (!zeroStep) {
        const uint8_t op = countsDown ? SubtractionOf(ops.add) : ops.add;
        const bool wide = DataTypeStorageSize(controlType) == 4;
        int32_t e = constantStep && TypeHasAttr(controlType, AttrIntegral)
                        ? ConstStepValue(constantStep)
                        : 0;
        if (countsDown) e = -e;
        if (stepTemp) {
            controlRead->GenerateCode(gen, controlType, out, 0);
            Load(gen, out, stepTemp, controlType);
            if (LanguageMode() == 2 && stepDownTemp) {
                Load(gen, out, stepDownTemp, DtypeBool);
                EmitDirectionChoice(out, FlagInverted(), ops.add, SubtractionOf(ops.add));
            } else {
                out->EmitByte(op);
            }
        } else if (LanguageMode() == 2 && stepDownTemp && constantStep) {
            // A constant step whose direction the run decides.
            controlRead->GenerateCode(gen, controlType, out, 0);
            constantStep->GenerateCode(gen, controlType, out, 0);
            Load(gen, out, stepDownTemp, DtypeBool);
            EmitDirectionChoice(out, FlagInverted(), ops.add, SubtractionOf(ops.add));
        } else if (e != 0 && std::abs(e) <= (wide ? 3 : 2)) {
            if (inPlaceIncrement && unitStep) {
                if (e > 0)
                    control->IncrementCode(gen, out);
                else
                    control->DecrementCode(gen, out);
            } else {
                controlRead->GenerateCode(gen, controlType, out, 0);
                for (int32_t n = std::abs(e); n > 0; n--) out->EmitByte(e > 0 ? ops.inc : ops.dec);
            }
        } else if (constantStep) {
            controlRead->GenerateCode(gen, controlType, out, 0);
            constantStep->GenerateCode(gen, controlType, out, 0);
            out->EmitByte(op);
        } else {
            if (LanguageMode() != 2) ThrowInternal("missing step value", line, GetModule());
            controlRead->GenerateCode(gen, controlType, out, 0);
            out->EmitPushInt(1, static_cast<uint32_t>(DataTypeStorageSize(controlType)));
            if (stepDownTemp) {
                Load(gen, out, stepDownTemp, DtypeBool);
                EmitDirectionChoice(out, FlagInverted(), ops.add, SubtractionOf(ops.add));
            } else {
                out->EmitByte(ops.add);
            }
        }
        if (controlType == DtypeNibble && !(inPlaceIncrement && unitStep)) out->EmitByte(MASK_N);
    }
    if (lastStepTest) EmitPBasicLeave(gen, out);
    out->EmitJumpTo(loopBack, JMP);
}

// The stepped control is stored before the loop leaves on the test's result below it:
// after the loop the control is one step past its last value. Back at the loop head the
// value is stored again.
void StmtFor::EmitPBasicLeave(CodeGen* gen, Code* out) {
    const bool inPlace = inPlaceIncrement && unitStep;
    if (!inPlace) control->GenerateWriteCode(gen, controlType, out);
    out->HoldJump(endStatement, BRA_T);
    if (!inPlace) controlRead->GenerateCode(gen, controlType, out, 0);
}

// A PBasic loop ends when the next step would pass the end: a step past it could wrap
// round the control's range (down from 0, up from 255) and the loop would never end.
// The result stays on the stack for EmitPBasicLeave.
void StmtFor::EmitPBasicLastStep(CodeGen* gen, Code* out, uint8_t sub, uint8_t greater) {
    if (stepTemp)
        Load(gen, out, stepTemp, controlType);
    else if (constantStep)
        constantStep->GenerateCode(gen, controlType, out, 0);
    else
        out->EmitPushInt(1, static_cast<uint32_t>(DataTypeStorageSize(controlType)));
    auto emitEnd = [&] {
        if (constantEnd)
            constantEnd->GenerateCode(gen, controlType, out, 0);
        else
            Load(gen, out, endTemp, controlType);
    };
    auto emitDistance = [&](bool down) {
        if (down) {
            controlRead->GenerateCode(gen, controlType, out, 0);
            emitEnd();
        } else {
            emitEnd();
            controlRead->GenerateCode(gen, controlType, out, 0);
        }
        out->EmitByte(sub);
    };
    if (stepDownTemp) {
        Load(gen, out, stepDownTemp, DtypeBool);
        const uint32_t downward = out->Size();
        out->EmitOpWord(FlagInverted() ? BRA_F : BRA_T, 0);
        emitDistance(false);
        const uint32_t join = out->Size();
        out->EmitOpWord(BRA, 0);
        out->PutWord(downward + 1, out->Size() - (downward + 3));
        emitDistance(true);
        out->PutWord(join + 1, out->Size() - (join + 3));
    } else {
        emitDistance(countsDown);
    }
    out->EmitByte(greater);
}

void StmtNext::GenerateCode(CodeGen* gen, Code* out) {
    if (!out) return;
    Statement::GenerateCode(gen, out);
    if (!forStatement) ThrowInternal("missing For statement for Next", line, GetModule());
    // The pass's objects go before the step, which may leave the loop.
    forStatement->EmitUnwind(gen, out);
    if (!out->IsC()) forStatement->EmitIncrement(gen, out);
    MarkCodeEnd(out);
}
