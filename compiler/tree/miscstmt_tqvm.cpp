// TQVM code of the multi-way branch.
#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/miscstmt.h"

void StmtBranch::GenerateCode(CodeGen* gen, Code* out) {
    if (!gen || !out) return;
    Statement::GenerateCode(gen, out);
    if (out->IsC())
        GenerateC(gen, out);
    else
        GenerateVm(gen, out);
    MarkCodeEnd(out);
}

// NOT-BUILT: the jump through the table of label addresses in program memory, which
// needs the program-memory data items; the statement is refused at code generation.
void StmtBranch::GenerateVm(CodeGen*, Code*) {
    ThrowInternal("branch tables in program memory are not available", line, GetModule());
}
