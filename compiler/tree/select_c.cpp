// C text of Select Case: the selection in a temporary, then an if / else if chain that
// compares the temporary with each case's values.
#include <memory>

#include "compiler/core/code.h"
#include "common/util/dtype.h"
#include "compiler/core/errlist.h"
#include "compiler/model/variable.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/blkstmt.h"
#include "compiler/tree/ctext.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/range.h"
#include "compiler/tree/term.h"
#include "compiler/tree/unary.h"

namespace {

constexpr uint32_t BlockDefinitionFlags = 2049;

const char* OperatorText(int32_t op) {
    switch (op) {
    case OpEq: return " == ";
    case OpNe: return " != ";
    case OpGe: return " >= ";
    case OpLe: return " <= ";
    case OpLt: return " < ";
    case OpGt: return " > ";
    default: return " ?? ";
    }
}

// One value of a case compared with the temporary.
void WriteValueTest(CodeGen* gen, Code* out, ExprTerm* temp, Expression* value, int32_t type,
                    bool several, uint32_t depth) {
    if (value->Kind() == ExprKindRange) {
        auto* range = static_cast<ExprRange*>(value);
        Expression* lower = range->Lower();
        Expression* upper = range->Upper();
        if (!lower) ThrowInternal("missing low range expression", value->Line());
        if (!upper) ThrowInternal("missing high range expression", value->Line());
        // Both bounds are computed, the low one first, as TQVM code computes them.
        CSequence order({{&lower}, {&upper}});
        Code text(out->codeType);
        auto item = [&](Expression* e) { e->GenerateCode(gen, type, &text, 0); };
        text.Append("(");
        if (type == DtypeStr) {
            text.Append("VD_BOOL(vdStrCmp(");
            item(temp);
            text.Append(", ");
            item(lower);
            text.Append(", VD_FALSE) >= 0) &\n");
            gen->EmitIndent(depth, &text);
            text.Append("VD_BOOL(vdStrCmp(");
            item(temp);
            text.Append(", ");
            item(upper);
            text.Append(", VD_FALSE) <= 0)");
        } else {
            text.Append("VD_BOOL(");
            item(temp);
            text.Append(" >= ");
            item(lower);
            text.Append(") & VD_BOOL(");
            item(temp);
            text.Append(" <= ");
            item(upper);
            text.Append(")");
        }
        text.Append(")");
        order.Write(&text, out);
        return;
    }
    auto item = [&](Expression* e) { e->GenerateCode(gen, type, out, 0); };
    auto* test = value->Kind() == ExprKindUnary ? static_cast<ExprUnary*>(value) : nullptr;
    Expression* operand = test ? test->Operand() : value;
    if (!operand) ThrowInternal("missing Case expression", value->Line());
    const char* op = OperatorText(test ? test->Operator() : OpEq);
    if (several) out->Append("VD_BOOL(");
    if (type == DtypeStr) {
        out->Append("vdStrCmp(");
        item(temp);
        out->Append(", ");
        item(operand);
        out->Printf(", VD_FALSE)%s0", op);
    } else {
        item(temp);
        out->Append(op);
        operand->SetParenthesise(true);
        item(operand);
    }
    if (several) out->Append(")");
}

}  // namespace

void StmtSelect::GenerateC(CodeGen* gen, Code* out) {
    Statement::GenerateCode(gen, out);
    MarkInitStart(out);
    const int32_t type = SelectionType();
    const auto depth = static_cast<uint32_t>(Depth());
    if (!cValueTemp)
        cValueTemp = static_cast<Variable*>(NewTempVariable(type, "~selectValTemp", true));
    std::unique_ptr<ExprTerm> temp(ExprTerm::NewSymbolRef(this, cValueTemp, nullptr, false));
    temp->InferType(0);
    gen->EmitIndent(depth, out);
    out->Append("{\n");
    cValueTemp->EmitCDefinition(depth + 1, gen, out, BlockDefinitionFlags);
    out->Append("\n");
    cValueTemp->EmitClear(gen, out);
    gen->EmitIndent(depth + 1, out);
    temp->AssignCode(gen, out, selection);
    out->Append("\n");
    bool firstCase = true;
    for (Statement* s = first; s; s = s->Next()) {
        if (s->Kind() == StmtKindEnd || s->Kind() == StmtKindPhi) continue;
        if (s->Kind() != StmtKindCase)
            ThrowInternal("unexpected Case statement type", s->Line(), GetModule());
        if (!s->IsReachable()) continue;
        auto* clause = static_cast<StmtCase*>(s);
        if (!clause->IsDefault()) {
            gen->EmitIndent(depth + 1, out);
            out->Append(firstCase ? "if (" : "else if (");
            ExprList* values = clause->Values();
            const bool several = values->Count() > 1;
            // TQVM code tests the values in turn and stops at the first that holds: one
            // that calls a routine is called only when the values before it did not hold.
            const char* join = values->AnyHasCall() ? " ||\n" : " |\n";
            for (ExprList* node = values; node; node = node->Next()) {
                if (node != values) {
                    out->Append(join);
                    gen->EmitIndent(depth + 3, out);
                }
                WriteValueTest(gen, out, temp.get(), node->GetExpression(), type, several,
                               depth + 3);
            }
            out->Append(")\n");
        } else if (!firstCase) {
            gen->EmitIndent(depth + 1, out);
            out->Append("else\n");
        }
        gen->EmitIndent(depth + 1, out);
        out->Append("{\n");
        clause->GenerateCode(gen, out);
        gen->EmitIndent(depth + 1, out);
        out->Append("}\n");
        firstCase = false;
    }
    cValueTemp->EmitDestroy(gen, out);
    gen->EmitIndent(depth, out);
    out->Append("}\n");
    MarkCodeEnd(out);
}
