// Members of classes. A data member is a ClassMember; a member that embeds an included
// class (a mixin) is a MixinMember, with its own virtual table when the including class
// overrides methods of the included one. A ClassRef stands for one member of one object:
// the methods of a class see the members of their object as the references of a table
// built over their object parameter.
#pragma once

#include <cstdint>

#include "compiler/core/containers.h"
#include "compiler/model/structref.h"
#include "compiler/model/structure.h"

class Class;
class ClassRef;
class Method;
class ProgVar;

class ClassMember : public AggregateMbr {
public:
    ClassMember(const char* name, const DimRecord* dims, int32_t dataType, Block* block);
    ~ClassMember() override;

    int32_t Kind() const override { return SymClassMember; }
    const char* KindName() const override { return "class member"; }
    bool IsAggregate() const override { return dataType == DtypeClass || dataType == DtypeStruct; }
    const char* CPrefix() const override;
    int32_t Check() override;
    void WriteCDeclarator(int32_t level, CodeGen* gen, Code* out, uint32_t flags,
                          const char* storageWord) override;
    int32_t CheckPublicType() override;
    bool HasTypeAttr(uint32_t mask) const override;

    Class* OwnerClass() const;
    void SetOwnerClass(Class* owner);
    // "bc." steps and the mixin member's name in front of the member's C name, seen from
    // the owner class (the object's class) of a reference.
    void WritePathPrefix(CodeGen* gen, Code* out, Class* owner, const ClassRef* reference);
};

class MixinMember : public ClassMember {
public:
    MixinMember(const char* name, Block* block);
    ~MixinMember() override;

    // The virtual table of the included class with the including class's overrides.
    ObjPtrList& TableList();
    void SetOverride(Method* method);
    Method* OverrideAt(Method* method);
    void WriteTable(CodeGen* gen, UniquePtrList* output);
    void ListVirtualTable(FILE* file);
    void EmitTableData(Code* code);
    void PushTableAddress(Code* code);
    Class* MemberClass() const;
    // The member's own table data, made when the including class overrides methods.
    void CreateTable();

    bool HasOverrides() const { return hasOverrides; }
    void SetHasOverrides() { hasOverrides = true; }
    ProgVar* TableVariable() const { return tableVariable; }

private:
    bool hasOverrides = false;
    ObjPtrList tableList;
    ProgVar* tableVariable = nullptr;
    bool tableWritten = false;
};

class ClassRef : public AggregateRef {
public:
    ClassRef(Class* owner, ClassMember* member, Variable* object, const char* name,
             int32_t dataType, Block* block);
    ~ClassRef() override;

    using Variable::EmitCName;

    int32_t Kind() const override { return SymClassRef; }
    const char* CPrefix() const override;
    void EmitCName(CodeGen* gen, Code* out, uint32_t flags) override;
    bool IsPrivate() const override;
    int32_t Check() override;
    void EmitInit(CodeGen* gen, Code* out) override;
    void EmitClear(CodeGen* gen, Code* out) override;
    void EmitDestroy(CodeGen* gen, Code* out) override;
    int32_t CheckIndexing(Block* block, uint32_t line, ExprList* indexes, int32_t mode) override;
    bool IsArray() const override;
    void EmitStrDesc(CodeGen* gen, Code* out, ExprList* indexes, ExprTerm* qualifier,
                     bool asAddress) override;
    uint32_t MemberOffset(uint32_t* bitOffset) const override;
    void EmitCName(CodeGen* gen, Code* out, int32_t type, bool address) override;

    // Messages of use: from the accessing procedure in a mode (1 write, 3 and 4 passed by
    // reference), through an object other than the object parameter, and the plain
    // report of an inaccessible member.
    int32_t CheckAccess(Procedure* accessing, int32_t mode, Block* block, uint32_t line);
    bool CanAccess(Procedure* accessing, Variable* object, int32_t mode) const;
    int32_t CheckAccessViaObject(Variable* object, int32_t mode, Block* block, uint32_t line);
    int32_t ReportInaccessible(Block* block, uint32_t line);
    // The C access text: "vt__this_X->" inside a method of the owner, then the path.
    void WriteAccessPath(CodeGen* gen, Code* out, Expression* base, bool addressForm);

    Class* OwnerClass() const { return ownerClass; }
    const char* DeclaringClassName() const;
    ClassMember* Member() const { return member; }
    MixinMember* ViaMixin() const { return viaMixin; }
    void SetViaMixin(MixinMember* value) { viaMixin = value; }

private:
    // The member is reached through the object's pointer (the object parameter).
    bool ThroughPointer() const;

    Class* ownerClass;
    ClassMember* member;
    MixinMember* viaMixin = nullptr;
    uint32_t qualifierLength = 0;
};
