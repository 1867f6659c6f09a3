// ExprList: an ordered chain of expressions (call arguments, operands of sums, printed
// items, index lists). The first node is the list and carries its context. ValueStack:
// the stack of constant terms on which constant values are computed.
#pragma once

#include <cstdint>
#include <cstdio>

class AmbiguousRef;
class Block;
class Class;
class Module;
class Code;
class CodeGen;
class Expression;
class ExprTerm;
class Procedure;
class Statement;
class Symbol;

class ExprList {
public:
    explicit ExprList(Expression* expression);
    ExprList(const ExprList& other);
    ExprList& operator=(const ExprList&) = delete;

    // Virtual operations, in slot order.
    virtual ~ExprList();
    virtual void CopyContext(const ExprList* other);
    virtual void Print(FILE* file, uint32_t flags);

    // Construction and structure.
    void Append(Expression* value, bool atFront);
    void Concat(ExprList* other);
    static ExprList* Join(ExprList* first, ExprList* second);
    int32_t Count() const;
    Expression* GetExpr(int32_t position) const;
    ExprList* GetRest(int32_t position) const;
    ExprTerm* GetConstValue(int32_t position) const;
    void Replace(Expression* value, bool deleteOld, int32_t position);
    void RemoveAt(int32_t position);
    Procedure* GetProcedure() const;
    static ExprList* ConstantsFirst(ExprList* chain);
    int32_t WrapInCStr(int32_t wanted, int32_t checkMode, uint32_t checkFlags);

    // Passes forwarded to every element.
    Procedure* SetContext(Block* block, Procedure* proc);
    void SetClass(Class* value);
    void SetObjectContext(Expression* context);
    void SetStatement(Statement* value, bool pass);
    void SetLine(uint32_t value);
    // The list's class and line, and every element's place (Expression::SetPlace).
    void SetPlace(Class* value, uint32_t lineValue, int32_t column);
    // Whether the list and every element are at the place (Expression::HoldsPlace).
    bool HoldsPlace(Class* value, uint32_t lineValue, int32_t column) const;
    // The list and every node of every element take the place (Expression::PlaceAll).
    void PlaceAll(Class* value, uint32_t lineValue, int32_t column);
    void AttachNote(Symbol* dependent, uint32_t offset);
    int32_t InferTypes(int32_t mode);
    int32_t CheckAll(uint32_t flags);
    int32_t MarkUsage(int32_t mode);
    void ReferenceSymbols(bool flag, Block* from);
    void ReleaseSymbols();
    void DropRefRecords();
    void CheckInitialized(int32_t mode);
    void NoteCallIn(Procedure* proc);
    void Reorder(int32_t wanted);
    void WriteExternDecls(int32_t mode, CodeGen* gen, Code* code);
    void SimplifyAll(int32_t wanted, bool firstOnly);
    bool FlowPass(int32_t pass, int32_t type, int32_t flag, Block* from, bool firstOnly);
    int32_t MaxTempDepth(int32_t mode, bool firstOnly);
    bool AllFold(int32_t wanted, int32_t noCache);
    bool AllQuery(int32_t query);
    bool AnyHasCall() const;
    bool HasUndefinedType() const;
    bool UsesSymbol(Symbol* symbol);
    bool HasTermClass(int32_t termClass);
    // Appends the elements' source forms to text (freed) and answers the new text.
    char* ToString(char* text, uint32_t flags);

    // Code generation.
    void GenerateCode(CodeGen* gen, int32_t wanted, Code* code);
    void GenerateCodeAt(int32_t position, CodeGen* gen, int32_t wanted, Code* code, uint32_t flags);

    // Calls f with the expression of every node (of the first node only when asked).
    template <typename F>
    void ForEach(F f, bool firstOnly = false) const {
        for (const ExprList* node = this; node; node = firstOnly ? nullptr : node->next)
            if (node->expression) f(node->expression);
    }

    // Plain accessors of the fields.
    Expression* GetExpression() const { return expression; }
    ExprList* Next() const { return next; }
    uint32_t Line() const { return line; }
    Statement* GetStatement() const { return statement; }
    Class* GetClass() const { return cls; }

private:
    // Whether f answers true for the expression of any node.
    template <typename F>
    bool Any(F f) const {
        for (const ExprList* node = this; node; node = node->next)
            if (node->expression && f(node->expression)) return true;
        return false;
    }
    ExprList* NodeAt(int32_t position) const;
    ExprList* Last();

    Expression* expression;
    ExprList* next = nullptr;
    uint32_t line = 0;
    Procedure* procedure = nullptr;
    Statement* statement = nullptr;
    Class* cls = nullptr;
};

class ValueStack {
public:
    ValueStack() = default;
    ~ValueStack() { Release(); }
    ValueStack(const ValueStack&) = delete;
    ValueStack& operator=(const ValueStack&) = delete;

    void Init(int32_t n);
    int32_t Push(ExprTerm* term);
    // Removes the top term; the caller owns it.
    ExprTerm* Pop();
    ExprTerm* Top() const;
    void DropTop(int32_t n);
    void SwapTop();
    void PushCopy(ExprTerm* term, bool adopt);
    void PushEmpty();
    void PushUnsignedLong(uint32_t value);
    void PushReal(uint32_t low, uint32_t high);
    void PushString(const char* text, bool copy);
    void Release();

    int32_t Depth() const { return top; }
    int32_t Capacity() const { return capacity; }

private:
    // The first ten entries live in the stack object itself: every constant test of an
    // expression makes a stack, and almost none grows past a few entries.
    static constexpr int32_t OwnEntries = 10;
    int32_t top = 0;
    int32_t capacity = 0;
    ExprTerm** entries = nullptr;
    ExprTerm* own[OwnEntries];
};

// The routine a lookup that found several of one name stands for: unless the arguments
// fail their own check (reported is then -1), the module reports the candidates (reported
// counts its messages) and the one routine that fits the arguments is answered; null
// when none does. The set is deleted; its first candidate is left in fallback, for a
// term that keeps it as its refused symbol.
Symbol* ResolveOverloadSet(AmbiguousRef* set, ExprList* args, Module* module, const char* noun,
                           const char* name, uint32_t line, int32_t* reported, Symbol** fallback);
