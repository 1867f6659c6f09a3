// String variables: the allocated String (AllocStr) whose characters live in memory
// allocated at run time, and the in-place kinds (BXString): the fixed-length String*N
// (FixedStr) and the BoundedString(N) (BoundedStr), whose characters live inside the
// variable behind a length byte and a type byte.
#pragma once

#include <cstdint>
#include <cstdio>

#include "compiler/model/variable.h"

// String kinds of the in-place strings.
constexpr int32_t StrKindFixed = 43;
constexpr int32_t StrKindBounded = 44;

// String types of an allocated string: a variable, or the value of a String function.
constexpr uint32_t StrTypeVariable = 0xE0;
constexpr uint32_t StrTypeReturn = 0xE1;

// A string constant stored in an in-place string of n characters: cut to n, and with pad
// blank-padded to exactly n.
Expression* InPlaceLiteral(Variable* variable, Expression* term, uint32_t n, bool pad);

class BXString : public Variable {
public:
    BXString(const char* name, int32_t stringKind, Block* block);
    BXString(const char* name, const DimRecord* dims, int32_t stringKind, Block* block);

    using Variable::Emit;
    using Variable::EmitStrDesc;

    int32_t StringKind() const override;
    void Emit(CodeGen* gen, Code* out, bool addressOf) override;
    void EmitCType(CodeGen* gen, Code* out) override;
    bool IsIntegral() const override;
    void EmitStrDesc(CodeGen* gen, Code* out, ExprList* indexes, ExprTerm* qualifier,
                     bool asAddress) override;
    void StrCast(CodeGen* gen, Code* out) override;
    void EmitInit(CodeGen* gen, Code* out) override;
    void EmitClear(CodeGen* gen, Code* out) override;

    // N: the most characters the variable holds (its element size less 2).
    uint32_t Length() const;

protected:
    // The code that sets the string up empty (a fixed string: blank) and stores its
    // initial value.
    virtual void EmitInitCode(CodeGen* gen, Code* out, bool frame) = 0;
    // The library declaration line with the type text of the kind.
    void WriteDeclaration(CodeGen* gen, FILE* file, const char* typeFormat);

    int32_t stringKind;
};

class BoundedStr : public BXString {
public:
    BoundedStr(const char* name, Block* block);
    BoundedStr(const char* name, const DimRecord* dims, Block* block);

    void EmitDeclaration(CodeGen* gen, FILE* file) override;
    Expression* TypedLiteral(Expression* term) override;

private:
    void EmitInitCode(CodeGen* gen, Code* out, bool frame) override;
};

class FixedStr : public BXString {
public:
    FixedStr(const char* name, Block* block);
    FixedStr(const char* name, const DimRecord* dims, Block* block);

    bool EmitCDefinition(int32_t level, CodeGen* gen, Code* out, uint32_t flags) override;
    bool EmitStaticDefinition(int32_t level, CodeGen* gen, Code* out, uint32_t flags) override;
    void EmitDeclaration(CodeGen* gen, FILE* file) override;
    int32_t Check() override;
    Expression* TypedLiteral(Expression* term) override;

private:
    void EmitInitCode(CodeGen* gen, Code* out, bool frame) override;
};

class AllocStr : public Variable {
public:
    AllocStr(const char* name, Block* block);
    AllocStr(const char* name, const DimRecord* dims, Block* block);

    bool EmitCDefinition(int32_t level, CodeGen* gen, Code* out, uint32_t flags) override;
    bool EmitStaticDefinition(int32_t level, CodeGen* gen, Code* out, uint32_t flags) override;
    int32_t Check() override;
    void EmitInit(CodeGen* gen, Code* out) override;
    void EmitClear(CodeGen* gen, Code* out) override;
    void EmitDestroy(CodeGen* gen, Code* out) override;
    bool IsIntegral() const override;

    uint32_t StringType() const { return stringType; }
    void SetStringType(uint32_t value) { stringType = value; }

private:
    void EmitInitCode(CodeGen* gen, Code* out, bool frame);
    void WriteCodeName(CodeGen* gen, Code* out);

    uint32_t stringType = StrTypeVariable;
};
