// StmtAssign: the assignment statement (target = value). It checks that the target can
// be assigned and that the value fits it, turns the target plus or minus 1 into an
// increment or decrement, and stores the value in TQVM code or C text.
// StmtVarInit: the initialization of one declared variable by its initial values.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>

#include "compiler/tree/statement.h"
#include "compiler/tree/versions.h"

class Class;
class ExprTerm;
class ObjPtrList;
class Variable;

// With the data-range warning on where the value stands, whether it is a constant whole
// number that a variable of the type cannot hold (Byte b = 300 stores 44).
bool ConstantExceedsType(Expression* value, int32_t type);

class StmtAssign : public Statement {
public:
    // The statement takes the target and the value over.
    StmtAssign(Block* block, ExprTerm* target, Expression* value);
    ~StmtAssign() override;

    int32_t Check() override;
    void WarnConstantRange(int32_t type);
    void MarkUsage() override;
    bool SetFlow(int32_t state) override;
    void OnReachable() override;
    void OnUnreachable() override;
    void SetReachable(bool flag) override;
    void GenerateCode(CodeGen* gen, Code* out) override;
    void GenerateLeftOut(CodeGen* gen, Code* out) override;
    void Dump(FILE* file, int32_t indent) override;

    // Calls visit with each version the assignment reads: its value's, and the indexes
    // and arguments of its target.
    void ForEachRead(const std::function<void(VarVersion*)>& visit) const;
    ExprTerm* Target() const { return target; }
    Expression* Value() const { return value; }
    bool IsIncrementForm() const { return incrementForm != 0; }
    bool IsDecrementForm() const { return decrementForm != 0; }
    bool IsTrackable() const { return trackable != 0; }
    bool DiscardsValue() const { return discardValue != 0; }
    Variable* AssignedVariable() const;
    // The store stays whoever reads it: the procedure has a Goto, or the variable
    // outlives the procedure (static, Based or in another memory).
    bool KeepsStore() const;
    // An index of the target (of it or of a link of it) calls a routine.
    bool IndexHasCall() const;
    // The value's reads bound ahead of the rest of the first pass: a For computes its end
    // and step between its start and the start's store.
    void BindValueReads();
    // The assignment stands for the initialization value of a declaration.
    void MarkInitialization() { initialization = 1; }

private:
    void BindVersions(int32_t type);
    // The value simplified, with the changes of reach that this sets off held back.
    void SimplifyValue(int32_t type);
    void DropIfUseless();
    bool StepForm() const;
    int32_t CheckTarget();
    // The type in which the value is stored: String through a string reference.
    int32_t TargetType() const;
    void GenerateVm(CodeGen* gen, Code* out);
    void GenerateC(CodeGen* gen, Code* out);
    bool GenerateCAppend(CodeGen* gen, Code* out);
    Variable* AggregateSides(Variable** from) const;
    static bool AssignsMembers(Variable* to);
    void GenerateVmAggregate(CodeGen* gen, Code* out);
    void GenerateVmMemoryAggregate(CodeGen* gen, Code* out, Variable* to, Variable* from);
    void GenerateCAggregate(CodeGen* gen, Code* out);
    void GenerateCMemoryAggregate(CodeGen* gen, Code* out, Variable* to, Variable* from,
                                  const char* toAddress);
    void OpenResultBlock(CodeGen* gen, Code* out, Symbol* typed, int32_t type);
    void WriteCMemoryCopy(CodeGen* gen, Code* out, uint32_t indent, int32_t memory, bool write,
                          const char* other, const char* ram, uint32_t size);
    // A whole object assigned (assign_object.cpp).
    void GenerateObjectAssignment(CodeGen* gen, Code* out);
    void GenerateObjectFromResult(CodeGen* gen, Code* out, Class* cls, bool special);
    void FlowObjectAssignment(int32_t state);

    // The state of the variable's version before the assignment (a VersionState) and the
    // marks, in the free bytes at the end of the statement base.
    int8_t stateBefore = VersionUnknown;
    uint8_t trackable : 1 = 1;
    uint8_t plainTarget : 1 = 1;
    uint8_t initialization : 1 = 0;
    uint8_t discardValue : 1 = 0;
    uint8_t targetHasCall : 1 = 0;
    uint8_t leavingReach : 1 = 0;
    uint8_t incrementForm : 1 = 0;
    uint8_t decrementForm : 1 = 0;
    // While the value is simplified, a change of its version's reach waits (the value's node
    // may be gone): -1 the assignment lost its reads, 1 it gained them, 0 nothing waits.
    uint8_t simplifying : 1 = 0;
    uint8_t valueBound : 1 = 0;
    int8_t reachWaiting = 0;
    ExprTerm* target;
    Expression* value;
};

class StmtVarInit : public Statement {
public:
    // A declared term with its initial values (a list of expressions, taken over).
    StmtVarInit(Block* block, ExprTerm* term, ObjPtrList* values);
    // A variable without initial values.
    StmtVarInit(Block* block, Variable* variable);
    ~StmtVarInit() override;

    int32_t Check() override;
    void MarkUsage() override;
    bool SetFlow(int32_t state) override;
    void GenerateCode(CodeGen* gen, Code* out) override;
    void Dump(FILE* file, int32_t indent) override;

    void EmitInit(CodeGen* gen, Code* out, bool isStatic);
    void EmitUnwind(CodeGen* gen, Code* out) override;
    Variable* GetVariable() const { return variable; }
    ObjPtrList* Values() const { return values; }

private:
    // An object: its initial values choose its constructors (assign_object.cpp).
    int32_t CheckObject();
    void EmitObjectInit(CodeGen* gen, Code* out);

    Variable* variable = nullptr;
    ExprTerm* term = nullptr;
    ObjPtrList* values = nullptr;
    uint8_t isArray = 0;
};
