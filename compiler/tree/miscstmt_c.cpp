// C text of console output and of the multi-way branch.
#include <cstdint>

#include "compiler/core/code.h"
#include "common/util/dtype.h"
#include "compiler/model/variable.h"
#include "compiler/routines/label.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/jumps.h"
#include "compiler/tree/miscstmt.h"
#include "compiler/tree/term.h"
#include "compiler/tree/unary.h"

namespace {

// The runtime routine that sends a value of a type, the type the value is written in,
// and what follows it (the signed flag).
struct SendRoutine {
    const char* routine;
    int32_t asType;
    const char* after;
};

bool RoutineFor(int32_t type, SendRoutine& send) {
    switch (type) {
    case DtypeBool: send = {"vdSendBoolVal", type, ""}; return true;
    case DtypeByte: send = {"vdSendByteVal", type, ""}; return true;
    // A Bit or a Nibble is the low bits of a byte: the checks let it through as any number.
    case DtypeBit:
    case DtypeNibble: send = {"vdSendByteVal", type, ""}; return true;
    case DtypeInt: send = {"vdSendWordVal", type, ", 1"}; return true;
    case DtypeLong: send = {"vdSendDwordVal", type, ", 1"}; return true;
    case DtypeUInt: send = {"vdSendWordVal", type, ", 0"}; return true;
    case DtypeULong: send = {"vdSendDwordVal", type, ", 0"}; return true;
    case DtypeSng: send = {"vdSendFloatValDef", type, ""}; return true;
    case DtypeDoub:
        send = {TargetDoubleType == DtypeDoub ? "vdSendDoubValDef" : "vdSendFloatValDef", type, ""};
        return true;
    case DtypeStr: send = {"vdSendString", type, ""}; return true;
    case DtypeEnumMbr:
    case DtypeEnum: send = {"vdSendWordVal", DtypeUInt, ", 0"}; return true;
    // The C character types of imported declarations print as numbers.
    case DtypeChar:
    case DtypeSChar: send = {"vdSendWordVal", DtypeInt, ", 1"}; return true;
    default: return false;
    }
}

}  // namespace

bool DebugPrintSendCall(CodeGen* gen, Code* out, int32_t depth, Expression* item) {
    if (!out || !item) return false;
    auto* term = item->Kind() == ExprKindTerm ? static_cast<ExprTerm*>(item) : nullptr;
    Variable* variable = term ? term->VariableOf() : nullptr;
    int32_t selecting = item->DataType();
    if (variable && term->TermClass() != TermDataAddress && term->TermClass() != TermCodeAddress)
        selecting = variable->DataType();
    const auto indent = static_cast<uint32_t>(depth);
    // A Byte array in RAM written without all its indexes is sent as text.
    if (term && term->TermClass() == TermArrayRef && item->DataType() == DtypeByte && variable &&
        variable->Kind() != SymPersistent && variable->Kind() != SymProgMem &&
        static_cast<uint32_t>(term->ArgCount()) < variable->DimensionCount()) {
        gen->EmitIndent(indent, out);
        out->Append("vdSendStr((const char *)");
        item->GenerateCode(gen, DtypeRef, out, 0);
        out->Append(");\n");
        return true;
    }
    // A number of no declared type is sent as the type it computes in.
    if (selecting == DtypeIntegral) selecting = UntypedComputeType(item);
    SendRoutine send;
    if (!RoutineFor(selecting, send)) return false;
    if (selecting == DtypeStr) {
        Code own(out->codeType);
        if (item->GenerateOutputCode(gen, &own, 0)) {
            own.CopyReindented(indent, out, true);
            return true;
        }
    }
    gen->EmitIndent(indent, out);
    out->Printf("%s(", send.routine);
    item->GenerateCode(gen, send.asType, out, 0);
    out->Printf("%s);\n", send.after);
    return true;
}

// The index selects a goto: 0 the first label, 1 the second; any other value continues
// after the statement. As in TQVM code, the index is a Byte: a wider one counts by its
// low byte.
void StmtBranch::GenerateC(CodeGen* gen, Code* out) {
    const auto depth = static_cast<uint32_t>(Depth());
    gen->EmitIndent(depth, out);
    out->Append("switch ((uint8_t)(");
    index->GenerateCode(gen, DtypeByte, out, 0);
    out->Append("))\n");
    gen->EmitIndent(depth, out);
    out->Append("{\n");
    uint32_t n = 0;
    for (ExprList* node = destinations; node && n < count; node = node->Next()) {
        auto* term = static_cast<ExprTerm*>(node->GetExpression());
        StmtLabel* label = Destination(FindLabel(term->Text()));
        if (!label) continue;
        Code collected(out->codeType);
        CollectJumpCode(gen, &collected, this, label->GetBlock(), gosub);
        gen->EmitIndent(depth, out);
        out->Printf("case %u:", n++);
        if (collected.Size() != 0) {
            out->Append("\n");
            collected.CopyReindented(depth + 1, out, true);
            gen->EmitIndent(depth + 1, out);
        } else {
            out->Append(" ");
        }
        out->Append("goto ");
        label->GetLabel()->EmitCName(gen, out, 0);
        out->Append(";\n");
    }
    gen->EmitIndent(depth, out);
    out->Append("}\n");
}
