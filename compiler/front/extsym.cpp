/*
 * Keeps imported declarations together in two ways: a table finds them by key, while a scope
 * chains its members in order of arrival and builds its qualified name from its ancestors once,
 * then reuses it.
 */
#include "compiler/front/extsym.h"

// ---- ExtSym ----

ExtSym::ExtSym(const char* key, int32_t kind, int32_t dataType)
    : Symbol(key, dataType, 0), declKind(kind) {}

ExtSym::~ExtSym() { delete members; }

std::string ExtSym::ContextName() const {
    return context ? context->QualifiedName(false) : std::string();
}

// The value and name count only on the call that makes the table; later calls get that same table
// whatever they pass.
ExtSymTab* ExtSym::MemberTable(int32_t tableValue, const char* tableName) {
    if (!members) members = new ExtSymTab(tableValue, tableName);
    return members;
}

// ---- ContextSym ----

void ContextSym::SetContextName(const char* text) {
    scopeName = text ? text : "";
    global = scopeName == "::";
    qualifiedDone = false;
}

std::string ContextSym::QualifiedName(bool globalForm) {
    if (global) return globalForm ? scopeName : std::string();
    if (!qualifiedDone) {
        // A scope that is its own ancestor (a damaged file) ends the walk.
        qualifiedDone = true;
        auto* parent = context;
        // A scope "b::" inside "a::" becomes "a::b::", while a global parent adds nothing.
        qualified = (parent && parent != this ? parent->QualifiedName(false) : "") + scopeName;
    }
    return qualified;
}

void ContextSym::AddMember(ExtSym* member) {
    if (!member) return;
    member->context = this;
    member->nextMember = nullptr;
    if (lastMember)
        lastMember->nextMember = member;
    else
        firstMember = member;
    lastMember = member;
}

// ---- ExtSymTab ----

ExtSymTab::ExtSymTab(int32_t value, const char* tableName)
    : SymTab(nullptr, SymTabLocal), tableValue(value) {
    SetCaseSensitive(true);
    SetName(tableName);
}

ExtSymTab::~ExtSymTab() = default;
