// ProcBlock: the body scope of a procedure. Names inside the body are sought among the
// locals (choosing among overloads by the arguments), then among a method's object
// members, then outward; locals that hide class members are warned about.
#pragma once

#include <cstdint>
#include <string>

#include "compiler/core/block.h"

class ProcBlock : public Block {
public:
    ProcBlock(Block* parent, const char* name, const char* description, Procedure* owner = nullptr);
    ~ProcBlock() override;

    int32_t BlockType() const override;
    int32_t CheckHiding() override;
    void WarnIfHidden(Symbol* member);
    bool NamesThisProcedure(const Symbol* member) const;
    Symbol* LookupInScope(const ScopeName& name, ExprList* args, uint32_t flags) override;

    // Replaces (and deletes) the member table; a null table is ignored.
    void SetMemberTable(SymTab* table);
    SymTab* MemberTable() const { return memberTable; }
    void SetOwner(Procedure* owner) { procedure = owner; }
    bool IsMethodBody() const { return methodBody; }
    void SetMethodBody(bool value) { methodBody = value; }

private:
    // passOn is set when the answer came from the parent and stands as it is.
    Symbol* LookupOwn(const ScopeName& name, ExprList* args, uint32_t flags, bool& passOn);
    Symbol* LookupMember(const ScopeName& name, uint32_t flags);
    Symbol* LookupObjectMember(const ScopeName& name, uint32_t flags);
    Symbol* LookupClassMember(const std::string& className, const char* name);

    SymTab* memberTable = nullptr;
    bool methodBody = false;
};
