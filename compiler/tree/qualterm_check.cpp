// Qualified terms: the check of each link, the mode given to the last one only.
#include "compiler/core/errlist.h"
#include "compiler/model/variable.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/qualterm.h"

// NOT-BUILT: the access checks of class members ("_this" prefixes, members reached
// through an object) and of methods come with the classes.
int32_t ExprQualTerm::Check(int32_t mode, uint32_t flags) {
    if (checked) return 0;
    bool head = true;
    for (ExprQualTerm* link = this; link; link = link->next, head = false) {
        if (const int32_t errors = link->CheckLink(link->next ? 0 : mode, flags, head)) {
            link->dataType = DtypeUndefined;
            dataType = DtypeUndefined;
            return errors;
        }
    }
    if (next) dataType = LastLink()->DataType();
    return 0;
}

// An undefined link after the first is no identifier or structure member; a member
// reference checks that its member is visible here.
int32_t ExprQualTerm::CheckLink(int32_t mode, uint32_t flags, bool head) {
    if (termClass == TermUndefined && !head && !symbol) {
        Expression::Check(mode, flags);
        const int32_t errors = arguments ? arguments->CheckAll(flags) : 0;
        return errors + ReportExprError(this, MsgError,
                                        "reference to undefined identifier or structure member "
                                        "\"%s\"",
                                        ExprTerm::Text());
    }
    int32_t errors = ExprTerm::Check(mode, flags);
    if (!errors && symbol && symbol->Kind() == SymStructRef)
        errors += symbol->CheckAccess(block, line);
    return errors;
}
