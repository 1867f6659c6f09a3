// C text of For: the temporaries of the end and step (after the start, where the start
// must come first), then one for statement whose condition and increment follow the
// step's direction.
#include <string>

#include "compiler/core/code.h"
#include "common/util/dtype.h"
#include "compiler/core/errlist.h"
#include "compiler/model/variable.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/blkstmt.h"
#include "compiler/tree/ctext.h"
#include "compiler/tree/term.h"
#include "compiler/tree/unary.h"

// Tells whether the start has to be computed into a local ahead of the temporaries. An end or step
// without a temporary is passed as null, since it is not evaluated before the loop. EmitCHead and
// EmitLoopC both ask, and must get the same answer: one declares vd_forStart and the other reads
// it.
bool StmtFor::StartComesFirst() const {
    return CSequence::HeldOperands({start, endTemp ? end : nullptr, stepTemp ? step : nullptr})[0];
}

// Writes the statements that precede the for: the start if it must come first, then the end, then
// the step and its direction.
void StmtFor::EmitCHead(CodeGen* gen, Code* out) {
    const auto depth = static_cast<uint32_t>(Depth());
    Block::EmitSymbolClears(gen, out);
    if (StartComesFirst()) {
        gen->EmitIndent(depth, out);
        // The name is fixed, so nested loops use it again. That works because GenerateC puts a
        // loop with text before its head into braces of its own.
        out->Printf("%s vd_forStart = ", DataTypeCName(TempType()));
        start->GenerateCode(gen, controlType, out, 0);
        out->Append(";\n");
    }
    if (endTemp) {
        gen->EmitIndent(depth, out);
        endTemp->EmitCName(gen, out, 0);
        out->Append(" = ");
        end->GenerateCode(gen, controlType, out, 0);
        out->Append(";\n");
    }
    if (stepTemp) {
        gen->EmitIndent(depth, out);
        stepTemp->EmitCName(gen, out, 0);
        out->Append(" = ");
        step->GenerateCode(gen, controlType, out, 0);
        out->Append(";\n");
        // The flag is computed from the temporary and not from the step's expression, so the step
        // is evaluated once. For a Byte control the text ends in >= 0x80.
        if (stepDownTemp) {
            uint32_t threshold = 0;
            const char* test = ForStepDownTest(controlType, &threshold);
            gen->EmitIndent(depth, out);
            stepDownTemp->EmitCName(gen, out, 0);
            out->Append(" = ");
            stepTemp->EmitCName(gen, out, 0);
            out->Printf("%s0x%x;\n", test, threshold);
        }
    }
}

// The head, the body and the step of a loop of C's for statement.
void StmtFor::EmitLoopC(CodeGen* gen, Code* text) {
    const auto depth = static_cast<uint32_t>(Depth());
    // The limit is written into a condition that C evaluates on every round. An end that is not
    // constant is therefore read from its temporary.
    auto limit = [&](Code* code) {
        if (endTemp)
            endTemp->EmitCName(gen, code, 0);
        else
            end->GenerateCode(gen, controlType, code, 0);
    };
    auto controlText = [&](Code* code) { controlRead->GenerateCode(gen, controlType, code, 0); };
    gen->EmitIndent(depth, text);
    text->Append("for (");
    controlText(text);
    text->Append(" = ");
    if (StartComesFirst())
        text->Append("vd_forStart");
    else
        start->GenerateCode(gen, controlType, text, 0);
    text->Append("; ");
    // With a direction known only at run time the condition holds both tests, and the flag picks
    // one: >= when counting down, <= when counting up.
    if (stepDownTemp) {
        stepDownTemp->EmitCName(gen, text, 0);
        text->Append(" ? (");
        controlText(text);
        text->Append(" >= ");
        limit(text);
        text->Append(") : (");
        controlText(text);
        text->Append(" <= ");
        limit(text);
        text->Append(")");
    } else {
        controlText(text);
        // The format supplies the equals sign, so the result is >= or <=.
        text->Printf(" %s= ", Downward() ? ">" : "<");
        limit(text);
    }
    text->Append("; ");
    controlText(text);
    auto stepText = [&](Code* code) {
        if (constantStep)
            constantStep->GenerateCode(gen, controlType, code, 0);
        else if (stepTemp)
            stepTemp->EmitCName(gen, code, 0);
        else
            step->GenerateCode(gen, controlType, code, 0);
    };
    if (IsSignedType(controlType)) {
        // An Integer or Long counter steps past its type's end by wrapping around, as
        // TQVM code steps it: C's ++ and += would overflow.
        const char* wrap = CWrapTypeName(controlType);
        // The sum is formed in the wrapping type and cast back to the control's type, so an
        // Integer at 32767 steps to -32768.
        text->Printf(" = (%s)((%s)", DataTypeCName(controlType), wrap);
        controlText(text);
        if (unitStep) {
            text->Append(Downward() ? " - 1)" : " + 1)");
        } else {
            // A negative step is converted as well, so the one addition serves both directions.
            text->Printf(" + (%s)(", wrap);
            stepText(text);
            text->Append("))");
        }
    } else if (unitStep) {
        text->Append(Downward() ? "--" : "++");
    } else {
        // An unsigned counter goes down by adding a large step that wraps: a Byte at 10 with a
        // step of 254 reaches 264, which is stored as 8.
        text->Append(" += ");
        stepText(text);
    }
    text->Append(")\n");
    gen->EmitIndent(depth, text);
    text->Append("{\n");
    GenerateBody(gen, text);
    gen->EmitIndent(depth, text);
    text->Append("}\n");
}

// PBasic: the loop goes down when its end lies below its start (decided at run time when
// either is not constant) and steps by the step's magnitude; it leaves when what was left
// to the end is less than the step, tested before stepping, so that a loop down to 0 or
// up to its type's top ends, and the control is one step past its last value after it.
// Values are words.
void StmtFor::EmitPBasicLoopC(CodeGen* gen, Code* text) {
    const auto depth = static_cast<uint32_t>(Depth());
    Block::EmitSymbolClears(gen, text);
    // Renders an expression into a separate buffer and returns it as a string, because the same
    // text is needed in several places below. The outer cast keeps the value a 16-bit word where C
    // would widen it to int.
    auto word = [&](Expression* value) {
        Code code(CodeTypeC);
        value->GenerateCode(gen, DtypeUInt, &code, 0);
        return "(uint16_t)(" + std::string(code.Terminate(0)) + ")";
    };
    auto name = [&](Variable* variable) {
        Code code(CodeTypeC);
        variable->EmitCName(gen, &code, 0);
        return "(uint16_t)" + std::string(code.Terminate(0));
    };
    auto assign = [&](Variable* variable, const std::string& value) {
        gen->EmitIndent(depth, text);
        variable->EmitStrAssignText(gen, text, variable->DataType(), nullptr, nullptr,
                                    value.c_str());
        text->Append(";\n");
    };
    // Wraps finished text as an expression, so that the control's own assignment code decides how
    // the value is stored.
    auto setControl = [&](const std::string& value) {
        ExprCText stored(block, value);
        control->AssignCode(gen, text, &stored);
        text->Append("\n");
    };
    // The end, the step and the direction are all stored before the control gets its start,
    // because their expressions may read the control's old value.
    if (endTemp) assign(endTemp, word(end));
    if (stepTemp) assign(stepTemp, word(step));
    const std::string limit = endTemp ? name(endTemp) : word(end);
    // A loop without a written step goes by 1.
    const std::string by = stepTemp ? name(stepTemp) : step ? word(step) : "1";
    if (stepDownTemp) assign(stepDownTemp, limit + " < " + word(start));
    const std::string down = stepDownTemp ? name(stepDownTemp) : Downward() ? "1" : "0";
    const std::string now = word(controlRead);
    gen->EmitIndent(depth, text);
    setControl(word(start));
    gen->EmitIndent(depth, text);
    // The for has no condition of its own. The body comes first and the break below is the way out
    // of the counting, so the body runs at least once.
    text->Append("for (;;)\n");
    gen->EmitIndent(depth, text);
    text->Append("{\n");
    GenerateBody(gen, text);
    gen->EmitIndent(depth + 1, text);
    text->Append("{\n");
    gen->EmitIndent(depth + 2, text);
    // The distance left to the end is compared with the step while the control still holds this
    // round's value. For 1 To 10 Step 4, at 9 the distance 1 is less than 4, so this round is the
    // last and the control ends at 13. The cast brings each difference back to a word after C has
    // computed it as int.
    text->Printf("const uint8_t vd_forLast = %s ? (uint16_t)(%s - %s) < %s : (uint16_t)(%s - %s) < %s;\n",
                 down.c_str(), now.c_str(), limit.c_str(), by.c_str(), limit.c_str(), now.c_str(),
                 by.c_str());
    gen->EmitIndent(depth + 2, text);
    setControl("(" + down + " ? " + now + " - " + by + " : " + now + " + " + by + ")");
    gen->EmitIndent(depth + 2, text);
    text->Append("if (vd_forLast) break;\n");
    gen->EmitIndent(depth + 1, text);
    text->Append("}\n");
    gen->EmitIndent(depth, text);
    text->Append("}\n");
}

// Builds the loop in a buffer of its own, because only the finished text shows whether it needs
// enclosing braces. The checks at the top stop on a header that cannot be written; PBasic is
// exempt from the step check because it writes a step without a temporary in place.
void StmtFor::GenerateC(CodeGen* gen, Code* out) {
    Statement::GenerateCode(gen, out);
    if (!start) ThrowInternal("missing start expression", line, GetModule());
    if (!end) ThrowInternal("missing end expression", line, GetModule());
    if (!constantStep && !stepTemp && LanguageMode() != 2)
        ThrowInternal("missing step value", line, GetModule());
    // Sets the unit step for a DtypeEnum control as well, which FlowBounds leaves out because it
    // handles integral controls only.
    if (constantStep && (TypeHasAttr(controlType, AttrIntegral) || controlType == DtypeEnum)) {
        const int32_t value = ConstStepValue(constantStep);
        if (value == 1 || value == -1) {
            unitStep = 1;
            negativeStep = value < 0;
        }
    }
    const auto depth = static_cast<uint32_t>(Depth());
    Code text(out->codeType);
    EmitLocalDefinitions(gen, &text);
    if (LanguageMode() == 2) {
        EmitPBasicLoopC(gen, &text);
        // Measured after the whole loop, so a PBasic loop always gets braces. In the other branch
        // the length covers only the text before the for.
        cHeadWritten = text.length;
    } else {
        EmitCHead(gen, &text);
        cHeadWritten = text.length;
        EmitLoopC(gen, &text);
    }
    const bool labels = EmitExitLabels(gen, &text, false);
    const uint32_t beforeCleanup = text.length;
    Block::EmitSymbolCleanup(gen, &text);
    const bool cleanup = text.length != beforeCleanup;
    // A C label has to be followed by a statement. If no cleanup comes after the exit labels, an
    // empty statement takes that place.
    if (labels && !cleanup) {
        gen->EmitIndent(depth + 1, &text);
        text.Append(";\n");
    }
    // The braces limit the scope of what is declared ahead of the loop and keep the cleanup
    // together with it. A loop with neither is copied out as it is.
    if (cHeadWritten || cleanup) {
        gen->EmitIndent(depth, out);
        out->Append("{\n");
        text.CopyIndented(1, out, false);
        gen->EmitIndent(depth, out);
        out->Append("}\n");
    } else {
        out->AppendCode(&text, 0);
    }
    EmitEndLabel(gen, out);
    EmitUndefs(gen, out);
    WarnNeverTerminates();
    MarkCodeEnd(out);
}
