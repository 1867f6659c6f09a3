// Begin Atomic ... End Atomic: the body runs with interrupts disabled; every way out of
// the block (its end, Goto, Exit) enables them again through its clean-up.
#include "compiler/tree/blkstmt.h"

StmtAtomic::StmtAtomic(Block* parent) : StmtBlock(parent) {}

int32_t StmtAtomic::Kind() const { return StmtKindAtomic; }

void StmtAtomic::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*sBegin Atomic\n", indent, "");
    Block::Dump(file, indent + 3);
    std::fprintf(file, "%*sEndAtomic\n", indent, "");
}

// NOT-BUILT: the interrupt disable and enable around the body.
void StmtAtomic::GenerateCode(CodeGen* gen, Code* out) { Block::GenerateCode(gen, out); }
void StmtAtomic::EmitSymbolCleanup(CodeGen* gen, Code* out) { Block::EmitSymbolCleanup(gen, out); }
void StmtAtomic::GenerateEpilogue(CodeGen* gen, Code* out) { Block::GenerateEpilogue(gen, out); }
