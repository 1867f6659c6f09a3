// Qualified terms in C text: a member named through its variable, or read and written
// at its offset in a variable of another memory.
#include <memory>

#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/model/variable.h"
#include "compiler/tree/qualterm.h"

// A variable that C can name takes the links as its member path; one of another memory
// is read at the member's offset.
void ExprQualTerm::WriteCMemberRef(CodeGen* gen, Code* code, bool address) {
    Variable* head = Head();
    if (!head) ThrowInternal("missing sym node", line, GetModule());
    if (head->IsDirectlyNamed()) {
        head->EmitStrDesc(gen, code, arguments, next, address);
        return;
    }
    int32_t memberType = 0;
    std::unique_ptr<Expression> offset(MemberOffset(memberType, false));
    if (!offset) ThrowInternal("failed to generate structure offset expression", line, GetModule());
    head->EmitReadText(gen, code, address ? DtypeRef : memberType, offset.get());
}

void ExprQualTerm::AssignCode(CodeGen* gen, Code* code, Expression* value) {
    if (!SelectsMember()) {
        LastLink()->ExprTerm::AssignCode(gen, code, value);
        return;
    }
    Variable* head = Head();
    const int32_t type = LastLink()->DataType();
    if (head->IsDirectlyNamed()) {
        head->EmitStrAssign(gen, code, type, arguments, next, value);
        return;
    }
    int32_t memberType = 0;
    std::unique_ptr<Expression> offset(MemberOffset(memberType, false));
    if (!offset) ThrowInternal("failed to generate structure offset expression", line, GetModule());
    head->EmitAssignAt(gen, code, type, value, offset.get());
}

void ExprQualTerm::AssignStringCode(CodeGen* gen, Code* code, Expression* value) {
    if (DataType() != DtypeStr)
        ThrowInternal("unsupported variable type for assignment", line, GetModule());
    AssignCode(gen, code, value);
}
