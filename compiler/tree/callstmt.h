// StmtCall: the call of a subroutine as a statement, by name with an argument list or
// as a qualified term (an object's method, a module-qualified routine); it also
// carries the ".Source" call that gives a program-memory item its initialisation file.
// StmtCallTask: the CallTask statement, which starts a task routine on a stack of its
// own.
#pragma once

#include <cstdint>
#include <cstdio>

#include "compiler/tree/statement.h"

class ExprList;
class ExprTerm;
class Namespace;
class ProgVar;
class Variable;

class StmtCall : public Statement {
public:
    // A call by name; the statement owns the arguments, and the name (copied when asked,
    // else taken over).
    StmtCall(Block* block, const char* name, ExprList* args, bool copy);
    // A call written as a qualified term, taken over.
    StmtCall(Block* block, Expression* callTerm);
    ~StmtCall() override;

    int32_t Kind() const override;
    int32_t Check() override;
    void MarkUsage() override;
    int32_t CheckAfterParse() override;
    bool SetFlow(int32_t state) override;
    void GenerateCode(CodeGen* gen, Code* out) override;
    void Dump(FILE* file, int32_t indent) override;

    // Messages say "subroutine" rather than "identifier" (the front end's call flag).
    void SetSubroutineWording(bool flag) { subroutineWording = flag; }
    const char* Name() const { return name; }
    Procedure* Target() const { return target; }
    ExprList* Arguments() const { return args; }
    Expression* Object() const { return object; }
    bool IsHandled() const { return handled != 0; }
    bool DiscardsResult() const { return discardResult != 0; }

private:
    int32_t CheckTerm();
    int32_t CheckByName();
    int32_t CheckTarget(Symbol* found);
    int32_t CheckSourceCall(ProgVar* item, const char* callName, ExprList* given);
    // A method called through an object (callstmt_object.cpp).
    bool CallsThroughObject(ExprTerm* term);
    bool TakeNamespaceRoutine(ExprTerm* term);
    int32_t CheckMethodCall(ExprTerm* term);
    void GenerateC(CodeGen* gen, Code* out);

    // The flags first: they take the free bytes at the end of the statement base.
    uint8_t ownsArgs = 1;
    uint8_t handled = 0;
    uint8_t subroutineWording = 0;
    uint8_t discardResult = 0;
    // In the program's name store, or the bound routine's name.
    const char* name = nullptr;
    Expression* callTerm = nullptr;
    Procedure* target = nullptr;
    Expression* object = nullptr;
    // The namespace a routine named with it is looked up in.
    Namespace* nameScope = nullptr;
    ExprList* args = nullptr;
    SymTab* callVersions = nullptr;
    Expression* addressExpr = nullptr;
};

class StmtCallTask : public Statement {
public:
    // The task's name (copied when asked, else taken over), its arguments and the stack
    // given as an expression; the statement owns them.
    StmtCallTask(Block* block, const char* taskName, ExprList* args, Expression* stack, bool copy);
    ~StmtCallTask() override;

    int32_t Kind() const override;
    int32_t Check() override;
    void MarkUsage() override;
    bool SetFlow(int32_t state) override;
    void GenerateCode(CodeGen* gen, Code* out) override;
    void Dump(FILE* file, int32_t indent) override;

    // The stack given by name (copied), and the stack size expression (taken over).
    void SetStackName(const char* text);
    void SetStackSize(Expression* size);
    // The stack-size warnings of the RAM check.
    void CheckStack();
    bool WriteMapRow(FILE* file);

    Procedure* Task() const { return task; }
    Variable* StackVariable() const { return stackVariable; }
    bool SizeKnown() const { return sizeKnown != 0; }
    uint32_t SizeValue() const { return sizeValue; }
    uint32_t ParamWords() const { return paramWords; }

private:
    int32_t CheckTask();
    int32_t CheckStackByName();
    int32_t CheckStackExpression();
    int32_t CheckSize();
    int32_t CountParamWords();
    void GenerateVm(CodeGen* gen, Code* out);
    void GenerateC(CodeGen* gen, Code* out);

    char* taskName;
    char* stackName = nullptr;
    ExprList* args;
    Variable* stackVariable = nullptr;
    Expression* stack;
    Expression* size = nullptr;
    Procedure* task = nullptr;
    uint32_t paramWords = 0;
    uint8_t sizeKnown = 0;
    uint32_t sizeValue = 0;
    // The size was written in the source rather than implied by the stack.
    uint8_t sizeGiven = 0;
};
