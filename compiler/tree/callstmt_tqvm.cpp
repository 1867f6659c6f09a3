// Code of call statements and task starts: the routine generates its call; a task start
// pushes the task's address, its stack and the stack's size for the system call. TQVM
// code here, C text in callstmt_c.cpp.
#include "compiler/core/code.h"
#include "common/util/dtype.h"
#include "compiler/core/errlist.h"
#include "compiler/model/variable.h"
#include "compiler/output/vminstr.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/callstmt.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"

void StmtCall::GenerateCode(CodeGen* gen, Code* out) {
    if (!out || handled) return;
    Statement::GenerateCode(gen, out);
    if (!target) ThrowInternal("missing Call target", line, GetModule());
    Procedure* caller = GetProcedure();
    target->LinkCall(caller);
    if (target->Flags() & ProcInline) target->PlaceInlineFrame(caller, this, out);
    target->SetCallSiteBase(addressExpr);
    target->SetCallObject(object);
    target->NoteCallName(object ? nullptr : name);
    if (out->IsC())
        GenerateC(gen, out);
    else
        target->EmitCall(gen, DtypeSub, caller, line, args, out);
    target->SetCallSiteBase(nullptr);
    target->SetCallObject(nullptr);
    MarkCodeEnd(out);
}

void StmtCallTask::GenerateCode(CodeGen* gen, Code* out) {
    if (!out) return;
    Statement::GenerateCode(gen, out);
    if (!task) ThrowInternal("missing CallTask target", line, GetModule());
    if (out->IsC())
        GenerateC(gen, out);
    else
        GenerateVm(gen, out);
    MarkCodeEnd(out);
}

// Without a size the stack runs from its address to the end of the address space.
void StmtCallTask::GenerateVm(CodeGen* gen, Code* out) {
    const bool withParams = args && task->ParamBytes() > 0;
    if (args) task->EmitTaskParams(gen, out, args);
    task->EmitRef(out, PSHI_W, 2);
    if (stackVariable)
        stackVariable->EmitVmAddressOp(out, PSHI_W, 0, 2);
    else if (stack)
        stack->GenerateCode(gen, DtypeUInt, out, 0);
    else
        ThrowInternal("missing CallTask stack", line, GetModule());
    if (size) {
        size->GenerateCode(gen, DtypeUInt, out, 0);
    } else if (stackVariable && stackVariable->Kind() != SymParameter) {
        out->EmitOpWord(PSHI_W, stackVariable->TotalSize());
    } else {
        out->EmitByte(DUP_W);
        out->EmitByte(NEG_I);
        out->EmitOpWord(PSHI_W, 0xFFFF);
        out->EmitByte(ADD_W);
    }
    if (!withParams) {
        out->EmitOpByte(SCALL, SC_TASK_START);
        return;
    }
    out->EmitOpWord(PSHI_W, static_cast<uint32_t>(task->ParamBytes()));
    out->EmitOpByte(SCALL, SC_TASK_START_EX);
    RequireVersionNumbers(1, 3, 1);
    EmitAfterCall(gen, DtypeSub, args, out, nullptr, true);
}
