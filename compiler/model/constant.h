// Constant: a named, typed value. It holds a value expression, checks that the
// expression is constant and fits the declared type, folds it once into a constant term
// and supplies that term wherever the name is used. StringConstant is an entry of a
// string pool; PinAlias a constant that names a port pin. The free helpers fold
// dimension bounds and name the C types of fixed strings.
#pragma once

#include <cstdint>
#include <cstdio>

#include "compiler/core/symbol.h"

class Block;
class Code;
class CodeGen;
struct CodeRef;
class Expression;
class ExprTerm;
class Procedure;
class UserType;
class ValueStack;

// Codes of Constant::ReportValueError.
enum ConstValueError : int32_t {
    ConstNotConstant = 1,
    ConstTypeMismatch = 2,
    ConstEnumMismatch = 3,
    ConstUnknownType = 4,
};

class Constant : public Symbol {
public:
    Constant(const char* name, int32_t dataType, Block* block);
    Constant(const char* name, int32_t dataType, Expression* value, Block* block);
    Constant(const char* name, ExprTerm* value, Block* block);
    Constant(const char* name, const char* text, Block* block);
    Constant(const char* name, const char* text, int32_t length, Block* block);
    Constant(const char* name, double value, Block* block);
    Constant(const char* name, int32_t dataType, uint32_t value, Block* block);
    Constant(const Constant& other);

    // Symbol operations, in slot order.
    ~Constant() override;
    int32_t Kind() const override;
    const char* KindName() const override;
    bool IsSystemDefined() const override;
    const char* DataTypeName() const override;
    const char* CPrefix() const override;
    bool EmitCDefinition(int32_t level, CodeGen* gen, Code* out, uint32_t flags) override;
    void MarkUsed() override;
    void MarkUnused() override;
    int32_t Check() override;
    void WriteListing(FILE* file) override;
    char* QualifiedName(char* text) override;
    // The folded value as the wanted type (Any, 71, for its own type).
    void EmitValue(CodeGen* gen, Code* out, int32_t wanted) override;
    void AttachNote(Symbol* user, uint32_t offset) override;
    // A symbol the value expression names was resolved: fold again and patch the code
    // that depends on the value.
    void AddSize(Symbol* member, uint32_t offset) override;

    // Constant operations, in slot order.
    virtual void MakeTerm(uint32_t n);
    virtual void SetValue(ExprTerm* term, bool owned);
    virtual ExprTerm* GetValue();
    virtual ExprTerm* FoldedValue();
    virtual void SetZeroValue();
    virtual bool PushValue(ValueStack* stack);
    virtual bool HasValue();
    virtual void ReportValueError(int32_t severity, int32_t code, const char* detail);

    void StoreValue(ExprTerm* term, bool owned);
    // Stores the fold of the value expression.
    void StoreFold(ExprTerm* term);
    void SetTypeName(const char* text);
    void SetEnumType(UserType* type);
    UserType* GetEnumType() const;
    // The value expression's code as the type (the constant's own type when 0).
    void EmitValueText(CodeGen* gen, Code* out, int32_t type);

    Expression* ValueExpression() const { return valueExpression; }
    // Replaces the value expression (the old one is deleted).
    void SetValueExpression(Expression* value);
    const char* TypeName() const { return typeName; }
    CodeRef* UseSites() const { return useSites; }
    bool IsPredefined() const { return predefined; }
    void SetPredefined(bool value) { predefined = value; }

protected:
    Expression* valueExpression = nullptr;
    ExprTerm* evaluatedValue = nullptr;
    bool ownsEvaluatedValue = false;
    bool hasValue = false;
    char* typeName = nullptr;
    UserType* enumerationType = nullptr;
    CodeRef* useSites = nullptr;
    bool predefined = false;
    bool recursionSeen = false;
    bool checking = false;

private:
    int32_t JudgeValueType(int32_t valueType, int32_t errors);
    void WarnIntegerRange();
    // Drops the value of a constant at the end of a chain too long to follow, with the
    // message at its line; answers 1, the error.
    int32_t RefuseChain();
    void DropEvaluatedValue();
};

// An entry of a string pool: the text of a literal and where it lies, in the C string
// table or inside the TQVM code of the first procedure that emitted it.
class StringConstant : public Constant {
public:
    // The name is the pool key.
    StringConstant(const char* key, Block* block);
    ~StringConstant() override;

    int32_t Kind() const override;
    void EmitValue(CodeGen* gen, Code* out, int32_t wanted) override;

    // A negative length means the text's own length.
    void SetText(const char* bytes, int32_t n);
    // Binds the literal to its copy in a procedure's code, once.
    void SetTableEntry(Procedure* procedure, int32_t offset);
    const char* Text() const { return text; }
    int32_t Length() const { return length; }
    uint32_t TableOffset() const { return tableOffset; }
    void SetTableOffset(uint32_t value) { tableOffset = value; }
    Procedure* Owner() const { return owner; }
    int32_t OwnerOffset() const { return ownerOffset; }

private:
    void EmitSharedVmLiteral(Code* out);

    Procedure* owner = nullptr;
    int32_t ownerOffset = 0;
    char* text = nullptr;
    int32_t length = 0;
    uint32_t tableOffset = 0;
};

// A constant whose value is a pin code (the PBasic pin declaration).
class PinAlias : public Constant {
public:
    PinAlias(const char* name, Expression* pinCode, Block* block);

    int32_t Kind() const override;
    int32_t Check() override;
    void WriteListing(FILE* file) override;
};

// A registered C type: its name is the C type name, its typedef text is kept in a
// buffer of its own.
class CType : public Symbol {
public:
    explicit CType(const char* name);
    ~CType() override;

    bool EmitCDefinition(int32_t level, CodeGen* gen, Code* out, uint32_t flags) override;
    void AddText(const char* text);

private:
    Code* text = nullptr;
};

// A bound cell of a dimension: a number, or an expression (owned) until it folds. The
// count form marks a bound written as an element count.
struct BoundCell {
    uint8_t isExpression = 0;
    uint8_t countForm = 0;
    union {
        int32_t number = 0;
        Expression* expression;
    };
};

// PSHI_S with the length (cut to 255), then the bytes; null is empty, a negative length
// means the text's own.
void EmitVmStringLiteral(const char* text, Code* out, int32_t length);
// The bound's number, folding an integral constant expression in place; the default
// for a null bound or an expression that does not fold to an integral constant.
int32_t ConstBoundValue(BoundCell* bound, int32_t fallback);
// "vdString%u_t" for fixed (43) and bounded (44) strings, else the empty text.
void FixedStrTypeName(char* buffer, int32_t size, int32_t stringKind, uint32_t elementSize);
