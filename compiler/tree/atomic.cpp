// Begin Atomic ... End Atomic: the body runs with interrupts disabled; every way out of
// the block (its end, Goto, Exit) enables them again through its clean-up.
#include "compiler/core/code.h"
#include "compiler/output/vminstr.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/blkstmt.h"

StmtAtomic::StmtAtomic(Block* parent) : StmtBlock(parent) {}

int32_t StmtAtomic::Kind() const { return StmtKindAtomic; }

// A block whose statements all went generates nothing, so that no disable is left
// without its enable.
void StmtAtomic::GenerateCode(CodeGen* gen, Code* out) {
    if (!out) return;
    if (!reachable || !InUse()) {
        Statement::GenerateCode(gen, out);
        return;
    }
    if (!out->IsC()) {
        RequireVersionNumbers(2, 4, 0);
        Statement::GenerateCode(gen, out);
        out->EmitOpByte(SCALL, SC_DSBL_INT);
        MarkCodeEnd(out);
        Block::GenerateCode(gen, out);
        return;
    }
    Statement::GenerateCode(gen, out);
    gen->EmitIndent(static_cast<uint32_t>(Depth()), out);
    out->Append("vdBeginAtomic\n");
    gen->atomicNesting++;
    EmitLocalDefinitions(gen, out);
    Block::GenerateCode(gen, out);
    if (gen->atomicNesting) gen->atomicNesting--;
    MarkCodeEnd(out);
}

// Every way out of the block enables the interrupts again: its end, and the Goto and
// Exit statements that leave it, which run this clean-up.
void StmtAtomic::EmitSymbolCleanup(CodeGen* gen, Code* out) {
    if (!out) return;
    if (out->IsC()) {
        gen->EmitIndent(static_cast<uint32_t>(Depth()), out);
        out->Append("vdEndAtomic\n");
    } else {
        out->EmitOpByte(SCALL, SC_ENBL_INT);
    }
    Block::EmitSymbolCleanup(gen, out);
}

void StmtAtomic::GenerateEpilogue(CodeGen* gen, Code* out) {
    Block::GenerateEpilogue(gen, out);
    if (out && out->IsC()) EmitUndefs(gen, out);
}

void StmtAtomic::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*sBegin Atomic\n", indent, "");
    Block::Dump(file, indent + 3);
    std::fprintf(file, "%*sEndAtomic\n", indent, "");
}
