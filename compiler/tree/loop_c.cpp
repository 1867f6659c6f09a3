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
    if (negate) {
        out->Append("!");
        condition->SetParenthesise(true);
    }
    condition->GenerateCode(gen, DtypeBool, out, 0);
}

}  // namespace

void StmtDo::GenerateC(CodeGen* gen, Code* out) {
    Statement::GenerateCode(gen, out);
    const auto depth = static_cast<uint32_t>(Depth());
    Code prologue(out->codeType), loop(out->codeType), epilogue(out->codeType);
    EmitCDefinitions(gen, &prologue, LocalDefinitionFlags());
    GeneratePrologue(gen, &prologue);
    StmtLoop* test = testStatement;
    Expression* condition = test ? test->Condition() : nullptr;
    const bool atTop = condition && test->Target() == LoopBottom;
    gen->EmitIndent(depth, &loop);
    if (!condition) {
        loop.Append("while (1)\n");
    } else if (atTop) {
        loop.Append("while (");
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
        WriteTest(gen, &loop, condition, test->Sense() == LoopWhenFalse);
        loop.Append(");\n");
    } else {
        loop.Append("}\n");
    }
    const bool labels = EmitExitLabels(gen, &epilogue, false);
    const uint32_t beforeCleanup = epilogue.length;
    GenerateEpilogue(gen, &epilogue);
    const bool cleanup = epilogue.length != beforeCleanup;
    if (labels && !cleanup) {
        gen->EmitIndent(depth + 1, &epilogue);
        epilogue.Append(";\n");
    }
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
