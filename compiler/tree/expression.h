// Expression: the base of every expression tree node. A node infers and checks its own
// type, answers whether its value is a compile-time constant (folding it on a value
// stack), and generates its own TQVM code or C text into a code buffer.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <functional>

#include "common/util/dtype.h"
#include "compiler/core/flagwords.h"
#include "compiler/core/nodepool.h"
#include "compiler/core/siderecords.h"

class Block;
class Class;
class Code;
class CodeGen;
class Expression;
class ExprList;
class ExprTerm;
class Module;
class Procedure;
class Statement;
class Symbol;
class ValueStack;
class VarVersion;

// Result of Expression::Kind.
enum ExprKind : int32_t {
    ExprKindBase = 0,
    ExprKindBinary = 1,
    ExprKindUnary = 2,
    ExprKindSum = 3,
    ExprKindTerm = 4,
    ExprKindData = 5,
    ExprKindFormat = 6,
    ExprKindRefAddr = 7,
    ExprKindRange = 8,
    ExprKindNull = 10,
};

// Operator codes of unary and binary nodes (their text: OperatorName).
enum ExprOp : int32_t {
    OpEq = 1,
    OpNe = 2,
    OpGe = 3,
    OpLe = 4,
    OpLt = 5,
    OpGt = 6,
    OpNot = 7,
    OpAnd = 8,
    OpOr = 9,
    OpXor = 10,
    OpConcat = 11,
    OpAdd = 12,
    OpSub = 13,
    OpMul = 14,
    OpIntDiv = 15,
    OpDiv = 16,
    OpMod = 17,
    OpPow = 18,
    OpParen = 19,
    OpConvFirst = 20,
    OpConvLast = 25,
    OpTo = 26,
    OpIncrement = 27,
    OpDecrement = 28,
    OpNonZero = 29,
};

// What the passes of a node reach below it: up to two operand nodes and one operand
// list (which keeps context fields of its own). A leaf has none.
struct ExprOperands {
    Expression* first = nullptr;
    Expression* second = nullptr;
    ExprList* list = nullptr;
};

// The links that only some expressions hold (in classes, with temporaries or with an
// associated symbol) and the folded value of a node that folds, kept apart in a table
// keyed by the node, so that the common node carries not even a link to them.
struct ExprExtras {
    Class* cls = nullptr;
    Symbol* associatedSymbol = nullptr;
    Symbol* temporary = nullptr;
    Expression* objectContext = nullptr;
    // Owned by the node; a literal in its own type caches none (it answers for itself).
    ExprTerm* cachedConstant = nullptr;
};

class Expression : public PooledNode {
public:
    Expression(Block* block, int32_t dataType);
    Expression(const Expression& other);
    Expression& operator=(const Expression&) = delete;

    // Virtual operations, in slot order.
    virtual ~Expression();
    virtual int32_t Kind() const;
    virtual Expression* Clone(bool keepRefs) const = 0;
    virtual int32_t RawType() const;
    virtual Symbol* UserType() const;
    virtual int32_t ConcreteType(uint32_t size) const;
    virtual int32_t GetType(int32_t wanted, bool fixOperands);
    virtual void SetType(int32_t type);
    virtual void CopyAttributes(const Expression* other);
    virtual void DropConstCache();
    virtual bool ProducesValue() const;
    virtual Symbol* FindProcedureBySignature(const char* signature);
    // Pushes the constant value; false when the value is not constant. Modes 3-5 ask
    // for a constant address; any other non-zero mode bypasses the caches.
    virtual bool Evaluate(ValueStack* stack, int32_t mode, int32_t wanted);
    virtual bool Fold(int32_t wanted, int32_t mode);
    // The node itself where it is its own constant value (a literal already in its type
    // and range), so that no copy of it is cached; else null.
    virtual ExprTerm* OwnConstant();
    virtual bool IsFolded() const;
    virtual bool IsIdentityConst(int32_t kind, int32_t type);
    virtual bool IsUnitConst(bool negative);
    virtual int32_t Operator() const;
    virtual bool Invert();
    virtual bool SameAs(Expression* other) = 0;
    // A key that expressions SameAs each other share (others mostly differ in it), so
    // that a search for a repeated expression among n compares only those with its key.
    virtual uint64_t SameAsKey() const;
    virtual int32_t Log2();
    virtual bool HasCall() const;
    virtual bool IsSimpleOperand();
    virtual bool IsNegativeConst() const;
    virtual bool IsIncrementOf(Symbol* variable);
    virtual bool IsDecrementOf(Symbol* variable);
    virtual Symbol* GetSymbol() const;
    virtual bool UsesSymbol(Symbol* symbol);
    virtual bool HasTermClass(int32_t termClass);
    virtual void SetBoolValue(bool flag);
    virtual bool IsBoolValue() const;
    virtual void SetStatement(Statement* value);
    virtual void SetLine(uint32_t value);
    virtual void SetColumn(int32_t value);
    virtual void SetClass(Class* value);
    virtual void SetObjectContext(Expression* value);
    // Class, line and column at once, on the node and all below it: one walk, where the
    // three setters walk the subtree once each.
    void SetPlace(Class* value, uint32_t lineValue, int32_t columnValue);
    // Gives every node below the place the node holds for them (Expression::SetPlaceWhole):
    // before the tree is read.
    void SettlePlaces();
    // Whether the node and every node below it are at the place.
    bool HoldsPlace(Class* value, uint32_t lineValue, int32_t columnValue) const;
    // SetPlace, after which an operator node holds the place for its whole subtree where
    // every node below is there: a chain placed node by node then moves only its top node
    // at each step (SettlePlaces gives the nodes below their place). Where a node below is
    // elsewhere, or the node holds no place, the operands are settled now, so that only the
    // top of a tree ever holds a place for others.
    void SetPlaceWhole(Class* value, uint32_t lineValue, int32_t columnValue);
    // Answers the procedure finally used.
    virtual Procedure* SetContext(Block* value, Procedure* proc);
    // The note that address-of references pass to their variables.
    virtual void AttachNote(Symbol* dependent, uint32_t offset);
    virtual int32_t InferType(int32_t mode) = 0;
    virtual void AddRefs(bool flag, Block* from);
    virtual void ReleaseRefs();
    virtual void DropRefRecord();
    virtual void CheckInitialized(int32_t mode);
    // Mode 0 read, 2 write, 3, 4 and 6 by reference, 4 and 5 array access.
    virtual int32_t Check(int32_t mode, uint32_t flags);
    virtual void SetChecked(bool flag);
    virtual bool IsChecked() const;
    virtual int32_t MarkUsage(int32_t mode);
    virtual bool IsStringValue();
    virtual int32_t CheckStringLength(int32_t type);
    virtual bool QueryCapability(int32_t query, int32_t flag);
    virtual void GenerateCode(CodeGen* gen, int32_t wanted, Code* code, uint32_t flags);
    virtual bool GenerateOutputCode(CodeGen* gen, Code* code, uint32_t flags);
    virtual bool PrepareCode(CodeGen* gen, Code* code, int32_t wanted);
    virtual void SelectCode(int32_t wanted, Code* code, Code* computed, Code* constant,
                            Code* alternative);
    virtual int32_t TempDepth(int32_t mode);
    virtual bool MarkVarAccess(int32_t pass, int32_t type, int32_t flag, Block* from);
    // Calls visit with the version of every read of a tracked variable in the tree whose
    // code reads the variable (a read that took its version's constant reads nothing).
    virtual void ForEachVersionRead(const std::function<void(VarVersion*)>& visit) const;
    // Whether the second data-flow pass has nothing to do in this subtree (see flowSettled).
    bool FlowSettled() const { return flowSettled; }
    virtual void NoteCallIn(Procedure* proc);
    // The checks the calls in the expression make while their code is written, for an
    // expression whose code is left out (the value of a dropped assignment).
    virtual void CheckCallsLeftOut();
    virtual void Reorder(int32_t wanted);
    virtual void Print(FILE* file, uint32_t flags);
    // Appends the source form to text (freed) and answers the new text.
    virtual char* ToString(char* text, uint32_t flags) = 0;
    virtual bool SameVariable(int32_t type, Expression* other);
    virtual int32_t StatementDepth() const;
    virtual void WriteExternDecls(int32_t mode, CodeGen* gen, Code* code);
    // Whether the node holds its place for its whole subtree, whose nodes are not yet given
    // it: only an operator node placed by the parser's operator rules does, until settled.
    bool PlaceHeld() const { return placeHeld; }
    // The node and every node below it take the place, none left holding it for others.
    virtual void PlaceAll(Class* value, uint32_t lineValue, int32_t columnValue);
    // Whether the node may hold the place for its subtree (operator nodes, which the
    // grammar's operator rules place a node at a time).
    virtual bool HoldsPlaces() const;

    // Non-virtual helpers.
    Module* GetModule() const;
    Module* SystemModule() const;
    int32_t LanguageMode() const;
    uint32_t GetOptionFlags() const;
    uint32_t SavedWarningFlags() const { return warningFlags; }
    void RequireVersion(uint32_t major, uint32_t minor, uint32_t patch);
    Symbol* FindSymbol(const char* name, ExprList* args, uint32_t flags);
    Symbol* AllocTemp(int32_t type, uint32_t flags);
    void EmitTempInit(CodeGen* gen, Code* code);
    void EmitTempDestroy(CodeGen* gen, Code* code);
    void EmitStringLiteral(CodeGen* gen, Code* code, const char* text, uint32_t length);
    // C text: the address of a constant text's characters where the target keeps literals
    // (through the string table when strings are pooled); true when that is program memory.
    bool EmitTextAddress(CodeGen* gen, Code* code, const char* text, uint32_t length);
    // C text of a String value whose text is known, as its address, length and kind, with
    // nothing to read at run time; false (nothing written) for any other value.
    bool EmitKnownText(CodeGen* gen, Code* code);
    // C text of a String value: a known text as EmitKnownText writes it, else its code.
    void EmitText(CodeGen* gen, Code* code);
    // Stores a constant value (owned from now on) as the cache; answers it.
    ExprTerm* SetConstTerm(ExprTerm* term);
    // The constant value, or null. With noCache set the caller owns the answer.
    ExprTerm* GetConstValue(int32_t wanted = DtypeAny, int32_t noCache = 0);
    // The type's name in messages; answers a static or symbol-owned text.
    const char* TypeName(uint32_t flags) const;

    // Plain accessors of the fields.
    int32_t DataType() const { return dataType; }
    ExprTerm* CachedConstant() const { return Extras().cachedConstant; }
    bool Parenthesise() const { return parenthesise; }
    void SetParenthesise(bool flag) { parenthesise = flag; }
    Symbol* AssociatedSymbol() const { return Extras().associatedSymbol; }
    void SetAssociatedSymbol(Symbol* value) { SetExtra(&ExprExtras::associatedSymbol, value); }
    Block* GetBlock() const { return block; }
    Class* GetClass() const { return Extras().cls; }
    // The procedure of the node's block: a node is always placed in the block of its
    // procedure, so that the block answers for both.
    Procedure* GetProcedure() const;
    Statement* GetStatement() const { return statement; }
    uint32_t Line() const { return line; }
    int32_t Column() const { return column; }
    Symbol* Temporary() const { return Extras().temporary; }
    Expression* ObjectContext() const { return Extras().objectContext; }

protected:
    // The one operand walk: the passes that only reach the operands (context setters,
    // references, usage, temporaries, the data-flow pass, queries) follow it by default.
    virtual ExprOperands GetOperands() const;
    // Whether the node's own class, line and column are the place.
    bool AtPlace(Class* value, uint32_t lineValue, int32_t columnValue) const;
    // The copy that Clone answers; without keepRefs it drops its reference records.
    template <typename T>
    static Expression* CopyOf(const T& node, bool keepRefs) {
        T* copy = new T(node);
        if (!keepRefs) copy->DropRefRecord();
        return copy;
    }
    bool WordMode() const { return (GetOptionFlags() & OptWordMode) != 0; }
    // Takes over the side links of other (a copy of them); the cached constant stays.
    void CopyExtras(const Expression& other);
    // Empties the cache, deleting the cached value.
    void ForgetConstant();
    // Forgets this node's own folded answer, keeping its operands': for a node whose
    // operands were rearranged while each operand's value stayed as it was.
    void ForgetOwnFold();
    // The node's record of the rare fields: an empty one where it has none, so that
    // reading never makes one.
    const ExprExtras& Extras() const { return SideRecords<ExprExtras>::Read(this, hasExtras); }
    // The record to fill, made now if the node has none.
    ExprExtras& OwnExtras();
    // Sets one field; setting it to its empty value where the node has no record makes none.
    template <typename Field>
    void SetExtra(Field ExprExtras::*field, Field value) {
        if (hasExtras || value != Field{}) OwnExtras().*field = value;
    }

    Block* block = nullptr;
    Statement* statement = nullptr;
    uint32_t line = 0;
    // The narrow fields: every data type code, every column of a joined source line and
    // every warning bit fits in 16 bits (expression.cpp checks the codes and bits).
    int16_t dataType;
    uint16_t column = 0;
    uint16_t warningFlags = 0;
    // The flags as bit-fields, so that the narrow fields of a subclass fill the rest of
    // the word: a large program holds hundreds of thousands of expression nodes.
    bool foldedFlag : 1 = false;
    bool referencesReleased : 1 = false;
    bool checked : 1 = false;
    bool parenthesise : 1 = false;
    bool booleanValueFlag : 1 = false;
    // Set by the last reordering of an operator node when reordering again would change
    // nothing in its subtree; trusted only within the simplification that reordered it.
    bool reorderedFlag : 1 = false;
    // Set by the first reachability pass when a second walk of the subtree would change
    // nothing: no call, no index, no constant to type, every read counted on its version.
    bool flowSettled : 1 = false;
    // The node has a record in the table of rare fields.
    bool hasExtras : 1 = false;
    // Holds the place for its whole subtree (SetPlaceWhole), until the tree is settled.
    bool placeHeld : 1 = false;

private:
    // Deletes the node's record with the cached value it owns.
    void DropExtras();
    // Calls f with each operand node and with the operand list.
    template <typename F>
    void ForOperands(F f) const;
    // Calls f with each operand node, the elements of an operand list included.
    template <typename F>
    void ForEachOperand(F f) const;
    // Whether f answers true for any operand node or the operand list.
    template <typename F>
    bool AnyOperand(F f) const;
};

// Files a message at the expression's line through its block: severity 1 error,
// 2 warning, 3 internal error. Nothing without a block; answers 1 when filed.
int32_t ReportExprError(const Expression* expression, int32_t severity, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// The root that replaces the expression; the caller stores it in place of the old one.
Expression* SimplifyExpr(Expression* expression, int32_t wanted);
// A SameAsKey with one more part mixed in.
uint64_t MixKey(uint64_t key, uint64_t part);
// Whether simplifying the expression again for the wanted type would leave it as it is:
// a node whose last simplification for that type changed nothing (while one expression
// is simplified), or a variable or constant term, which simplifying keeps as it is.
bool StaysSimplified(const Expression* e, int32_t wanted);
// Whether the expression is a variable whose value is not known here (no fold of it
// succeeds in the mode).
bool IsUnknownVariable(const Expression* e, int32_t mode);
// Whether evaluating the expression surely fails at an unknown variable before it runs
// any call: the answer without the value stack and the copies it fills.
bool EvaluationFailsAtOnce(const Expression* e, int32_t mode);
