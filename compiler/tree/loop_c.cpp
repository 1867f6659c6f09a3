// C text of Do and While: a while loop with the test at the top, a do-while loop with
// the test at the bottom, or an endless loop; the Loop statements write nothing.
#include "compiler/core/code.h"
#include "common/util/dtype.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/blkstmt.h"
#include "compiler/tree/expression.h"

namespace {

// The condition of a C loop test, negated when the loop continues while it is false.
void WriteTest(CodeGen* gen, Code* out, Expression* condition, bool negate) {
    // The parentheses make the ! cover the whole condition: !(a == b), where !a == b would negate
    // a alone.
    if (negate) {
        out->Append("!");
        condition->SetParenthesise(true);
    }
    condition->GenerateCode(gen, DtypeBool, out, 0);
}

}  // namespace

bool StmtDo::HoldsTestInC(CodeGen* gen) {
    // Only a test at the bottom can be held, as one at the top runs before the body has made any
    // objects. The unwind goes to a scratch Code just to see whether it writes anything; if not,
    // the test stays inside while (...).
    StmtLoop* test = testStatement;
    if (!test || !test->Condition() || test->Target() != LoopTop) return false;
    Code unwind(CodeTypeC);
    EmitUnwind(gen, &unwind);
    return unwind.length != 0;
}

// The block number keeps nested loops apart: block 7 uses vd_loopTest7.
void StmtDo::WriteHeldTest(Code* out) const { out->Printf("vd_loopTest%u", BlockNumber()); }

void StmtLoop::GenerateC(CodeGen* gen, Code* out) {
    auto* loop = static_cast<StmtDo*>(block);
    // The test is stored before the unwind, because the condition may read objects that the unwind
    // destroys.
    if (condition && loop->TestHeldInC()) {
        gen->EmitIndent(static_cast<uint32_t>(Depth()), out);
        loop->WriteHeldTest(out);
        out->Append(" = ");
        WriteTest(gen, out, condition, sense == LoopWhenFalse);
        out->Append(";\n");
    }
    block->EmitUnwind(gen, out);
}

void StmtDo::GenerateC(CodeGen* gen, Code* out) {
    Statement::GenerateCode(gen, out);
    const auto depth = static_cast<uint32_t>(Depth());
    Code prologue(out->codeType), loop(out->codeType), epilogue(out->codeType);
    EmitLocalDefinitions(gen, &prologue);
    GeneratePrologue(gen, &prologue);
    StmtLoop* test = testStatement;
    Expression* condition = test ? test->Condition() : nullptr;
    // The target is where the jump goes, not where the test stands: a test that jumps to the
    // bottom is the one at the top.
    const bool atTop = condition && test->Target() == LoopBottom;
    // Set before GenerateBody, because the Loop statement generated there asks TestHeldInC whether
    // to store its test.
    cTestHeld = HoldsTestInC(gen);
    const bool held = cTestHeld;
    if (held) {
        // Declared ahead of the loop, since a name declared inside the braces of a do body is out
        // of scope in its while (...).
        gen->EmitIndent(depth + 1, &prologue);
        prologue.Append("uint8_t ");
        WriteHeldTest(&prologue);
        prologue.Append(";\n");
    }
    gen->EmitIndent(depth, &loop);
    if (!condition) {
        loop.Append("while (1)\n");
    } else if (atTop) {
        loop.Append("while (");
        // The sense says when to leave, C asks when to stay: leaving when x is true becomes while
        // (!(x)). At the bottom the jump goes back to the top, so there the other sense is
        // negated.
        WriteTest(gen, &loop, condition, test->Sense() == LoopWhenTrue);
        loop.Append(")\n");
    } else {
        loop.Append("do\n");
    }
    gen->EmitIndent(depth, &loop);
    loop.Append("{\n");
    GenerateBody(gen, &loop);
    gen->EmitIndent(depth, &loop);
    if (condition && !atTop) {
        loop.Append("} while (");
        if (held)
            WriteHeldTest(&loop);
        else
            WriteTest(gen, &loop, condition, test->Sense() == LoopWhenFalse);
        loop.Append(");\n");
    } else {
        loop.Append("}\n");
    }
    const bool labels = EmitExitLabels(gen, &epilogue, false);
    // The exit labels stand ahead of the cleanup, so a jump to one still runs it. This length
    // shows whether GenerateEpilogue added anything after them.
    const uint32_t beforeCleanup = epilogue.length;
    GenerateEpilogue(gen, &epilogue);
    const bool cleanup = epilogue.length != beforeCleanup;
    // A label in C has to be followed by a statement, and here a closing brace could come next.
    if (labels && !cleanup) {
        gen->EmitIndent(depth + 1, &epilogue);
        epilogue.Append(";\n");
    }
    // The extra braces keep the prologue's declarations local to this loop; the loop text, written
    // for the outer depth, moves in by one level.
    if (prologue.length || cleanup) {
        gen->EmitIndent(depth, out);
        out->Append("{\n");
        out->AppendCode(&prologue, 0);
        loop.CopyIndented(1, out, false);
        out->AppendCode(&epilogue, 0);
        gen->EmitIndent(depth, out);
        out->Append("}\n");
    } else {
        out->AppendCode(&prologue, 0);
        out->AppendCode(&loop, 0);
        out->AppendCode(&epilogue, 0);
    }
    EmitEndLabel(gen, out);
    EmitUndefs(gen, out);
    MarkCodeEnd(out);
}
