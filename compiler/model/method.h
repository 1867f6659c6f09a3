// Methods: the procedures of a class. A method receives its object as the hidden first
// parameter "_this", may have a special role (constructor, destructor, assignment), is
// checked against the method it overrides, refuses callers that may not reach it, and
// becomes virtual when it is overridden: calls then go through the class's table.
#pragma once

#include <cstdint>

#include "compiler/routines/procedure.h"

class Class;
class MixinMember;
class Variable;

class Method : public Procedure {
public:
    Method(Class* owner, const char* name, int32_t dataType, Block* block, uint32_t flags,
           Block* classBlock);
    ~Method() override;

    // Symbol and Procedure operations, in slot order.
    int32_t Kind() const override { return SymMethod; }
    const char* KindName() const override { return "method"; }
    const char* CPrefix() const override;
    const char* NamespacePrefix(uint32_t flags) const override;
    void EmitCType(CodeGen* gen, Code* out) override;
    void EmitCName(CodeGen* gen, Code* out, uint32_t flags) override;
    void MarkUsed() override;
    void MarkUnused() override;
    int32_t CheckIdentifier() override;
    int32_t Resolve() override;
    int32_t Check() override;
    void Finish() override;
    void EmitPrologue(CodeGen* gen, Code* out) override;
    void EmitEpilogue(CodeGen* gen, Code* out) override;
    char* CNameString() override;
    void AddToList(ObjPtrList* list) override;
    uint32_t EmitCode(CodeGen* gen, Code* out) override;
    int32_t EmitCall(CodeGen* gen, int32_t wantedType, Procedure* caller, uint32_t line,
                     ExprList* args, Code* out) override;
    int32_t CheckCall(Block* block, uint32_t line, ExprList* args, int32_t* resultType,
                      Statement* statement) override;
    void WritePrototype(CodeGen* gen, Code* out, int32_t flag) override;
    void EmitOpenBrace(CodeGen* gen, Code* out) override;
    void EmitCloseBrace(CodeGen* gen, Code* out) override;
    void EmitBraced(CodeGen* gen, Code* out) override;
    bool EmitObjectArg(CodeGen* gen, Code* out, Procedure* caller, Expression* object) override;
    Expression** CallObjectSlot() override;
    void EmitCallTarget(CodeGen* gen, Code* out, Procedure* caller) override;
    uint32_t AllowedFlags() const override;
    void EmitParamList(CodeGen* gen, Code* out, Parameter* first, uint32_t mode) override;
    bool ReturnWarningApplies() const override;
    bool HasCode() const override;

    // Signature rules.
    int32_t ResolveSignature();
    // Access of a call: from the calling procedure, through an object (or none).
    int32_t CheckAccess(Variable* object, Procedure* caller, Block* block, uint32_t line,
                        Statement* statement);
    int32_t CheckConstructorInvocation(Procedure* caller, Statement* statement, bool& allowed);
    bool IsRecursiveConstructor();
    void AddConstructorStatement(Statement* statement);

    // The object of the next call: the expression the call goes through (a qualified
    // term's links before the method), or, without one, the calling method's object.
    void SetCallObject(Expression* object) override { SetCallObject(object, nullptr); }
    void SetCallObject(Expression* object, Class* explicitClass);
    // A call named "Class::Method" calls that class's own method, not through the table.
    void NoteCallName(const char* text) override;
    // An explicit constructor or destructor call on an object.
    int32_t EmitSpecialCall(CodeGen* gen, Code* out, Procedure* caller, uint32_t line,
                            ExprList* args, Variable* object);
    // The C declarations in the class's text, in the pass of the public flag.
    void WriteDeclarations(CodeGen* gen, Code* out, uint32_t flags, Code* macros);
    void WriteCppDeclaration(CodeGen* gen, Code* out, int32_t indent, bool definition);
    // The function type of the method with "(*)" in the name's place.
    void WritePointerType(CodeGen* gen, Code* out);
    // The C object argument of a call: the object, cast or reached through the mixin.
    void WriteObjectArgument(CodeGen* gen, Code* out, Procedure* caller);
    void WriteCppQualifier(CodeGen* gen, Code* out);
    void SetSlot(int32_t slot);
    void SetFinalSlot(uint32_t slot);
    void AddSlotFixup(Code* code, uint32_t position);

    Class* OwnerClass() const { return ownerClass; }
    int32_t SpecialKind() const { return specialKind; }
    bool IsGenerated() const { return generatedMethod; }
    void SetGenerated(bool value) { generatedMethod = value; }
    Method* Overridden() const { return overridden; }
    void SetOverridden(Method* value) { overridden = value; }
    int32_t DeclaredSlot() const { return declaredSlot; }
    uint32_t FinalSlot() const { return finalSlot; }
    bool InFinalTable() const { return inFinalTable; }
    Statement* ConstructorInvocation() const { return constructorInvocation; }
    void SetConstructorInvocation(Statement* statement) { constructorInvocation = statement; }
    uint32_t CodePosition() const { return codePosition; }
    Class* MixinClass() const { return mixinClass; }
    void SetMixinClass(Class* value) { mixinClass = value; }
    MixinMember* GetMixinMember() const { return mixinMember; }
    bool Called() const { return called; }
    bool IsVirtual() const { return (flags & ClassVirtual) != 0; }
    bool IsStatic() const { return (flags & ClassStatic) != 0; }
    bool IsAbstract() const { return (flags & ClassAbstract) != 0; }
    bool IsConst() const { return (flags & ClassConst) != 0; }
    bool CheckedMethod() const { return checkedMethod; }
    // The method's object parameter (or the local "$object" of a Static method).
    Variable* ObjectParameter() const;
    // The class of the object the method works on: the included class whose method it
    // overrides, else its own; the mixin member of an object of another class that holds
    // that part.
    Class* ObjectClass() const;
    MixinMember* IncludedPart(Class* objectClass) const;
    Class* CallObjectClass(Procedure* caller) const;

private:
    int32_t CheckOverride();
    int32_t CheckSpecialMethod();
    int32_t CheckCallFromConst(Variable* object, Procedure* caller, Block* block, uint32_t line);
    void EmitVmDispatch(CodeGen* gen, Code* out, Procedure* caller);
    void EmitVmObject(CodeGen* gen, Code* out, Procedure* caller);
    void EmitCCallTarget(CodeGen* gen, Code* out, Procedure* caller);
    bool DispatchesDirectly(Procedure* caller) const;
    Method* DirectTarget(Procedure* caller) const;
    void MoveAssignBody(CodeGen* gen, Code* out);
    void SplitDefaultInit(CodeGen* gen);
    bool HasBody() const;

    Class* ownerClass;
    int32_t specialKind;
    bool generatedMethod = false;
    Method* overridden = nullptr;
    bool signatureChecked = false;
    bool checkedMethod = false;
    bool finishedMethod = false;
    bool resolvedMethod = false;
    int32_t declaredSlot = -1;
    uint32_t finalSlot = 0;
    bool inFinalTable = false;
    ObjPtrList slotFixups;
    Statement* constructorInvocation = nullptr;
    uint32_t codePosition = 0;
    Class* mixinClass = nullptr;
    MixinMember* mixinMember = nullptr;
    bool called = false;
    bool onPath = false;
    bool derivedCounted = false;
    // The object of the call being generated: an expression, or a variable.
    Expression* callObject = nullptr;
    Variable* callObjectVariable = nullptr;
    Class* callClass = nullptr;
};
