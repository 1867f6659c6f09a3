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

// A value that TQVM code brings to the selection's type (a selection kept on the stack
// meets each value at its own size) counts by its low bits here too.
void WriteCaseValue(CodeGen* gen, Expression* value, int32_t type, Code* out, bool narrowed,
                    bool operatorFollows) {
    const int32_t own = value->DataType();
    if (!narrowed || own == type || !TypeHasAttr(type, AttrIntegral) ||
        !TypeHasAttr(own, AttrIntegral)) {
        GenerateCEnclosed(gen, value, type, out, operatorFollows);
        return;
    }
    out->Printf("(%s)(", DataTypeCName(type));
    value->GenerateCode(gen, type, out, 0);
    out->Append(")");
}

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

// A range of a case: the temporary compared with both bounds.
void WriteRangeTest(CodeGen* gen, Code* out, ExprTerm* temp, ExprRange* range, int32_t type,
                    uint32_t depth, bool narrowed) {
    Expression* lower = range->Lower();
    Expression* upper = range->Upper();
    if (!lower) ThrowInternal("missing low range expression", range->Line());
    if (!upper) ThrowInternal("missing high range expression", range->Line());
    // Both bounds are computed, the low one first, as TQVM code computes them.
    CSequence order({{&lower}, {&upper}});
    Code text(out->codeType);
    // Without a call among a number's bounds, the high one need not be computed when the
    // low one fails: "t >= 3 && t <= 9" lets the C compiler branch on each.
    const bool joined = type == DtypeStr || lower->HasCall() || upper->HasCall();
    // The temporary against one bound: Strings by their characters; a number's bound
    // stands whole beside the comparison ("t >= (a & 3)").
    auto bound = [&](Expression* e, const char* op) {
        if (joined) text.Append(type == DtypeStr ? "VD_BOOL(vdStrCmp(" : "VD_BOOL(");
        temp->GenerateCode(gen, type, &text, 0);
        text.Append(type == DtypeStr ? ", " : op);
        WriteCaseValue(gen, e, type, &text, narrowed, type != DtypeStr);
        if (type == DtypeStr) text.Printf(", VD_FALSE)%s0", op);
        if (joined) text.Append(")");
    };
    text.Append("(");
    bound(lower, " >= ");
    if (type == DtypeStr) {
        text.Append(" &\n");
        gen->EmitIndent(depth, &text);
    } else {
        text.Append(joined ? " & " : " && ");
    }
    bound(upper, " <= ");
    text.Append(")");
    order.Write(&text, out);
}

// One value of a case compared with the temporary: a truth value that the case's values
// join with ||, as a C programmer joins them, so that the C compiler branches on each
// comparison instead of computing every one.
void WriteValueTest(CodeGen* gen, Code* out, ExprTerm* temp, Expression* value, int32_t type,
                    uint32_t depth, bool narrowed) {
    if (value->Kind() == ExprKindRange) {
        WriteRangeTest(gen, out, temp, static_cast<ExprRange*>(value), type, depth, narrowed);
        return;
    }
    auto item = [&](Expression* e) { e->GenerateCode(gen, type, out, 0); };
    auto* test = value->Kind() == ExprKindUnary ? static_cast<ExprUnary*>(value) : nullptr;
    Expression* operand = test ? test->Operand() : value;
    if (!operand) ThrowInternal("missing Case expression", value->Line());
    const char* op = OperatorText(test ? test->Operator() : OpEq);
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
        if (narrowed)
            WriteCaseValue(gen, operand, type, out, true, false);
        else
            item(operand);
    }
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
    cValueTemp->EmitCDefinition(depth + 1, gen, out, LocalDefinitionFlags());
    out->Append("\n");
    cValueTemp->EmitClear(gen, out);
    gen->EmitIndent(depth + 1, out);
    temp->AssignCode(gen, out, selection);
    out->Append("\n");
    bool firstCase = true;
    const bool narrowed = TestsOnStack();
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
            // TQVM code tests the values in turn and stops at the first that holds: one
            // that calls a routine is called only when the values before it did not hold.
            for (ExprList* node = values; node; node = node->Next()) {
                if (node != values) {
                    out->Append(" ||\n");
                    gen->EmitIndent(depth + 3, out);
                }
                WriteValueTest(gen, out, temp.get(), node->GetExpression(), type, depth + 3,
                               narrowed);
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
