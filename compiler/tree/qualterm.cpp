// Qualified terms: the chain of links, the queries that answer for the whole chain, and
// the binding that folds the links a symbol covers.
#include "compiler/tree/qualterm.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/core/symtab.h"
#include "compiler/model/variable.h"
#include "compiler/tree/exprlist.h"

namespace {

bool IsVariableOrArray(int32_t termClass) {
    return termClass == TermVarRef || termClass == TermArrayRef;
}

}  // namespace

ExprQualTerm::ExprQualTerm(const char* name, ExprList* args, bool parenthesised, bool copy,
                           Block* block)
    : ExprTerm(block) {
    termClass = TermName;
    dataType = 0;
    arguments = args;
    this->parenthesised = parenthesised ? 1 : 0;
    SetText(name, copy, -1);
}

ExprQualTerm::ExprQualTerm(const ExprQualTerm& other)
    : ExprTerm(other),
      boundClass(other.boundClass),
      boundType(other.boundType),
      boundSymbol(other.boundSymbol),
      next(other.next ? static_cast<ExprQualTerm*>(other.next->Clone(true)) : nullptr),
      nameOffset(other.nameOffset),
      bound(other.bound),
      property(other.property) {
    // A link keeps its own text: after binding it is the dotted prefix, not a name.
    if (other.value.text && !IsLiteralClass(other.termClass))
        SetText(other.value.text, true, other.textLength);
}

ExprQualTerm::~ExprQualTerm() { delete next; }

// A chain bound before (the expression of a With block, cloned) binds again with the
// new link.
void ExprQualTerm::AppendQualifier(ExprQualTerm* link) {
    ExprQualTerm* last = this;
    for (; last->next; last = last->next) last->Unbind();
    last->Unbind();
    last->next = link;
}

// Back to the link's own part, unbound.
void ExprQualTerm::Unbind() {
    if (!bound && termClass == TermName) return;
    if (termClass != TermName) {
        const std::string own = OwnPart();
        SetText(own.c_str(), true, -1);
    }
    nameOffset = 0;
    termClass = TermName;
    dataType = 0;
    symbol = nullptr;
    boundClass = TermNone;
    boundType = 0;
    boundSymbol = nullptr;
    bound = 0;
    checked = false;
}

std::string ExprQualTerm::OwnPart() const {
    const char* text = ExprTerm::Text() ? ExprTerm::Text() : "";
    return text + std::min<int32_t>(nameOffset, static_cast<int32_t>(std::strlen(text)));
}

Expression* ExprQualTerm::Clone(bool keepRefs) const { return CopyOf(*this, keepRefs); }

// The passes that walk operands reach the rest of the chain.
ExprOperands ExprQualTerm::GetOperands() const { return {next, nullptr, arguments}; }

// ---- Queries of the chain ----

ExprTerm* ExprQualTerm::LastLink() {
    ExprQualTerm* last = this;
    while (last->next) last = last->next;
    return last;
}

int32_t ExprQualTerm::LinkCount() const { return 1 + (next ? next->LinkCount() : 0); }

ExprTerm* ExprQualTerm::Link(int32_t position) {
    if (position == 0) return this;
    return next && position > 0 ? next->Link(position - 1) : nullptr;
}

const char* ExprQualTerm::Text() const { return next ? next->Text() : ExprTerm::Text(); }

int32_t ExprQualTerm::ArgCount() const { return next ? next->ArgCount() : ExprTerm::ArgCount(); }

Symbol* ExprQualTerm::GetSymbol() const { return next ? next->GetSymbol() : symbol; }

Variable* ExprQualTerm::VariableOf() const {
    return next ? next->VariableOf() : ExprTerm::VariableOf();
}

int32_t ExprQualTerm::RawType() const { return next ? next->RawType() : ExprTerm::RawType(); }

int32_t ExprQualTerm::ConcreteType(uint32_t size) const {
    return next ? next->ConcreteType(size) : ExprTerm::ConcreteType(size);
}

bool ExprQualTerm::IsPlainName() const { return !next && !arguments && !parenthesised; }

ExprQualTerm* ExprQualTerm::DetachLast() {
    if (!next) return nullptr;
    ExprQualTerm* before = this;
    while (before->next->next) before = before->next;
    ExprQualTerm* last = before->next;
    before->next = nullptr;
    dataType = next ? LastLink()->DataType() : boundType;
    return last;
}

bool ExprQualTerm::SameAs(Expression* other) {
    auto* chain = dynamic_cast<ExprQualTerm*>(other);
    if (!chain || chain->boundClass != boundClass || chain->boundType != boundType ||
        chain->boundSymbol != boundSymbol || !ExprTerm::SameAs(other))
        return false;
    if (!next || !chain->next) return !next && !chain->next;
    return next->SameAs(chain->next);
}

// Only constants, enumeration members and address properties fold: they are one link.
bool ExprQualTerm::Fold(int32_t wanted, int32_t mode) {
    return !next && ExprTerm::Fold(wanted, mode);
}

bool ExprQualTerm::Evaluate(ValueStack* stack, int32_t mode, int32_t wanted) {
    return !next && ExprTerm::Evaluate(stack, mode, wanted);
}

// Each link's own part, with its arguments.
char* ExprQualTerm::ToString(char* text, uint32_t flags) {
    for (ExprQualTerm* link = this; link; link = link->next) {
        text = StrAppendN(text, link->OwnPart().c_str());
        if (!link->arguments && !link->parenthesised) continue;
        text = StrAppendN(text, "(");
        if (link->arguments) text = link->arguments->ToString(text, flags);
        text = StrAppendN(text, ")");
    }
    return text;
}

// A String read of a member leaves one value; a routine a link calls lays out its body.
int32_t ExprQualTerm::MarkUsage(int32_t mode) {
    int32_t count = 0;
    for (ExprQualTerm* link = this; link; link = link->next) {
        if (link->symbol) link->symbol->MarkUsed();
        if (link->arguments) count += link->arguments->MarkUsage(mode);
        count += link->MarkCalledRoutine();
    }
    if (DataType() == DtypeStr && VariableOf()) count++;
    return count;
}

bool ExprQualTerm::MarkVarAccess(int32_t pass, int32_t type, int32_t flag, Block* from) {
    if (pass == 2 && flowSettled) return true;
    bool agreed = true;
    bool settled = true;
    for (ExprQualTerm* link = this; link; link = link->next) {
        agreed =
            link->ExprTerm::MarkVarAccess(pass, link->next ? DtypeAny : type, flag, from) && agreed;
        settled = settled && link->flowSettled;
    }
    if (pass == 1) flowSettled = settled;
    return agreed;
}

Variable* ExprQualTerm::Head() const {
    return boundSymbol ? AsVariable(boundSymbol) : nullptr;
}

// ---- Binding ----

int32_t ExprQualTerm::InferType(int32_t mode) {
    if (bound) return 0;
    bound = 1;
    const int32_t errors = BindLinks("", mode, true);
    if (next) dataType = LastLink()->DataType();
    if (errors) dataType = DtypeUndefined;
    return errors;
}

// A last link ".DataAddress", ".CodeAddress" or ".@" is the property of the one before.
int32_t ExprQualTerm::TakePropertyLink() {
    if (!next || next->next || LanguageMode() == LangPBasic) return 0;
    const int32_t kind = Module::AddressSuffixKind(next->ExprTerm::Text());
    if (!kind) return 0;
    int32_t errors = 0;
    if (next->arguments && !next->parenthesised)
        errors += ReportExprError(this, MsgError, "invalid indexing of qualifier \"%s\"",
                                  next->ExprTerm::Text());
    if (next->arguments && !arguments) {
        arguments = next->arguments;
        parenthesised = next->parenthesised;
        next->arguments = nullptr;
    }
    property = kind;
    delete next;
    next = nullptr;
    return errors;
}

// The deepest link binds first; each link binds the dotted text up to its own part.
int32_t ExprQualTerm::BindLinks(const std::string& prefix, int32_t mode, bool head) {
    int32_t errors = TakePropertyLink();
    const std::string full = prefix + OwnPart();
    nameOffset = static_cast<int16_t>(prefix.size());
    if (next) errors += next->BindLinks(full, mode, false);
    SetText(full.c_str(), true, -1);
    // A property link names its routine or variable: no use of its value.
    if (termClass == TermName) errors += BindName(next || property ? 0 : mode, LookupDotted);
    if (property && symbol) SetPropertyClass(property);
    boundClass = termClass;
    boundType = dataType;
    boundSymbol = symbol;
    while (next && FoldsNext(head)) errors += FoldNext();
    return errors;
}

// The following link names what this one only qualifies: a variable of a scope, an
// enumeration member, or a symbol found after a head that names none.
bool ExprQualTerm::FoldsNext(bool head) const {
    if (IsVariableOrArray(next->boundClass) && termClass != TermDataAddress &&
        dataType != DtypeStruct && dataType != DtypeClass)
        return true;
    if (next->boundClass == TermEnumMember) return true;
    return head && termClass == TermUndefined && next->symbol;
}

// This link takes over the following one: its text, binding, symbol and arguments.
int32_t ExprQualTerm::FoldNext() {
    ExprQualTerm* folded = next;
    int32_t errors = 0;
    if (arguments)
        errors += ReportExprError(this, MsgError, "invalid indexing of qualifier \"%s\"",
                                  ExprTerm::Text());
    delete arguments;
    arguments = folded->arguments;
    folded->arguments = nullptr;
    parenthesised = folded->parenthesised;
    SetText(folded->ExprTerm::Text(), true, -1);
    termClass = folded->termClass;
    dataType = folded->dataType;
    symbol = folded->symbol;
    property = folded->property;
    boundClass = folded->boundClass;
    boundType = folded->boundType;
    boundSymbol = folded->boundSymbol;
    next = folded->next;
    folded->next = nullptr;
    delete folded;
    return errors;
}
