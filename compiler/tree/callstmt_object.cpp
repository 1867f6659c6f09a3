// A call statement of a method through an object ("Call o.Method(a)"): the chain without
// its last link is the object; the method is checked for the access this call makes. A
// routine of a namespace is called by its qualified name.
#include "common/util/dtype.h"
#include "compiler/core/block.h"
#include "compiler/core/errlist.h"
#include "compiler/core/flagwords.h"
#include "compiler/model/method.h"
#include "compiler/model/usertype.h"
#include "compiler/model/variable.h"
#include "compiler/tree/callstmt.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/qualterm.h"

// The head names an object (a variable of a class type, known once it is checked).
bool StmtCall::CallsThroughObject(ExprTerm* term) {
    if (!dynamic_cast<ExprQualTerm*>(term) || !block) return false;
    const char* head = term->ExprTerm::Text();
    auto* variable = AsVariable(head ? FindHelperProc(head, nullptr) : nullptr);
    if (!variable) return false;
    if (!variable->CheckDone()) variable->Check();
    return variable->DataType() == DtypeClass;
}

// "Geo.Show" names the routine Show of the namespace Geo, where the call looks it up.
bool StmtCall::TakeNamespaceRoutine(ExprTerm* term) {
    const char* head = term->ExprTerm::Text();
    Symbol* scope = head ? FindHelperProc(head, nullptr) : nullptr;
    const int32_t last = term->LinkCount() - 1;
    for (int32_t i = 1; scope && scope->Kind() == SymNamespace && i < last; i++) {
        const char* text = term->Link(i)->ExprTerm::Text();
        if (text && text[0] == '.') text++;
        scope = text ? static_cast<Namespace*>(scope)->FindSymbol(text, nullptr, 4) : nullptr;
    }
    if (!scope || scope->Kind() != SymNamespace) return false;
    nameScope = static_cast<Namespace*>(scope);
    return true;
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
    name = method->Name();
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
