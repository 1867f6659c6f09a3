/*
 * Builds symbols that carry an address or index and own a copy of an optional second name, and
 * follows a register's alias names through its symbol table to the last register of the chain.
 */
#include "compiler/routines/regsym.h"

#include <cstdlib>

#include "common/util/strings.h"
#include "compiler/core/symtab.h"

namespace {

char* CopyOrNull(const char* text) { return text ? StrDupN(text) : nullptr; }

}  // namespace

RegSym::RegSym(const char* name, int32_t dataType, uint32_t address, const char* aliasName,
               uint32_t flags)
    : Symbol(name, dataType, flags), aliasName(CopyOrNull(aliasName)) {
    value = address;
}

RegSym::~RegSym() { std::free(aliasName); }

// Device data may hold a cycle of alias names: the walk stops at the first register
// that comes round again.
void RegSym::ResolveAlias() {
    if (!aliasName || !table) return;
    ObjPtrList seen;
    seen.Add(this);
    RegSym* found = this;
    while (found->aliasName) {
        auto* next = dynamic_cast<RegSym*>(table->Lookup(found->aliasName));
        if (!next || seen.Contains(next)) break;
        seen.Add(next);
        found = next;
    }
    // If A names B and B names A, A's walk ends at B, which becomes its target. When the first
    // name finds no register, aliasTarget stays as it was.
    if (found != this) aliasTarget = found;
}

VectSym::VectSym(const char* name, uint32_t addressOrIndex, const char* cName, uint32_t flags)
    : Symbol(name, 0, flags), cName(CopyOrNull(cName)) {
    value = addressOrIndex;
}

VectSym::~VectSym() { std::free(cName); }
