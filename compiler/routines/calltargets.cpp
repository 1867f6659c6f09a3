/*
 * Carries call-target lists from creation to lookup. A declared list starts with names alone;
 * Resolve turns them into symbols, reports those that cannot be targets, and then binds the list
 * to its Based procedure. FileCallTargets compares names, so it works on lists not yet resolved,
 * while FindCallTargetsOf compares procedure pointers and finds a declared list only once it is
 * bound.
 */
#include "compiler/routines/calltargets.h"

#include <cstdlib>

#include "common/util/strings.h"
#include "compiler/core/containers.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/model/usertype.h"
#include "compiler/routines/procedure.h"

bool IsInitializedProgMem(const Symbol* symbol) {
    // 0x40000010 passes and 0xC0000010 fails; the bits below the top two play no part.
    return symbol->Kind() == SymProgMem && (symbol->Flags() & 0xC0000000u) == 0x40000000u;
}

namespace {

bool IsProcedure(const Symbol* symbol) {
    return symbol->Kind() == SymProcedure || symbol->Kind() == SymMethod;
}

}  // namespace

CallTargets::CallTargets(Procedure* procedure, ObjPtrList* targets, uint32_t line, Module* module)
    : Symbol("", 0, module, 0), procedure(procedure), targets(targets), ownsTargets(true) {
    SetLine(line);
}

CallTargets::CallTargets(const char* procedureName, StringList* targetNames, uint32_t line,
                         Module* module)
    : Symbol("", 0, module, 0),
      procedureName(procedureName ? StrDupN(procedureName) : nullptr),
      targetNames(targetNames),
      ownsTargets(true) {
    SetLine(line);
}

// The offset counts as set from the start. Pass false for ownsTargets when the list belongs to
// someone else, or the destructor deletes it under them.
CallTargets::CallTargets(ObjPtrList* targets, uint32_t codeOffset, bool ownsTargets, Module* module)
    : Symbol("", 0, module, 0), targets(targets), ownsTargets(ownsTargets), offsetSet(true) {
    value = codeOffset;
}

CallTargets::~CallTargets() {
    if (ownsTargets) delete targets;
    delete targetNames;
    std::free(procedureName);
}

void CallTargets::ShiftCodeOffset(int32_t delta) {
    // A negative delta works through unsigned wrap-around: 100 with -4 gives 96.
    value += static_cast<uint32_t>(delta);
    offsetSet = true;
}

const char* CallTargets::AssociatedName() const {
    if (procedureName) return procedureName;
    return procedure ? static_cast<const Symbol*>(procedure)->Name() : nullptr;
}

bool CallTargets::SameName(const CallTargets* other) const {
    const char* mine = AssociatedName();
    const char* theirs = other ? other->AssociatedName() : nullptr;
    // A list without a name matches nothing, not even another nameless one.
    return mine && theirs && CompareNoCase(mine, theirs) == 0;
}

// Names are found among the members of the list's class, else from the associated
// procedure's scope, else from the list's module.
Symbol* CallTargets::FindName(const char* name) {
    // A class that lacks the name ends the search; the later scopes are not tried.
    if (auto* owner = dynamic_cast<Namespace*>(GetClass()))
        return owner->FindSymbol(name, nullptr, 0);
    if (procedure) return procedure->FindSymbol(name, nullptr, nullptr);
    return block ? block->FindSymbol(name, nullptr, 0, 0) : nullptr;
}

void CallTargets::AddTarget(Symbol* target) {
    if (!targets) {
        targets = new ObjPtrList();
        ownsTargets = true;
    }
    targets->Add(target);
}

int32_t CallTargets::Resolve(bool publicRequired) {
    if (resolved) return 0;
    // Set first, so a second call returns 0 and errors are counted once.
    resolved = true;
    int32_t errors = Check();
    for (int32_t i = 0; targetNames && i < targetNames->Count(); i++) {
        const char* name = targetNames->GetAt(i);
        Symbol* target = FindName(name);
        if (target && (IsProcedure(target) || IsInitializedProgMem(target))) {
            AddTarget(target);
            continue;
        }
        Error(MsgError, "\"%s\" is neither a procedure nor an initialized ProgMem data item", name);
        errors++;
    }
    // This follows the targets because binding sets procedure, and FindName would then search from
    // that procedure's scope instead of the module's.
    if (procedureName) errors += Associate(FindName(procedureName), publicRequired);
    return errors;
}

int32_t CallTargets::Associate(Symbol* found, bool publicRequired) {
    if (!found) {
        Error(MsgError, "unknown procedure \"%s\"", procedureName);
        return 1;
    }
    if (!IsProcedure(found) || !(found->Flags() & ProcBased)) {
        Error(MsgError, "\"%s\" is not a Based procedure", procedureName);
        return 1;
    }
    if (publicRequired && found->IsPrivate()) {
        Error(MsgError, "\"%s\" must be public when associated with a global CallTarget list",
              procedureName);
        return 1;
    }
    procedure = static_cast<Procedure*>(found);
    return 0;
}

int32_t ResolveCallTargets(ObjPtrList* lists, bool publicRequired) {
    int32_t errors = 0;
    for (int32_t i = 0; lists && i < lists->Count(); i++)
        errors += static_cast<CallTargets*>(lists->GetAt(i))->Resolve(publicRequired);
    return errors;
}

int32_t FileCallTargets(ObjPtrList* lists, CallTargets* list) {
    if (!list) return -1;
    for (int32_t i = 0; i < lists->Count(); i++) {
        auto* kept = static_cast<CallTargets*>(lists->GetAt(i));
        // This must precede the name test: a named list matches itself and would be deleted and
        // then stored.
        if (kept == list) return i;  // filed again: it stays where it is
        if (!kept->SameName(list)) continue;
        delete kept;
        lists->SetAt(i, list);
        return i;
    }
    return lists->Add(list);
}

CallTargets* FindCallTargetsOf(const ObjPtrList* lists, const Symbol* procedure) {
    // The test for a null procedure matters: unbound lists hold null too and would match it.
    for (int32_t i = 0; procedure && lists && i < lists->Count(); i++) {
        auto* list = static_cast<CallTargets*>(lists->GetAt(i));
        if (static_cast<const Symbol*>(list->GetProcedure()) == procedure) return list;
    }
    return nullptr;
}
