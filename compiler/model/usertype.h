// Namespaces and user types. A Namespace is a named scope symbol that owns the block its
// members are declared in and gives them a C name prefix encoding the nesting. UserType
// is the base of every declared type (enumerations here, structures and classes):
// it keeps its members in a table of its own, a readable type text and the types its
// declaration depends on. Enum numbers its EnumMember constants when it is checked.
#pragma once

#include <cstdint>
#include <cstdio>
#include <unordered_set>
#include <vector>

#include "compiler/core/block.h"
#include "compiler/core/symbol.h"
#include "compiler/core/symtab.h"
#include "compiler/model/constant.h"

class Code;
class CodeGen;
class Expression;
class Module;
class Namespace;

// The scope of a namespace's (or class's) members.
class NamespaceBlock : public Block {
public:
    NamespaceBlock(Block* parent, Namespace* owner, const char* kindName, const char* name,
                   int32_t tableType);
    ~NamespaceBlock() override;

    int32_t BlockType() const override { return BlockNamespace; }
    int32_t OwnerKind() const override;
    Symbol* LookupInScope(const ScopeName& name, ExprList* args, uint32_t flags) override;

    Namespace* OwnerSymbol() const { return ownerSymbol; }

private:
    Namespace* ownerSymbol;
};

class Namespace : public Symbol {
public:
    Namespace(const char* name, Module* module, uint32_t flags, int32_t dataType);

    // Symbol operations, in slot order.
    ~Namespace() override;
    int32_t Kind() const override { return SymNamespace; }
    const char* NamespacePrefix(uint32_t flags) const override;
    bool EmitCDefinition(int32_t level, CodeGen* gen, Code* out, uint32_t flags) override;
    int32_t Check() override;
    void Finish() override;
    void PropagateLevel(int16_t level) override;
    bool RaiseLevel(int16_t level) override;

    // Namespace operations, in slot order.
    virtual const char* CKeyword() const { return "namespace"; }
    virtual SymTab* MemberSymTab() const;
    virtual bool AddMemberSlot(Symbol* symbol) { return AddMember(symbol); }

    void SetParent(Namespace* value);
    Namespace* Parent() const { return parent; }
    NamespaceBlock* GetNamespaceBlock() const { return memberBlock; }
    bool AddMember(Symbol* symbol);
    bool AddOwned(Symbol* symbol);
    Symbol* FindSymbol(const char* name, ExprList* args, uint32_t flags);
    Symbol* FindMember(const ScopeName& name, int32_t ordinal) const;
    void FinishProcedures();

protected:
    void BuildPrefix();

    NamespaceBlock* memberBlock = nullptr;
    Namespace* parent = nullptr;
    char* cNamePrefix = nullptr;
};

class UserType : public Namespace {
public:
    UserType(const char* name, int32_t dataType, Module* module);

    // Symbol and Namespace operations.
    ~UserType() override;
    const char* NamespacePrefix(uint32_t flags) const override;
    bool EmitCDefinition(int32_t level, CodeGen* gen, Code* out, uint32_t flags) override;
    SymTab* MemberSymTab() const override { return memberTable; }
    bool AddMemberSlot(Symbol*) override { return false; }

    // UserType operations, in slot order.
    virtual const char* TypeName(bool qualified);
    virtual bool RecursionSeen() const { return false; }

    const SymList& Dependencies() const { return dependencies; }
    // Records the user type a structure or class member is of, or a class itself.
    void AddDependency(Symbol* symbol);
    // Whether this type's declaration needs the aggregate type first.
    bool DependsOn(const UserType* type, bool directOnly) const;
    // Places this type before the first listed type that needs it, else at the end.
    void InsertBeforeDependents(SymList* list);
    // Adds the types this type needs, at any depth, to the set; a type already there
    // brought its own with it.
    void AddNeededTypes(std::unordered_set<const UserType*>& needed) const;

protected:
    void SetTypeText(const char* kindWord);

private:
    bool DependsOnVia(const UserType* type, std::unordered_set<const UserType*>& seen) const;

protected:
    SymTab* memberTable = nullptr;
    char* typeText = nullptr;
    char* qualifiedName = nullptr;
    SymList dependencies;
};

class Enum : public UserType {
public:
    Enum(const char* name, Module* module);

    ~Enum() override;
    int32_t Kind() const override { return SymEnum; }
    const char* KindName() const override { return "Enum"; }
    void EmitDeclaration(CodeGen* gen, FILE* file) override;
    int32_t DataType() const override;
    uint32_t DataSize() const override;
    int32_t Check() override;
    void WriteListing(FILE* file) override;
    const char* CKeyword() const override { return "enum"; }

    // The source form at a tab indent; the listing at a blank indent.
    void EmitDeclarationAt(FILE* file, int32_t indent);
    void WriteListingAt(FILE* file, int32_t indent);
    Symbol* FindMemberByValue(uint32_t n) const;
    bool MatchesExpr(Expression* expression) const;
};

class EnumMember : public Constant {
public:
    EnumMember(const char* name, Expression* value, Block* block);

    ~EnumMember() override;
    int32_t Kind() const override { return SymEnumMember; }
    const char* KindName() const override { return "enum member"; }
    // A member is checked by its enumeration.
    int32_t Check() override { return Symbol::Check(); }
    void WriteListing(FILE* file) override;

    using Constant::QualifiedName;
    using Constant::SetValue;
    uint32_t Value();
    void SetValue(uint32_t n);
    const char* QualifiedName(bool qualified);
    int32_t CheckValue();
    void WriteListingAt(FILE* file, int32_t indent);
    Enum* OwnerEnum() const { return ownerEnum; }
    void SetOwnerEnum(Enum* value) { ownerEnum = value; }

private:
    Enum* ownerEnum = nullptr;
    char* shortName = nullptr;
    char* fullName = nullptr;
};

// The enumeration members of an undotted name visible from a scope, as a new list; null
// when no enumeration in reach has such a member.
SymList* CollectEnumMembers(const char* name, const Block* scope);
