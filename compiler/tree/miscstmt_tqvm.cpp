// TQVM code of the multi-way branch.
#include <vector>

#include "common/util/dtype.h"
#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/jumps.h"
#include "compiler/tree/miscstmt.h"
#include "compiler/tree/term.h"

void StmtBranch::GenerateCode(CodeGen* gen, Code* out) {
    if (!gen || !out) return;
    Statement::GenerateCode(gen, out);
    if (out->IsC())
        GenerateC(gen, out);
    else
        GenerateVm(gen, out);
    MarkCodeEnd(out);
}

// The index is compared with each destination's position in turn; an index past the last
// destination goes on after the statement. ON ... GOSUB pushes the address after the
// statement before it jumps.
void StmtBranch::GenerateVm(CodeGen* gen, Code* out) {
    index->GenerateCode(gen, DtypeByte, out, 0);
    std::vector<uint32_t> returnPushes;
    uint32_t position = 0;
    for (ExprList* node = destinations; node && position < count; node = node->Next()) {
        auto* term = dynamic_cast<ExprTerm*>(node->GetExpression());
        StmtLabel* label = term ? Destination(FindLabel(term->Text())) : nullptr;
        if (!label) continue;
        out->EmitByte(DUP_B);
        out->EmitOpByte(PSHI_B, position++);
        out->EmitByte(CMPEQ_B);
        const uint32_t skip = out->Size();
        out->EmitOpWord(BRA_F, 0);
        out->EmitByte(DROP_B);
        Code collected(out->codeType);
        CollectJumpCode(gen, &collected, this, label->GetBlock(), gosub);
        out->AppendCode(&collected, 0);
        if (gosub) {
            returnPushes.push_back(out->Size());
            out->AddAddressFixup(out->Size() + 1, false);
            out->EmitOpWord(PSHI_W, 0);
        }
        out->EmitJump(JMP, label);
        out->PutWord(skip + 1, out->Size() - (skip + 3));
    }
    out->EmitByte(DROP_B);
    for (uint32_t push : returnPushes) out->PutWord(push + 1, out->length);
}
