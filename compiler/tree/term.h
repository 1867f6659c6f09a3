// ExprTerm: the leaf of every expression: a literal constant, a name bound to a symbol
// (variable, array element, constant, enumeration member, parameter, return value,
// call, type name) or an address property. Terms bind their names, check their use,
// answer constant queries and generate their code.
#pragma once

#include <cstdint>

#include "compiler/tree/expression.h"

class Class;
class ExprList;
class Variable;
class VarVersion;

// What a term is (ExprTerm::TermClass). Classes 1-11 are literals of that data type.
enum TermClass : int32_t {
    TermNone = 0,
    TermBoolean = 1,
    TermByte = 2,
    TermInteger = 3,
    TermLong = 4,
    TermUInteger = 5,
    TermULong = 6,
    TermSingle = 7,
    TermDouble = 8,
    TermString = 9,
    TermBit = 10,
    TermNibble = 11,
    TermAlias = 13,
    TermName = 14,
    TermVarRef = 15,
    TermConstRef = 16,
    TermEnumType = 17,
    TermEnumMember = 18,
    TermObjectRef = 19,
    TermStructType = 20,
    TermStructMember = 21,
    TermArrayRef = 23,
    TermProcRef = 24,
    TermParmRef = 25,
    TermRetValRef = 26,
    TermClassType = 27,
    TermClassMember = 28,
    TermIntegral = 31,
    TermReal = 32,
    TermUndefined = 33,
    TermAmbiguous = 34,
    TermStrRoutine = 36,
    TermDataAddress = 37,
    TermCodeAddress = 38,
    TermStackSize = 39,
};

// Literal classes hold a number or a text; every other class may hold a name.
inline bool IsLiteralClass(int32_t termClass) {
    return (termClass >= TermBoolean && termClass <= TermNibble) || termClass == TermIntegral ||
           termClass == TermReal;
}
// Whether the term class is a real or an integral constant (typed or untyped).
inline bool IsRealValue(int32_t termClass) {
    return termClass == TermSingle || termClass == TermDouble || termClass == TermReal;
}
inline bool IsIntegralValue(int32_t termClass) {
    return (termClass >= TermByte && termClass <= TermULong) || termClass == TermBit ||
           termClass == TermNibble || termClass == TermIntegral;
}

// The data-range warning's text for a constant whole number that its type cannot hold:
// an assignment's value, a constant's, an entry of Program Memory data.
inline constexpr char DataRangeText[] = "an assigned data value exceeds allowable range";
// Its text for a String constant longer than the language allows, after the limit.
inline constexpr char StringLengthText[] = "character string length limit exceeded";

// A term's value: an integral value in the low 32 bits, a double in all 64 bits, or
// the text of a string constant or of a name.
union TermValue {
    uint64_t bits;
    uint32_t word;
    double real;
    char* text;
};

class ExprTerm : public Expression {
public:
    explicit ExprTerm(Block* block);
    ExprTerm(const ExprTerm& other);

    // Constant and name terms.
    static ExprTerm* NewBoolean(Block* block, uint8_t value);
    static ExprTerm* NewByte(Block* block, uint32_t value);
    static ExprTerm* NewInteger(Block* block, int32_t value);
    static ExprTerm* NewLong(Block* block, int32_t value);
    static ExprTerm* NewUnsignedInteger(Block* block, uint32_t value);
    static ExprTerm* NewUnsignedLong(Block* block, uint32_t value);
    static ExprTerm* NewReal(Block* block, uint32_t low, uint32_t high);
    static ExprTerm* NewConstant(Block* block, int32_t type, double value);
    // Without copy the term adopts the text (allocated with malloc).
    static ExprTerm* NewString(Block* block, const char* text, bool copy);
    static ExprTerm* NewStringN(Block* block, const char* text, int32_t length);
    static ExprTerm* NewName(Block* block, const char* name, ExprList* args, bool parenthesised,
                             bool copy);
    static ExprTerm* NewSymbolRef(Block* block, Symbol* symbol, const char* text, bool copy);
    // The term rules of SimplifyExpr: the root that replaces the term.
    static Expression* Simplify(ExprTerm* term, int32_t wanted);

    // Expression operations.
    ~ExprTerm() override;
    int32_t Kind() const override;
    Expression* Clone(bool keepRefs) const override;
    Symbol* UserType() const override;
    int32_t ConcreteType(uint32_t size) const override;
    int32_t RawType() const override;
    void SetType(int32_t type) override;
    Symbol* FindProcedureBySignature(const char* signature) override;
    bool Evaluate(ValueStack* stack, int32_t mode, int32_t wanted) override;
    bool Fold(int32_t wanted, int32_t mode) override;
    ExprTerm* OwnConstant() override;
    bool IsIdentityConst(int32_t kind, int32_t type) override;
    bool IsUnitConst(bool negative) override;
    bool SameAs(Expression* other) override;
    uint64_t SameAsKey() const override;
    bool HasCall() const override;
    void CheckCallsLeftOut() override;
    bool IsSimpleOperand() override;
    bool IsNegativeConst() const override;
    Symbol* GetSymbol() const override;
    // Whether the term calls the library routine of the id.
    bool CallsLibRoutine(int32_t id) const;
    bool UsesSymbol(Symbol* value) override;
    bool HasTermClass(int32_t value) override;
    void AttachNote(Symbol* dependent, uint32_t offset) override;
    int32_t InferType(int32_t mode) override;
    void AddRefs(bool flag, Block* from) override;
    void ReleaseRefs() override;
    void CheckInitialized(int32_t mode) override;
    void DropRefRecord() override;
    int32_t Check(int32_t mode, uint32_t flags) override;
    int32_t MarkUsage(int32_t mode) override;
    bool IsStringValue() override;
    int32_t CheckStringLength(int32_t type) override;
    bool QueryCapability(int32_t query, int32_t flag) override;
    void GenerateCode(CodeGen* gen, int32_t wanted, Code* code, uint32_t flags) override;
    bool GenerateOutputCode(CodeGen* gen, Code* code, uint32_t flags) override;
    bool PrepareCode(CodeGen* gen, Code* code, int32_t wanted) override;
    bool MarkVarAccess(int32_t pass, int32_t type, int32_t flag, Block* from) override;
    void ForEachVersionRead(const std::function<void(VarVersion*)>& visit) const override;
    bool SettledForRereads(int32_t flag) const;
    char* ToString(char* text, uint32_t flags) override;

    // Term operations, in slot order.
    virtual void SetTermClass(int32_t value);
    virtual int32_t TermClass() const;
    virtual ExprTerm* LastLink();
    virtual int32_t FinalTermClass();
    virtual int32_t SymbolDataType() const;
    virtual int32_t LinkCount() const;
    virtual ExprTerm* Link(int32_t position);
    virtual void DetachLinks();
    virtual const char* Text() const;
    virtual bool NormalizeConst();
    virtual bool NegateConst();
    virtual int32_t ArgCount() const;
    virtual Variable* VariableOf() const;
    virtual int32_t ResolveName(int32_t mode);
    // Whether the target can be stepped in place; a Bit or Nibble member is read and
    // written through calls.
    virtual bool IsIncrementTarget();
    virtual void GenerateWriteCode(CodeGen* gen, int32_t type, Code* code);
    virtual void IncrementCode(CodeGen* gen, Code* code);
    virtual void DecrementCode(CodeGen* gen, Code* code);
    virtual void AssignStringCode(CodeGen* gen, Code* code, Expression* value);
    virtual void AssignCode(CodeGen* gen, Code* code, Expression* value);
    virtual int32_t ArrayCountCheck();
    // The index bounds of every array the term names; each back end asks before it reads,
    // writes or steps the term, and the term warns once.
    virtual int32_t CheckBounds();

    // Value helpers.
    bool IsNormalConst() const;
    uint32_t MaskedValue() const;
    // An integral constant as a number: negative for a signed type or a sign mark.
    int64_t IntegralNumber() const;
    // The constant indexes of the term against the dimensions of `variable`, once.
    int32_t IndexBoundsCheck(Variable* variable);
    void SetText(const char* text, bool copy, int32_t length);
    void PrefixName(const char* qualifier, const char* separator);
    Expression* GetArg(int32_t position) const;
    Symbol* ArgSymbol(int32_t position) const;
    bool IsReferenceVar() const;
    void FormatLiteral(CodeGen* gen, Code* code);

    // Plain accessors of the fields.
    uint32_t Word() const { return value.word; }
    void SetWord(uint32_t word) { value.word = word; }
    double Real() const { return value.real; }
    // A real that C cannot spell and the VM cannot compute with (infinite, denormal, not
    // a number): the program stores 0.0 in its place.
    bool IsInvalidReal() const;
    int HeldRealClass() const;
    void SetReal(double real) { value.real = real; }
    int32_t TextLength() const { return textLength; }
    bool IsParenthesised() const { return parenthesised != 0; }
    ExprList* Arguments() const { return arguments; }
    // The argument list, handed over to the caller.
    ExprList* DetachArguments() {
        ExprList* list = arguments;
        arguments = nullptr;
        return list;
    }
    bool NegativeMark() const { return negativeMark != 0; }
    int32_t Radix() const { return radix; }
    void SetRadix(int32_t value) { radix = value; }
    VarVersion* VersionRecord() const { return versionRecord; }
    // An assignment binds its target to the version it defines.
    void SetVersionRecord(VarVersion* version) { versionRecord = version; }
    // The constant value the term's version holds here, or null.
    ExprTerm* KnownValue() const;
    // The read stands for its known value: the store it would read may be gone.
    bool ValueTaken() const { return valueTaken != 0; }
    // The symbol of this term itself (of this link of a qualified chain).
    Symbol* LinkSymbol() const { return symbol; }

protected:
    Variable* TrackedVariable() const;
    void FlowCall(int32_t pass, Block* from);
    // A routine this term calls lays out its body; answers the string temporaries its
    // arguments may take in the caller.
    int32_t MarkCalledRoutine();
    ExprOperands GetOperands() const override;
    // Binds the term to a found symbol by the symbol's kind.
    void Bind(Symbol* found, int32_t mode);
    // Looks the name up (with further lookup flags) and binds it; answers the errors.
    int32_t BindName(int32_t mode, uint32_t lookupFlags);
    Class* ParentClass(Class*& own, const char*& rest) const;
    void BindAddressProperty();
    // The class and type of an address property (37, 38, or 40 for ".@") of the symbol.
    void SetPropertyClass(int32_t property);
    bool AddressFolds();
    void CheckLiteral();
    int32_t CheckArray(int32_t mode);
    int32_t CheckOwnMemberAccess(int32_t mode);
    int32_t CheckUndefined(uint32_t flags);
    int32_t CheckDataAddress();
    int32_t ReportEnumAmbiguity();
    void GenerateLiteral(CodeGen* gen, int32_t wanted, Code* code);
    void GenerateKnown(ExprTerm* known, CodeGen* gen, int32_t wanted, Code* code);
    // The text a String constant names, or nullptr.
    ExprTerm* ConstantText() const;
    void GenerateIntegral(CodeGen* gen, int32_t wanted, Code* code);
    void GenerateReal(CodeGen* gen, int32_t wanted, Code* code);
    void SendString(CodeGen* gen, Code* code, const char* text, uint32_t length);
    void GenerateVariable(CodeGen* gen, int32_t wanted, Code* code);
    void ReadInPlace(CodeGen* gen, Variable* variable, int32_t wanted, Code* preliminary,
                     Code* code);
    // Calls of functions: the routine's check, folding and call.
    int32_t CheckCall();
    bool FoldCall(int32_t wanted, int32_t mode);
    bool EvaluateCall(ValueStack* stack, int32_t mode, int32_t wanted);
    bool CallOutputCode(CodeGen* gen, Code* code);
    void GenerateCall(CodeGen* gen, int32_t wanted, Code* code);
    Expression* SimplifyCall(int32_t wanted);
    // A string routine on the left of an assignment ("Mid(s, 2) = x").
    Symbol* FindAssignedRoutine();
    void GenerateStrRoutineWrite(CodeGen* gen, Code* code);
    void AssignStrRoutine(CodeGen* gen, Code* code, Expression* assigned);
    void GenerateCodeAddress(CodeGen* gen, int32_t wanted, Code* code);
    void GenerateDataAddress(CodeGen* gen, int32_t wanted, Code* code);
    // The C forms of the code above.
    void WriteIntegralText(CodeGen* gen, int32_t type, Code* code);
    void WriteVariableText(CodeGen* gen, Variable* variable, int32_t wanted, Code* preliminary,
                           Code* code);
    void WriteDataAddressText(CodeGen* gen, Variable* variable, int32_t wanted, Code* code);
    void WriteCodeAddressText(CodeGen* gen, int32_t wanted, Code* code);
    bool IsVariableClass() const;

    // The narrow fields first, where they fill the end of the base's fields.
    int8_t termClass = TermNone;
    uint8_t radix = 0;
    uint8_t parenthesised : 1 = 0;
    uint8_t ownsText : 1 = 0;
    uint8_t negativeMark : 1 = 0;
    // The term counts a use on its version; the value was taken as a constant instead.
    uint8_t versionUseHeld : 1 = 0;
    uint8_t valueTaken : 1 = 0;
    uint8_t boundsChecked : 1 = 0;
    int16_t textLength = 0;
    Symbol* symbol = nullptr;
    ExprList* arguments = nullptr;
    TermValue value{};
    VarVersion* versionRecord = nullptr;
};
