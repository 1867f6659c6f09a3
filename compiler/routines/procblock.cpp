#include "compiler/routines/procblock.h"

#include <cstring>
#include <string>

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/core/symtab.h"
#include "compiler/model/class.h"
#include "compiler/model/classmember.h"
#include "compiler/routines/procedure.h"

namespace {

// What a local that hides a class member is called in the warning.
const char* LocalNoun(int32_t kind) {
    switch (kind) {
    case SymEnum:
    case SymStruct: return "structure name";
    case SymConstant: return "constant";
    case SymParameter: return "parameter";
    default: return "local symbol";
    }
}

const char* MemberNoun(int32_t kind) {
    switch (kind) {
    case SymEnum: return "enumeration";
    case SymConstant: return "constant";
    case SymProcedure: return "procedure";
    case SymStruct: return "structure";
    case SymMethod: return "method";
    default: return "member";
    }
}

}  // namespace

ProcBlock::ProcBlock(Block* parent, const char* name, const char* description, Procedure* owner)
    : Block(parent, description, name) {
    if (owner) procedure = owner;
}

ProcBlock::~ProcBlock() { delete memberTable; }

int32_t ProcBlock::BlockType() const { return BlockProc; }

void ProcBlock::SetMemberTable(SymTab* table) {
    if (!table || table == memberTable) return;
    delete memberTable;
    memberTable = table;
}

// The locals first, then a method's object members, then the scopes outside.
Symbol* ProcBlock::LookupInScope(const ScopeName& name, ExprList* args, uint32_t flags) {
    const char* text = name.Text();
    if (!text || !*text) return nullptr;
    const bool plain = !name.HasColon();
    if (plain) {
        bool passOn = false;
        Symbol* found = LookupOwn(name, args, flags, passOn);
        if (found || passOn) return found;
    }
    if (memberTable && text[0] != ':')
        if (Symbol* member = LookupMember(name, flags)) return member;
    // The own table has answered a plain name already: the enclosing scopes answer it.
    if (plain && text[0] != '.') return parent ? parent->LookupInScope(name, args, flags) : nullptr;
    return Block::LookupInScope(name, args, flags);
}

// A function's name inside its body calls the function when a procedure is wanted; a
// name shared by overloads finds the one overload the arguments fit.
Symbol* ProcBlock::LookupOwn(const ScopeName& name, ExprList* args, uint32_t flags, bool& passOn) {
    Symbol* found = symbols ? symbols->LookupQualified(name, flags) : nullptr;
    if (!found) return nullptr;
    if (found->Kind() == SymReturnValue && (flags & 4)) {
        passOn = true;
        return parent ? parent->LookupInScope(name, args, flags) : nullptr;
    }
    return ChooseOverload(found, args, name.Text());
}

// "_this.x" names the member x, except in a static method, where it is an ordinary name;
// "b.x" names the member x of the object member b.
Symbol* ProcBlock::LookupMember(const ScopeName& name, uint32_t flags) {
    const bool hasObject = procedure && !(procedure->Flags() & ClassStatic);
    if (HasQualifierPrefix(name.Text(), "_this")) {
        if (!hasObject) return nullptr;
        return LookupObjectMember(name.Text() + 6, flags);
    }
    return LookupObjectMember(name, flags);
}

// A member named without "_this.": "x", or "Base::x" as the class Base sees it.
Symbol* ProcBlock::LookupObjectMember(const ScopeName& name, uint32_t flags) {
    const char* text = name.Text();
    if (const char* colons = name.HasColon() ? std::strstr(text, "::") : nullptr;
        colons && colons != text)
        return LookupClassMember(std::string(text, static_cast<size_t>(colons - text)), colons + 2);
    return memberTable->LookupQualified(name, flags);
}

// "Base::x": the object's member x as Base sees it, when Base is the object's class or an
// ancestor of it: the member a derived class hides goes by the name of its own class.
Symbol* ProcBlock::LookupClassMember(const std::string& className, const char* name) {
    auto* reference = dynamic_cast<ClassRef*>(memberTable->Lookup(name, 0));
    Class* declaring =
        reference && reference->Member() ? reference->Member()->OwnerClass() : nullptr;
    for (Class* c = reference ? reference->OwnerClass() : nullptr; c; c = c->Base()) {
        if (CompareNoCase(c->Name(), className.c_str()) != 0) continue;
        if (Class::IsDerivedFrom(c, declaring)) return reference;
        for (Class* up = c; up; up = up->Base()) {
            Symbol* own = up->MemberSymTab() ? up->MemberSymTab()->Lookup(name, 0) : nullptr;
            if (own && own->Kind() == SymClassMember)
                return memberTable->Lookup((std::string(up->Name()) + "::" + name).c_str(), 0);
        }
        return nullptr;
    }
    return nullptr;
}

// The warnings about locals that hide the object's members: its data members, then the
// constants, methods and other names of its class and the classes it derives from. The
// result counts errors only, which the warnings are not.
int32_t ProcBlock::CheckHiding() {
    const bool wanted = procedure && (procedure->WarningBits() & WarnHiddenData);
    if (wanted && memberTable && symbols) {
        for (Symbol* member = memberTable->Head(); member; member = member->NextInTable())
            WarnIfHidden(member);
        for (auto* c = dynamic_cast<Class*>(procedure->GetClass()); c; c = c->Base())
            for (Symbol* member = c->MemberSymTab() ? c->MemberSymTab()->Head() : nullptr;
                 member; member = member->NextInTable())
                if (member->Kind() != SymClassMember && !NamesThisProcedure(member))
                    WarnIfHidden(member);
    }
    return Block::CheckHiding();
}

// The procedure and its overloads share the name its return value has: that local hides
// none of them.
bool ProcBlock::NamesThisProcedure(const Symbol* member) const {
    return CompareNoCase(member->Name(), procedure->Name()) == 0;
}

// Warning 5 at a local of the member's name, unless the two belong to different classes
// and either is Private.
void ProcBlock::WarnIfHidden(Symbol* member) {
    Symbol* local = symbols->LookupQualified(member->Name(), 3);
    if (!local || local == member) return;
    // A local belongs to the class of its method.
    Symbol* localClass = local->GetClass() ? local->GetClass() : procedure->GetClass();
    const bool apart = localClass != member->GetClass();
    if (apart && (local->IsPrivate() || member->IsPrivate())) return;
    local->Error(MsgWarning, "%u|%s \"%s\" hides class %s", WarningNumber(WarnHiddenData),
                 LocalNoun(local->Kind()), local->Name(), MemberNoun(member->Kind()));
}
