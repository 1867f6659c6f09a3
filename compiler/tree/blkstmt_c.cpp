// C text shared by the block statements: the end labels of loops and the labels of the
// end points that Exit statements jump to.
#include "compiler/core/code.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/blkstmt.h"
#include "compiler/tree/jumps.h"

void StmtBlock::EndLabelName(CodeGen* gen, Code* out) const {
    if (!WritesC(gen) || !out) return;
    const int32_t kind = Kind();
    const char* loop = kind == StmtKindFor                           ? "For"
                       : kind == StmtKindDo || kind == StmtKindWhile ? "Do"
                                                                     : "";
    out->Printf("end%s%lu", loop, static_cast<unsigned long>(line));
}

void StmtBlock::EmitJumpToEnd(CodeGen* gen, Code* out, Statement* from) {
    if (!from || !out || !WritesC(gen)) return;
    out->Append("goto ");
    EndLabelName(gen, out);
    out->Append(";\n");
    endLabelUsed = 1;
}

// A label always stands before a statement, here an empty one.
void StmtMultiPass::EmitEndLabel(CodeGen* gen, Code* out) {
    if (!endLabelUsed || !out || !WritesC(gen)) return;
    EndLabelName(gen, out);
    out->Append(":\n");
    gen->EmitIndent(static_cast<uint32_t>(Depth()), out);
    out->Append(";\n");
}

bool StmtMultiPass::EmitExitLabels(CodeGen* gen, Code* out, bool emptyStatement) {
    if (!out || !WritesC(gen)) return false;
    bool written = false;
    const StmtList* exitPoints = ReadFlowExtras().exitPoints;
    for (int32_t i = 0; exitPoints && i < exitPoints->Count(); i++) {
        Statement* point = exitPoints->At(i);
        if (!point || point->Kind() != StmtKindEnd) continue;
        static_cast<StmtEnd*>(point)->EmitExitLabel(gen, out);
        out->Append(":\n");
        if (emptyStatement) {
            gen->EmitIndent(static_cast<uint32_t>(Depth()), out);
            out->Append(";\n");
        }
        written = true;
    }
    return written;
}
