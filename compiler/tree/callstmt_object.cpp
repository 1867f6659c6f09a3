// A call statement of a method through an object ("Call o.Method(a)"): the chain without
// its last link is the object; the method is checked for the access this call makes.
#include "common/util/dtype.h"
#include "compiler/core/block.h"
#include "compiler/core/errlist.h"
#include "compiler/core/flagwords.h"
#include "compiler/model/method.h"
#include "compiler/model/variable.h"
#include "compiler/tree/callstmt.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/qualterm.h"

// The head names an object (a variable of a class type, known once it is checked).
bool StmtCall::CallsThroughObject(ExprTerm* term) {
    if (!dynamic_cast<ExprQualTerm*>(term) || !block) return false;
    const char* head = term->ExprTerm::Text();
    auto* variable = dynamic_cast<Variable*>(head ? FindHelperProc(head, nullptr) : nullptr);
    if (!variable) return false;
    if (!variable->CheckDone()) variable->Check();
    return variable->DataType() == DtypeClass;
}

int32_t StmtCall::CheckMethodCall(ExprTerm* term) {
    auto* chain = static_cast<ExprQualTerm*>(term);
    int32_t errors = chain->InferType(0);
    auto* method = dynamic_cast<Method*>(chain->GetSymbol());
    if (errors || !method) {
        if (args) errors += args->CheckAll(0);
        if (!errors) errors += chain->Check(1, 0);
        return errors ? errors : Error(MsgError, "invalid subroutine invocation");
    }
    // The last link is the method: its arguments are the call's, the rest the object.
    ExprQualTerm* last = chain->DetachLast();
    args = last->DetachArguments();
    ownsArgs = 1;
    delete last;
    name = const_cast<char*>(method->Name());
    ownsName = 0;
    object = chain;
    if (args) {
        args->SetContext(block, nullptr);
        errors += args->InferTypes(1);
    }
    errors += chain->Check(3, 0);
    if (errors) return errors;
    errors += CheckTarget(method);
    if (errors) return errors;
    return method->CheckAccess(chain->VariableOf(), GetProcedure(), block, line, this);
}
