// Statements without bodies of their own: console output (Debug.Print, Console.Write,
// Console.WriteLine), DebugInput, the With markers, the Set Type marker of a function,
// the multi-way jump of On ... GoTo / GoSub and BRANCH, and inline C or assembly code.
#pragma once

#include <cstdint>
#include <cstdio>

#include "compiler/tree/statement.h"

class ProgVar;
class StmtLabel;
class Symbol;

class StmtDebugPrint : public Statement {
public:
    // The items are taken over; the name is copied ("Debug.Print" when none).
    StmtDebugPrint(Block* block, ExprList* items, bool newline, const char* name);
    ~StmtDebugPrint() override;

    int32_t Check() override;
    void MarkUsage() override;
    bool SetFlow(int32_t state) override;
    void GenerateCode(CodeGen* gen, Code* out) override;
    void Dump(FILE* file, int32_t indent) override;

    // Non-String items become Strings instead of being refused (Vandrel Debug.Print).
    void SetConvert(bool flag) { convert = flag; }
    ExprList* Items() const { return items; }
    const char* Name() const { return name; }

private:
    void FoldMidItems();
    int32_t CheckConsole();
    // The item of a list node; number counts the items from 1.
    int32_t CheckItem(ExprList* node, int32_t number, int32_t count);

    ExprList* items;
    uint8_t newline;
    char* name;
    uint8_t convert = 0;
};

// The C line that sends a Debug.Print item to the console by the item's own type, at a
// statement depth; false for a type no console routine sends.
bool DebugPrintSendCall(CodeGen* gen, Code* out, int32_t depth, Expression* item);

class StmtDebugInput : public Statement {
public:
    StmtDebugInput(Block* block, ExprList* items);
    ~StmtDebugInput() override;

    int32_t Check() override;
    void MarkUsage() override;
    void GenerateCode(CodeGen* gen, Code* out) override;
    void Dump(FILE* file, int32_t indent) override;

private:
    ExprList* items;
};

// "With" and its expression, or "End With" (none).
class StmtWith : public Statement {
public:
    StmtWith(Block* block, Expression* expression);
    ~StmtWith() override;

    int32_t Check() override;
    bool IsExecutable() const override;
    void Dump(FILE* file, int32_t indent) override;
    Expression* GetExpression() const { return expression; }

private:
    Expression* expression;
};

class StmtSetType : public Statement {
public:
    StmtSetType(Block* block, int32_t dataType);

    int32_t Kind() const override;
    bool IsExecutable() const override;
    void Dump(FILE* file, int32_t indent) override;
    int32_t DataType() const { return dataType; }

private:
    int32_t dataType;
};

class StmtBranch : public Statement {
public:
    // The index and the destinations (name terms) are taken over.
    StmtBranch(Block* block, bool gosub, Expression* index, ExprList* destinations);
    ~StmtBranch() override;

    int32_t Check() override;
    void MarkUsage() override;
    bool SetFlow(int32_t state) override;
    void GenerateCode(CodeGen* gen, Code* out) override;
    void Dump(FILE* file, int32_t indent) override;

    uint32_t DestinationCount() const { return count; }
    ProgVar* LookupTable() const { return table; }

private:
    Symbol* FindLabel(const char* name);
    StmtLabel* Destination(Symbol* found) const;
    void GenerateVm(CodeGen* gen, Code* out);
    void GenerateC(CodeGen* gen, Code* out);

    uint8_t gosub;
    Expression* index;
    ExprList* destinations;
    uint32_t count = 0;
    ProgVar* table = nullptr;
};

// The kind of an inline code block.
constexpr int32_t InlineAssembly = 4;

class StmtCode : public Statement {
public:
    // The file's name is copied when asked, else taken over; an empty name is none.
    StmtCode(Block* block, int32_t kind, const char* fileName, uint32_t start, uint32_t length,
             bool copy);
    ~StmtCode() override;

    int32_t Check() override;
    void GenerateCode(CodeGen* gen, Code* out) override;
    void Dump(FILE* file, int32_t indent) override;

private:
    char* fileName;
    uint32_t start;
    uint32_t length;
    int32_t kind;
};
