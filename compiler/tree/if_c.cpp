// C text of If: an if / else if / else chain, every clause written (C output drops none).
#include "compiler/core/code.h"
#include "common/util/dtype.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/blkstmt.h"
#include "compiler/tree/expression.h"

// Walks the children in order and writes just the keyword of each clause; the clause's own
// GenerateCode then finishes that line with the condition and adds the braced body. Children that
// are not clauses write themselves.
void StmtIf::GenerateC(CodeGen* gen, Code* out) {
    Statement::GenerateCode(gen, out);
    const auto depth = static_cast<uint32_t>(Depth());
    bool firstTest = true;
    for (Statement* s = first; s; s = s->Next()) {
        if (s->Kind() != StmtKindConditional) {
            s->GenerateCode(gen, out);
            continue;
        }
        auto* clause = static_cast<StmtConditional*>(s);
        clause->WarnFollowing();
        gen->EmitIndent(depth, out);
        if (!clause->Condition())
            out->Append("else");
        else
            out->Append(firstTest ? "if " : "else if ");
        if (clause->Condition()) firstTest = false;
        clause->GenerateCode(gen, out);
    }
    MarkCodeEnd(out);
}

void StmtConditional::GenerateC(CodeGen* gen, Code* out) {
    const auto depth = static_cast<uint32_t>(Depth());
    if (condition) {
        out->Append("(");
        // SetFlow strips a leading Not from the condition and flips negated, so the inversion is
        // put back here; the parentheses make it cover the whole condition, as in !(a == b).
        if (negated) {
            out->Append("!");
            condition->SetParenthesise(true);
        }
        condition->GenerateCode(gen, DtypeBool, out, 0);
        out->Append(")");
    }
    out->Append("\n");
    gen->EmitIndent(depth, out);
    out->Append("{\n");
    EmitLocalDefinitions(gen, out);
    Block::GenerateCode(gen, out);
    // Written before the closing brace, while the locals defined at the top of the block are still
    // in scope.
    EmitUnwind(gen, out);
    gen->EmitIndent(depth, out);
    out->Append("}\n");
}
