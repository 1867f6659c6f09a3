// The object of a method: every non-static method and every class helper procedure
// receives the object it works on as the hidden first parameter "_this", an ObjectRef.
// Inside a constructor, a Constructor statement invokes a base class constructor with
// the arguments the constructor's head gives.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "compiler/routines/parameter.h"
#include "compiler/tree/statement.h"

class Class;
class ExprList;
class Method;
class SymList;

class ObjectRef : public Parameter {
public:
    ObjectRef(Class* owner, Module* module);
    ~ObjectRef() override;

    using Variable::EmitCName;
    using Variable::EmitStrDesc;

    bool IsConstSymbol() const { return true; }
    void EmitCName(CodeGen* gen, Code* out, uint32_t flags) override;
    int32_t Check() override;
    bool IsIndirect() const override { return true; }
    void EmitVmStoreElement(CodeGen* gen, int32_t valueType, Code* out, ExprList* indexes,
                            uint32_t offset) override;
    void EmitStrDesc(CodeGen* gen, Code* out, ExprList* indexes, ExprTerm* qualifier,
                     bool asAddress) override;

    Class* OwnerClass() const { return ownerClass; }

private:
    Class* ownerClass;
};

class Constructor : public Statement {
public:
    Constructor(Block* block, Class* owner, const char* name, ExprList* args);
    ~Constructor() override;

    int32_t Kind() const override { return StmtKindConstructor; }
    int32_t Check() override;
    void MarkUsage() override;
    bool SetFlow(int32_t state) override;
    void OnReachable() override;
    void OnUnreachable() override;
    void Dump(FILE* file, int32_t indent) override;

    // The call of the base constructor with the arguments (the constructor's prologue).
    void EmitCall(CodeGen* gen, Code* out);
    Method* Target() const { return constructor; }
    ExprList* Arguments() const { return args; }
    Class* OwnerClass() const { return ownerClass; }

private:
    int32_t CheckName();
    int32_t ChooseConstructor();
    // "\n  module \"%s\", line %lu: " and the description of each listed overload.
    static void AppendCandidates(std::string& text, SymList& list);

    Class* ownerClass;
    char* name;
    ExprList* args;
    Method* constructor = nullptr;
};
