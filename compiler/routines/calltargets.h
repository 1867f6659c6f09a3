// Call-target lists: the procedures (and initialised Program Memory tables of code
// addresses) that an indirect call of a Based procedure may reach.
#pragma once

#include <cstdint>

#include "compiler/core/symbol.h"

class Module;
class ObjPtrList;
class Procedure;
class StringList;

class CallTargets : public Symbol {
public:
    // A Based procedure whose address is a Program Memory item; the list is owned.
    CallTargets(Procedure* procedure, ObjPtrList* targets, uint32_t line, Module* module);
    // A declared list: the procedure's name (or null) and the target names, both owned.
    CallTargets(const char* procedureName, StringList* targetNames, uint32_t line, Module* module);
    // An indirect call site at a code offset.
    CallTargets(ObjPtrList* targets, uint32_t codeOffset, bool ownsTargets, Module* module);
    ~CallTargets() override;

    Procedure* GetProcedure() const { return procedure; }
    void SetProcedure(Procedure* value) { procedure = value; }
    ObjPtrList* Targets() const { return targets; }
    const char* ProcedureName() const { return procedureName; }
    StringList* TargetNames() const { return targetNames; }

    uint32_t GetCodeOffset() const { return value; }
    bool CodeOffsetSet() const { return offsetSet; }
    void ShiftCodeOffset(int32_t delta);

    // Both lists belong to the same procedure name, compared without regard to case.
    bool SameName(const CallTargets* other) const;
    // Resolves the names once; answers the number of errors.
    int32_t Resolve(bool publicRequired);

private:
    const char* AssociatedName() const;
    Symbol* FindName(const char* name);
    int32_t Associate(Symbol* found, bool publicRequired);
    void AddTarget(Symbol* target);

    Procedure* procedure = nullptr;
    ObjPtrList* targets = nullptr;
    char* procedureName = nullptr;
    StringList* targetNames = nullptr;
    bool ownsTargets = false;
    bool offsetSet = false;
};

// A Program Memory item with initial data that is not a table: a vector of code
// addresses (attribute bit 30 set, bit 31 clear).
bool IsInitializedProgMem(const Symbol* symbol);
// Resolves every list of a list of call-target lists; answers the errors.
int32_t ResolveCallTargets(ObjPtrList* lists, bool publicRequired);
// Files a list among lists kept one per procedure name: a list for the same name is
// deleted and replaced at its index, else the list is appended. Answers the index
// (the same one for a list filed again), or -1 for no list.
int32_t FileCallTargets(ObjPtrList* lists, CallTargets* list);
// The first list of a list associated with the procedure; null for none.
CallTargets* FindCallTargetsOf(const ObjPtrList* lists, const Symbol* procedure);
