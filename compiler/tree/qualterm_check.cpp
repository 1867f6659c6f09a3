// Qualified terms: the check of each link, the mode given to the last one only.
#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/core/errlist.h"
#include "compiler/core/flagwords.h"
#include "compiler/core/module.h"
#include "compiler/model/classmember.h"
#include "compiler/model/method.h"
#include "compiler/model/structref.h"
#include "compiler/model/variable.h"
#include "compiler/routines/procedure.h"

#include "compiler/tree/exprlist.h"
#include "compiler/tree/qualterm.h"

// The head's indexes against the head variable, each link's against its member.
int32_t ExprQualTerm::CheckBounds() {
    int32_t warnings = IndexBoundsCheck(Head());
    for (ExprQualTerm* link = next; link; link = link->next)
        warnings += link->IndexBoundsCheck(AsVariable(link->symbol));
    return warnings;
}

int32_t ExprQualTerm::Check(int32_t mode, uint32_t flags) {
    if (checked) return 0;
    bool head = true;
    ExprQualTerm* before = nullptr;
    int32_t position = 0;
    for (ExprQualTerm* link = this; link; before = link, link = link->next, head = false) {
        const int32_t linkMode = link->next ? 0 : mode;
        int32_t errors = link->CheckLink(linkMode, flags, head);
        if (!errors && before) errors += link->CheckClassLink(before, linkMode, ++position);
        if (errors) {
            link->dataType = DtypeUndefined;
            dataType = DtypeUndefined;
            return errors;
        }
    }
    if (next) dataType = LastLink()->DataType();
    return 0;
}

// A member of an object is checked for the access through the object before it; a
// method for the call this makes.
int32_t ExprQualTerm::CheckClassLink(ExprQualTerm* before, int32_t mode, int32_t position) {
    Variable* object = before->ExprTerm::VariableOf();
    if (symbol && symbol->Kind() == SymMethod)
        return static_cast<Method*>(symbol)->CheckAccess(object, GetProcedure(), block, line,
                                                         GetStatement());
    auto* reference = dynamic_cast<ClassRef*>(symbol);
    if (!reference) return 0;
    if (position == 1) return reference->CheckAccessViaObject(object, mode, block, line);
    return reference->CheckAccess(GetProcedure(), mode, block, line);
}

// An undefined link after the first is no identifier or structure member; a member
// reference checks that its member is visible here.
int32_t ExprQualTerm::CheckLink(int32_t mode, uint32_t flags, bool head) {
    if (termClass == TermUndefined && !head && !symbol) {
        Expression::Check(mode, flags);
        const int32_t errors = arguments ? arguments->CheckAll(flags) : 0;
        const char* text = ExprTerm::Text();
        // A member of the method's own object, named behind "_this.".
        if ((GetOptionFlags() & OptObjects) && HasQualifierPrefix(text, "_this"))
            return errors + ReportExprError(this, MsgError,
                                            "reference to undefined class member \"%s\"", text + 6);
        return errors + ReportExprError(this, MsgError,
                                        "reference to undefined identifier or structure member "
                                        "\"%s\"",
                                        text);
    }
    if (int32_t errors = CheckProperty()) {
        Expression::Check(mode, flags);
        return errors;
    }
    if (termClass == TermDataAddress && arguments) return CheckElementAddress(mode, flags);
    int32_t errors = ExprTerm::Check(mode, flags);
    if (!errors && symbol && symbol->Kind() == SymStructRef)
        errors += symbol->CheckAccess(block, line);
    if (!errors && head) errors += CheckOwnMemberAccess(next ? 0 : mode);
    return errors;
}

// The DataAddress of an element: its indexes are checked as the array's.
int32_t ExprQualTerm::CheckElementAddress(int32_t mode, uint32_t flags) {
    Expression::Check(mode, flags);
    int32_t errors = symbol->Check();
    errors += static_cast<Variable*>(symbol)->CheckIndexing(block, line, arguments, 0);
    return errors ? errors : CheckDataAddress();
}

// An address property names a data item (a Bit or Nibble member only on a byte boundary),
// or a routine of the program.
int32_t ExprQualTerm::CheckProperty() {
    const char* name = ExprTerm::Text();
    if (termClass == TermDataAddress) {
        auto* variable = AsVariable(symbol);
        if (!variable)
            return ReportExprError(this, MsgError,
                                   "the DataAddress property can only be used with a data item");
        if (LanguageMode() == LangBasicX && variable->Kind() != SymProgMem)
            return ReportExprError(
                this, MsgError,
                "use of the DataAddress property for \"%s\" is not supported for BasicX", name);
        auto* member = dynamic_cast<StructRef*>(variable);
        uint32_t bits = 0;
        if (member) member->MemberOffset(&bits);
        if (bits && TypeHasAttr(variable->DataType(), AttrSubByte))
            return ReportExprError(this, MsgError,
                                   "the DataAddress property cannot be used for variables of type "
                                   "\"%s\" unless they are byte-aligned",
                                   DataTypeName(variable->DataType()));
        return 0;
    }
    if (termClass != TermCodeAddress && termClass != TermStackSize) return 0;
    const char* word = termClass == TermCodeAddress ? "CodeAddress" : "StackSize";
    auto* routine = dynamic_cast<Procedure*>(symbol);
    if (!routine)
        return ReportExprError(
            this, MsgError, "the %s property can only be used with a subroutine or function", word);
    Module* module = GetModule();
    if (routine->IsBuiltIn() && !(module && IsCCodeType(module->CodeGenKind())))
        return ReportExprError(this, MsgError,
                               "the %s property cannot be used with built-in routines", word);
    return 0;
}
