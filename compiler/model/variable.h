// Variable: the base of every data item of a program (module and local variables,
// arrays, strings, sub-byte variables, aliases, references, members, parameters). It
// carries the data type, the dimensions, the storage class and address, the sizes, the
// initial values, the user type and the value-tracking versions, checks itself and
// writes its own access code. BitVariable holds the Bit and Nibble variables.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "common/util/ondemand.h"
#include "compiler/core/containers.h"
#include "compiler/core/symbol.h"
#include "compiler/model/constant.h"
#include "compiler/tree/versionchain.h"

class Class;
class Expression;
class ExprTerm;
class Procedure;
class QualName;
class Statement;
class StmtVarInit;
class Struct;
class UserType;
class VarVersion;

// The most dimensions a variable has.
constexpr int32_t MaxDimensions = 8;
// The longest string a variable may declare or hold.
constexpr uint32_t MaxStringLength = 255;
// The highest bound a dimension holds: bounds are 16-bit signed numbers.
constexpr int32_t MaxArrayBound = 32767;
// The bounds of an array declared without any (an alias with an empty dimension list, an
// array based without bounds).
constexpr int32_t UnboundedLow = 1;
constexpr int32_t UnboundedHigh = MaxArrayBound;

// Flag-word bits of variables. An imported C parameter carries VarByRef when it is a
// reference and VarByValue when it is a plain value (neither pointer nor reference).
constexpr uint32_t VarByRef = 0x800000;
constexpr uint32_t VarImplicit1D = 0x1000000;
constexpr uint32_t VarByValue = 0x2000000;

// Declaration flags of the variable factories.
constexpr uint32_t DeclStatic = 0x8;
constexpr uint32_t DeclVolatile = 0x1000;
constexpr uint32_t DeclOwnStorage = 0x2000;
constexpr uint32_t DeclReference = 0x4000;
constexpr uint32_t DeclPersistent = 0x8000;
constexpr uint32_t DeclProgMem = 0x10000;
constexpr uint32_t DeclAllocStr = 0x80000;

// What the C text of a sub-byte access writes: the get call, the set call (the value
// follows), or only the address of the byte.
enum SubByteAccess : int32_t { AccessGet = 0, AccessSet = 1, AccessAddress = 3 };

// Storage classes.
constexpr int32_t StorageStatic = 0;
constexpr int32_t StorageFrame = 1;

// The dimensions of a declaration as the front end hands them over; a count of 0 or
// less is a scalar.
struct DimRecord {
    int16_t count = 0;
    BoundCell lowBounds[MaxDimensions];
    BoundCell highBounds[MaxDimensions];
};

class Variable : public Symbol {
public:
    Variable(const char* name, int32_t dataType, Block* block);
    Variable(const char* name, const DimRecord* dims, int32_t dataType, Block* block);
    ~Variable() override;

    // Symbol operations, in slot order.
    int32_t Kind() const override;
    Variable* VariableSelf() override { return this; }
    const char* KindName() const override;
    const char* DataTypeName() const override;
    // The value form of the C text: Emit without the address.
    void Emit(CodeGen* gen, Code* out) final;
    void SetCPrefix(const char* text, bool keep) override;
    const char* CPrefix() const override;
    bool EmitCDefinition(int32_t level, CodeGen* gen, Code* out, uint32_t flags) override;
    bool EmitStaticDefinition(int32_t level, CodeGen* gen, Code* out, uint32_t flags) override;
    void EmitCType(CodeGen* gen, Code* out) override;
    void EmitCName(CodeGen* gen, Code* out, uint32_t flags) override;
    void EmitDeclaration(CodeGen* gen, FILE* file) override;
    void SetStateFlag(bool value) override;
    Symbol* ConstantElement(ExprList* indexes, uint32_t* offset) override;
    bool IsModulePrivate() const override;
    void MarkUsed() override;
    void MarkUnused() override;
    bool IsReferenced() const override;
    uint32_t UseCount() const override;
    bool IsDataItem() const override;
    int32_t Check() override;
    void Finish() override;
    int32_t CheckConstruction() override;
    void WriteListing(FILE* file) override;
    void TypeArguments(ExprList* args) override;
    void EmitValue(CodeGen* gen, Code* out, int32_t wantedType) override;
    void EmitInit(CodeGen* gen, Code* out) override;
    void EmitClear(CodeGen* gen, Code* out) override;
    void EmitDestroy(CodeGen* gen, Code* out) override;
    bool AddressKnown() const override;
    // A placed static variable: its address is a constant (a frame variable's depends on
    // the frame base).
    bool HasConstantAddress() const;
    uint32_t Address() const override;
    bool OutputFlag() const override;
    void SetOutputFlag(bool value) override;
    void AddSize(Symbol* member, uint32_t offset) override;

    // The C text of the variable as a value, or with addressOf its address.
    virtual void Emit(CodeGen* gen, Code* out, bool addressOf);
    // "sizeof(" and the variable's name.
    void WriteSizeof(CodeGen* gen, Code* out);

    // Variable operations, in slot order.
    virtual int32_t TakeAddress(Block* block, uint32_t line, ExprList* indexes);
    virtual int32_t CheckAssignment(int32_t leftType, Expression* left, Expression* value,
                                    Block* block, uint32_t line, const char* leftName);
    virtual int32_t CheckStructContent();
    virtual int32_t CheckIndexing(Block* block, uint32_t line, ExprList* indexes, int32_t mode);
    virtual bool IsValueTracked() const;
    virtual VarVersion* VersionInBlock(Block* block);
    virtual VarVersion* CurrentVersion();
    virtual VarVersion* NewVersion(bool pinned);
    virtual void SetCurrentVersion(VarVersion* version);
    virtual void ResetVersion();
    virtual VarVersion* FirstVersion() const;
    // The variable's own chain of versions.
    VersionChain* Versions();
    virtual int32_t InitialValueState() const;
    virtual bool AddressTaken() const;
    virtual void SetAddressTaken(bool value);
    virtual bool IsVolatile() const;
    virtual void SetVolatile(bool value);
    virtual bool HasOwnStorage() const;
    virtual void SetOwnStorage(bool value);
    virtual bool IsBased() const;
    virtual bool IsStringTemp() const;
    virtual bool IsAlias() const;
    virtual bool IsDirectlyNamed() const;
    virtual Expression* BaseExpression() const;
    virtual void SetBaseValue(Expression* value);
    virtual bool IsIndirect() const;
    // Whether the C name already stands for the variable's address (an array, an
    // indirect variable, an alias's pointer macro).
    virtual bool CNameIsAddress() const;
    virtual void SetStorageClass(int32_t value);
    virtual int32_t StorageClass() const;
    virtual void SetAddress(uint32_t address, bool tentative);
    virtual bool IsReferencedVar() const;
    // Its own uses, those of its members' procedures and those of the aliases over it.
    virtual bool ReferencedWithAliases() const;
    virtual bool IsHoistedStatic() const;
    virtual void MarkMembersUsed();
    virtual void MarkMembersUnused();
    virtual bool HasAliases() const;
    virtual void AddAlias(Symbol* alias);
    virtual void RemoveAlias(Symbol* alias);
    virtual uint32_t StorageSize() const;
    virtual uint32_t TotalSize() const;
    virtual uint32_t TotalSizeOf() const;
    virtual uint32_t ElementSize() const;
    virtual uint32_t ElementCount() const;
    virtual void SetUserType(UserType* type);
    virtual void SetTypeName(const char* text);
    virtual UserType* GetUserType(bool resolve);
    virtual bool QueryCapability(int32_t code) const;
    virtual bool IsAddressable() const;
    virtual void CheckAddressUse();
    virtual int32_t CheckHostAlignment();
    virtual void ParseAttributes(StringList* attributes);
    virtual bool CanAccess(CodeGen* gen, Code* out, VarVersion* version, bool ask);
    // Block copies of a whole structure out of another memory (Persistent data): two
    // addresses, or an address and a stack offset, and a count. Nothing for RAM.
    virtual void EmitVmBlockRead(CodeGen* gen, Code* out, Expression* first, Expression* second,
                                 uint32_t count);
    virtual void EmitVmBlockReadStack(CodeGen* gen, Code* out, Expression* address,
                                      int32_t stackOffset, uint32_t count);
    virtual void EmitVmLoad(CodeGen* gen, int32_t wantedType, Code* out, Expression* index,
                            uint32_t offset);
    virtual void EmitVmAddress(CodeGen* gen, int32_t wantedType, Code* out, ExprList* indexes,
                               uint32_t offset);
    virtual void EmitIncrement(CodeGen* gen, Code* out, int32_t type, Expression* index,
                               uint32_t offset);
    virtual void EmitDecrement(CodeGen* gen, Code* out, int32_t type, Expression* index,
                               uint32_t offset);
    virtual void EmitIncrementElement(CodeGen* gen, Code* out, ExprList* indexes, uint32_t offset);
    virtual void EmitDecrementElement(CodeGen* gen, Code* out, ExprList* indexes, uint32_t offset);
    virtual void EmitIncrementRef(CodeGen* gen, Code* out, ExprTerm* qualifier, ExprList* indexes);
    virtual void EmitDecrementRef(CodeGen* gen, Code* out, ExprTerm* qualifier, ExprList* indexes);
    virtual void EmitVmBlockWrite(CodeGen* gen, Code* out, Expression* first, Expression* second,
                                  uint32_t count);
    virtual void EmitVmBlockWriteStack(CodeGen* gen, Code* out, Expression* address,
                                       int32_t stackOffset, uint32_t count);
    virtual void EmitVmStore(CodeGen* gen, int32_t valueType, int32_t targetType, Code* out,
                             Expression* index, uint32_t offset);
    virtual void EmitVmStoreElement(CodeGen* gen, int32_t valueType, Code* out, ExprList* indexes,
                                    uint32_t offset);
    virtual void ConvertValue(CodeGen* gen, Code* out, int32_t fromType, int32_t toType);
    virtual bool VmElementAddress(CodeGen* gen, Code* out, ExprList* indexes, uint32_t offset,
                                  bool frame);
    virtual Expression* BuildIndexExpr(ExprList* indexes, int32_t baseOffset);
    virtual void EmitVmAddressOf(CodeGen* gen, Code* out, ExprList* indexes, uint32_t offset);
    virtual void EmitStrAssign(CodeGen* gen, Code* out, int32_t type, ExprList* indexes,
                               ExprTerm* qualifier, Expression* value);
    // s = s & rest for a String variable in RAM: the rest joins its characters in place.
    void EmitStrAppend(CodeGen* gen, Code* out, Expression* rest);
    virtual void EmitStrAssignText(CodeGen* gen, Code* out, int32_t type, ExprList* indexes,
                                   ExprTerm* qualifier, const char* valueText);
    virtual void EmitCStoreAt(CodeGen* gen, Code* out, int32_t type, uint32_t offset,
                              Expression* value);
    virtual void EmitStrAssignValue(CodeGen* gen, Code* out, int32_t type, Expression* value);
    // The C read and write of a variable of another memory at a byte offset given by an
    // expression; nothing for RAM variables, whose access is plain C. A String written
    // there holds at most `capacity` characters (those of the member it is written to).
    virtual void EmitReadText(CodeGen* gen, Code* out, int32_t type, Expression* offset);
    virtual void EmitAssignAt(CodeGen* gen, Code* out, int32_t valueType, Expression* value,
                              Expression* offset, uint32_t capacity);
    virtual bool IsIntegral() const;
    // A new constant term of the element at constant indexes, for data whose values the
    // compiler knows (read-only program-memory data); null for every other variable.
    virtual ExprTerm* ConstElementValue(ExprList* indexes);
    // What the C text puts after the variable's name before an element's indexes.
    virtual void EmitMemberSuffix(CodeGen* gen, Code* out);
    // The side of dimension n's bounds a constant index lies on: -1 below, 1 above, 0 within
    // them or where the index or the bound is not known.
    virtual int32_t IndexRangeTest(uint32_t n, int64_t index) const;
    int32_t ConstIndexSide(uint32_t n, Expression* index) const;
    bool HasConstIndexOutside(ExprList* indexes) const;
    virtual int32_t ConstIndexOffset(ExprList* indexes);
    virtual uint32_t BitWidth() const;
    virtual uint32_t ByteOffset() const;
    virtual uint32_t BitShift() const;
    virtual Variable* Host() const;
    virtual uint32_t HostQuery() const;
    virtual Expression* TypedLiteral(Expression* term);
    // The TQVM code of a String value to be stored here: a bounded string's store knows
    // no capacity, so a longer value is cut to its N characters first.
    void EmitVmStringValue(CodeGen* gen, Code* out, Expression* value);
    virtual void TypeHook();
    virtual bool IsSubByteType() const;
    virtual bool IsSubByteMember() const;
    virtual void MemberHook();
    virtual bool IsArray() const;
    virtual char* PrefixedName(const char* prefix) const;
    virtual const char* StorageAttribute() const;
    virtual char* NameCopy() const;
    virtual void DescHook1(CodeGen* gen, Code* out);
    virtual void DescHook2(CodeGen* gen, Code* out);
    virtual void EmitStrDesc(CodeGen* gen, Code* out, ExprList* indexes, ExprTerm* qualifier,
                             bool asAddress);
    virtual void EmitStrDesc(CodeGen* gen, Code* out, ExprList* indexes, ExprTerm* qualifier,
                             bool asAddress, bool dereference);
    virtual void WriteCDeclarator(int32_t level, CodeGen* gen, Code* out, uint32_t flags,
                                  const char* storageWord);
    virtual void ArrayInitRows(int32_t level, CodeGen* gen, Code* out, ObjPtrList* values);
    virtual void InitValue(CodeGen* gen, Code* out, Expression* value, uint32_t element,
                           bool inList);
    virtual void Initializer(CodeGen* gen, Code* out, ObjPtrList* values);
    virtual void EmitCInitCode(CodeGen* gen, Code* out);
    virtual void DimText(CodeGen* gen, Code* out, bool reverse);
    virtual uint32_t TypeTraits() const;
    virtual void StrCast(CodeGen* gen, Code* out);
    virtual void BitNibAccessArgs(CodeGen* gen, Code* out, int32_t access, int32_t type,
                                  ExprList* indexes, ExprTerm* qualifier, Expression* index,
                                  Expression* address, uint32_t byteOffset, uint32_t bitOffset);
    // The C address of the bytes a Bit or Nibble is packed in, reached through the qualifier.
    virtual void EmitCPackedBytes(CodeGen* gen, Code* out, ExprList* indexes, ExprTerm* qualifier);
    virtual int32_t CheckPublicType();
    virtual int32_t CheckDims();
    int32_t CheckFitsRam();
    // A hardware register of a native target (system variables only).
    virtual bool IsDeviceRegister() const;
    virtual void SetDeviceRegister(bool value);

    // The op and the variable's address plus offset as its operand of size bytes; an
    // address not yet final is left to a symbol reference, with the offset written.
    void EmitVmAddressOp(Code* out, uint8_t op, uint32_t offset, uint32_t size);

    // Sizes.
    uint32_t SetElementSize(uint32_t size);
    void ComputeSizes();
    uint32_t ArraySize() const { return arraySize; }
    void SetTotalSize(uint32_t size) { totalSize = size; }

    // Dimensions.
    uint32_t DimensionCount() const { return dimensionCount; }
    // high - low + 1 of dimension n; 0 for an empty range.
    uint32_t DimensionLength(uint32_t n) const;
    int32_t LowBound(uint32_t n) const;
    int32_t HighBound(uint32_t n) const;
    int32_t GetLowBound(uint32_t n);
    int32_t GetHighBound(uint32_t n);
    BoundCell& LowCell(uint32_t n) { return OwnBounds().low[n]; }
    BoundCell& HighCell(uint32_t n) { return OwnBounds().high[n]; }
    const BoundCell& LowCell(uint32_t n) const { return bounds ? bounds->low[n] : NoBound(); }
    const BoundCell& HighCell(uint32_t n) const { return bounds ? bounds->high[n] : NoBound(); }
    void SetSingleDimension(int32_t low, int32_t high, bool recompute);
    void SetAllLowBounds(int32_t value);
    void CopyDimensions(const Variable* other);

    // Checks.
    int32_t EvalDimensions();
    int32_t ResolveType(int32_t& type);
    int32_t ResolveUserTypeKind(int32_t& type);
    int32_t ResolveStructType();
    int32_t ResolveClassType();
    int32_t BuildMemberTable();
    int32_t CheckStringLength();
    // The C structure type of an in-place string of this length, once per program.
    void RegisterStringType();
    bool IsTypeCompatible(Expression* value);
    static bool IsAggregateType(int32_t type);
    static int32_t NarrowAccessType(int32_t stored, int32_t wanted);
    // "vvs", the procedure's overload number, "_", its name, "_" and the variable's name;
    // false outside a procedure.
    bool WriteStaticLocalName(Code* out) const;
    // The forward extern declaration of a module or local variable, once.
    void WriteExternDeclOnce(int32_t level, CodeGen* gen, Code* out);
    // Whether a member of the structure (else class) type has one of the type attributes.
    bool AggregateFlag(uint32_t mask) const;
    // Objects of classes: the initial values of an initialization statement become the
    // object's constructors, which it then chooses (answers the errors); the call flow of
    // the chosen constructors; the table pointers and constructor calls of the object
    // (mode 0 set-up, 1 clearing, 2 destruction).
    void TakeObjectInitializers(ObjPtrList* values);
    int32_t CheckObjectInitializers() { return ChooseConstructors(); }
    void FlowConstructors(Procedure* caller, Statement* statement);
    void EmitConstruction(CodeGen* gen, Code* out, int32_t mode);
    // Follows the components of a dotted path from position through the members of
    // structure variables; the position moves past the components used; null when one
    // is missing.
    Symbol* FindMember(const QualName& path, int32_t& position);
    // Structure variables: the members (with their elements) whose data needs work at run
    // time, counted from the root variable; the set-up (mode 0), clearing (1) or release
    // (2) of the members; the calls of the structure's helpers for the whole variable, or
    // for one element: in C the call with the address text (two for assign), in TQVM the
    // count and the call after the address code.
    uint32_t CountInitMembers(Variable* root);
    void EmitMemberOps(CodeGen* gen, Code* out, int32_t mode);
    // Each answers the helper it calls.
    Procedure* EmitStructInitCall(CodeGen* gen, Code* out, const char* cAddress, bool single);
    Procedure* EmitStructDeleteCall(CodeGen* gen, Code* out, const char* cAddress, bool single);
    Procedure* EmitStructAssignCall(CodeGen* gen, Code* out, const char* cAddresses, bool single);
    // The indexes of an element, last declared dimension first, each less its low bound;
    // then the members of a qualifier chain, the first behind "->" when dereference is set.
    // start is where the text of what is indexed begins in out.
    void WriteCElementRef(CodeGen* gen, Code* out, uint32_t start, ExprList* indexes,
                          ExprTerm* qualifier = nullptr, bool dereference = false);
    // An element by its byte address from the array's first byte (text put in from start).
    void WriteCElementAtAddress(CodeGen* gen, Code* out, uint32_t start, ExprList* indexes);
    // The C subscripts of the first n indexes.
    void WriteCIndexes(CodeGen* gen, Code* out, ExprList* indexes, int32_t n);
    static Variable* MemberOfLink(ExprTerm* link);
    // How C reaches the Bit or Nibble member a qualifier chain ends at: a read through its
    // access call, or for an element passed on by reference the address of the byte it
    // starts (bit: the element's first bit). False where the chain ends at other data or
    // the address of a whole member is asked for.
    struct PackedAccess {
        int32_t access = 0;
        int32_t type = 0;
        uint32_t bit = 0;
    };
    static bool PackedMemberAccess(ExprTerm* links, bool asAddress, PackedAccess& packed);
    // The number of an element from 0: of a packed Bit or Nibble array, or one reached by
    // its address.
    void WriteCElementNumber(CodeGen* gen, Code* out, ExprList* indexes);
    bool MembersThroughPointer(ExprList* indexes) const;
    // A Bit or Nibble item, whatever the storage it lies in.
    bool IsSubByteData() const;
    // The call that reads or writes a bit or a nibble, up to its address argument.
    static void BitNibCallHead(Code* out, int32_t access, int32_t type);

    // Names and attributes.
    void SetCNameOverride(const char* text, bool copy);
    const char* CNameOverride() const { return rareVar.Read().cNameOverride; }
    void SetAltName(const char* text, bool copy);
    const char* NameForString() const;
    void SetStringLengthExpr(Expression* expression);
    Expression* StringLengthExpr() const { return rareVar.Read().stringLengthExpr; }
    void SetInitValue(Expression* value);
    Expression* InitValueExpr() const { return initValue; }
    void SetInitList(ObjPtrList* list);
    ObjPtrList* InitList() const { return initList; }
    void SetLoopIndex(bool on);
    bool IsLoopIndex() const { return loopIndex; }
    // In C, an integral variable with the mark and no initial value is declared " = 0".
    void SetZeroInit() { zeroInit = true; }
    // A frame-based array, structure or object whose C definition clears it.
    bool StartsClearedInC() const;
    void AddAliasUse();
    void DropAliasUse();

    // Plain fields.
    void SetStringTemp(bool value) { stringTemp = value; }
    void SetInitialValueState(int32_t value) { initialValueState = value; }
    void SetConst(bool value) { isConst = value; }
    bool IsConst() const { return isConst; }
    bool ExternWritten() const { return externWritten; }
    void SetExternWritten(bool value) { externWritten = value; }
    bool ExportedPrivate() const { return exportedPrivate; }
    void SetExportedPrivate(bool value) { exportedPrivate = value; }
    void SetModulePrivate(bool value) { modulePrivate = value; }
    void SetHoistedStatic(bool value) { hoistedStatic = value; }
    // A mark of an imported variable, kept on the variable and each of its members.
    void SetMemberMark(uint8_t value);
    uint8_t MemberMark() const { return memberMark; }
    uint32_t StringMemberCount() const { return stringMemberCount; }
    const char* TypeName() const { return typeLinks.Read().typeName; }
    Struct* StructType() const { return typeLinks.Read().structType; }
    Class* ClassType() const { return typeLinks.Read().classType; }
    SymTab* MemberTable() const { return typeLinks.Read().memberTable; }
    void SetMemberTable(SymTab* table) { typeLinks.Set(&TypeLinks::memberTable, table); }
    Procedure* Constructor() const { return rareVar.Read().constructor; }
    ExprList* ConstructorArgs() const { return rareVar.Read().constructorArgs; }
    StmtVarInit* InitStatement() const { return rareVar.Read().initStatement; }
    void SetInitStatement(StmtVarInit* statement) {
        rareVar.Set(&VarRareFields::initStatement, statement);
    }
    uint32_t AliasUseCount() const { return rareVar.Read().aliasUseCount; }

protected:
    // The user type once set or resolved; null before.
    UserType* ResolvedUserType() const { return typeLinks.Read().userType; }
    // Report an error at the variable's line, or at a line of a block; each counts one.
    int32_t Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    static int32_t FailAt(Block* block, uint32_t line, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    // Objects of classes (variable_class.cpp): the constructors of the elements of an
    // object array, the check of an object or structure assignment, the use marks of the
    // class's special methods, their finish pass, and the construction (mode 0 set-up,
    // 1 clearing, 2 destruction) with the table pointers set first.
    int32_t CheckElementConstructors();
    int32_t ChooseConstructors();
    int32_t CheckAggregateAssignment(int32_t leftType, Expression* value, Block* block,
                                     uint32_t line, const char* leftName);
    void MarkObjectUse(bool used);
    // MarkMembersUsed or MarkMembersUnused by the flag: the member procedures and the
    // members of member structures.
    void MarkMemberUses(bool used);
    void FinishObject();
    void EmitObjectSetUp(CodeGen* gen, Code* out, int32_t mode);
    // Gives an expression of the declaration its context, binds and checks it.
    static int32_t CheckDeclExpr(Expression* expression, Block* scope);
    // Takes over the dimensions of a declaration (at most eight).
    void CopyDimRecord(const DimRecord* dims);
    int32_t CheckInitialization(int32_t type);
    void HoistStaticStructure(int32_t type);
    void RenameMembers(const char* hostText);
    // The listing line up to the address: kind, type, scope, name and dimensions.
    void WriteListingHead(FILE* file);
    const char* MissingInitText() const;
    bool CStorageWord(uint32_t mode, bool own, const char*& word) const;
    void EmitInitialValues(CodeGen* gen, Code* out);
    // The C text that sets a frame-based reference to null.
    void WriteClearText(CodeGen* gen, Code* out);
    bool EvalBound(BoundCell& cell, int32_t& value, int32_t& errors);
    // Dimension n takes plain bounds; an expression it held is freed.
    void SetBounds(uint32_t n, int32_t low, int32_t high);
    // The number of a bound cell; an expression left in it is a fault of the compiler.
    int32_t NumericBound(const BoundCell& cell, const char* message) const;
    bool IsFrameBased() const;
    void PushVaryingElement(CodeGen* gen, Code* out, Expression* index, uint32_t base);
    bool IsFixedString() const;
    const char* AssignHead(CodeGen* gen, Code* out, int32_t type, ExprList* indexes,
                           ExprTerm* qualifier);
    void WriteDims(FILE* file) const;
    // The library declaration line with the type text after "As".
    void WriteDeclarationLine(CodeGen* gen, FILE* file, const char* typeText);
    // Bit or Nibble element access; false for other types.
    bool VmSubByteAccess(CodeGen* gen, bool load, int32_t type, Code* out, uint32_t address,
                         Expression* index, bool frame);
    void EmitStep(CodeGen* gen, Code* out, int32_t type, Expression* index, uint32_t offset,
                  bool up);
    void EmitStepElement(CodeGen* gen, Code* out, ExprList* indexes, uint32_t offset, bool up);
    void EmitStepRef(CodeGen* gen, Code* out, ExprTerm* qualifier, ExprList* indexes, bool up);
    void EmitMemberPath(CodeGen* gen, Code* out, ExprList* indexes, ExprTerm* links,
                        bool asAddress);
    Procedure* EmitStructCall(CodeGen* gen, Code* out, int32_t kind, const char* cArguments,
                              bool single);

    // Fields that few variables use (aliases, C names, string lengths, the constructors of
    // objects), kept apart: the record is made when the first of them is set.
    struct VarRareFields {
        char* cNameOverride = nullptr;
        char* altName = nullptr;
        ObjPtrList* aliasList = nullptr;
        Expression* stringLengthExpr = nullptr;
        Procedure* constructor = nullptr;
        ExprList* constructorArgs = nullptr;
        ObjPtrList* elementConstructors = nullptr;
        ObjPtrList* elementArgs = nullptr;
        StmtVarInit* initStatement = nullptr;
        uint32_t aliasUseCount = 0;
    };
    // The user type of a variable of an enumeration, structure or class, by name and as
    // resolved, and the table of member references built over a structure or object:
    // most variables have a plain type and none of these.
    struct TypeLinks {
        char* typeName = nullptr;
        UserType* userType = nullptr;
        Struct* structType = nullptr;
        Class* classType = nullptr;
        SymTab* memberTable = nullptr;
    };

    Expression* initValue = nullptr;
    ObjPtrList* initList = nullptr;
    OnDemand<VarRareFields> rareVar;
    OnDemand<TypeLinks> typeLinks;
    // An array's bounds, kept apart: most variables are scalars and never need them.
    struct Bounds {
        BoundCell low[MaxDimensions];
        BoundCell high[MaxDimensions];
    };
    std::unique_ptr<Bounds> bounds;
    Bounds& OwnBounds() {
        if (!bounds) bounds = std::make_unique<Bounds>();
        return *bounds;
    }
    // The cell a variable without bounds reads: a number bound of 0.
    static const BoundCell& NoBound() {
        static const BoundCell none{};
        return none;
    }
    uint32_t dimensionCount = 0;
    int32_t storageClass = StorageFrame;
    uint32_t stringMemberCount = 0;
    uint32_t address = 0;
    uint32_t totalSize = 0;
    uint32_t elementSize = 0;
    uint32_t elementCount = 1;
    uint32_t arraySize = 0;
    int32_t initialValueState = 2;
    uint8_t memberMark = 0;
    bool isArray : 1 = false;
    bool isVolatile : 1 = false;
    bool addressTaken : 1 = false;
    bool ownStorage : 1 = true;
    bool addressKnown : 1 = false;
    bool allocated : 1 = true;
    bool stringTemp : 1 = false;
    bool loopIndex : 1 = false;
    bool zeroInit : 1 = false;
    bool isConst : 1 = false;
    bool externWritten : 1 = false;
    bool exportedPrivate : 1 = false;
    bool modulePrivate : 1 = false;
    bool hoistedStatic : 1 = false;
    bool valueTracked : 1 = true;
    bool constructionChecked : 1 = false;
    VersionChain versions;
};

// A variable whose data may lie at an address given by an expression; without a base
// expression it behaves as a plain variable. The base of the sub-byte variables,
// aliases, Persistent variables and structure references.
class ReferenceVar : public Variable {
public:
    ReferenceVar(const char* name, int32_t dataType, Block* block);
    ReferenceVar(const char* name, const DimRecord* dims, int32_t dataType, Block* block);
    ~ReferenceVar() override;

    // Operations that differ from Variable, in slot order.
    bool EmitCDefinition(int32_t level, CodeGen* gen, Code* out, uint32_t flags) override;
    void MarkUsed() override;
    void MarkUnused() override;
    bool ReferencedWithAliases() const override;
    uint32_t UseCount() const override;
    int32_t Check() override;
    int32_t CheckStructContent() override;
    VarVersion* VersionInBlock(Block* block) override;
    bool IsBased() const override;
    Expression* BaseExpression() const override;
    void SetBaseValue(Expression* value) override;
    // A constant stored in a String of another memory keeps what its capacity holds.
    Expression* TypedLiteral(Expression* term) override;
    bool IsIndirect() const override;
    bool CanAccess(CodeGen* gen, Code* out, VarVersion* version, bool ask) override;
    void EmitVmLoad(CodeGen* gen, int32_t wantedType, Code* out, Expression* index,
                    uint32_t offset) override;
    void EmitVmAddress(CodeGen* gen, int32_t wantedType, Code* out, ExprList* indexes,
                       uint32_t offset) override;
    void EmitVmStore(CodeGen* gen, int32_t valueType, int32_t targetType, Code* out,
                     Expression* index, uint32_t offset) override;
    void EmitVmStoreElement(CodeGen* gen, int32_t valueType, Code* out, ExprList* indexes,
                            uint32_t offset) override;

    // Takes the base expression (owned); a based variable has no storage of its own.
    void SetBase(Expression* expression, bool unbounded);
    // A copy of another variable's base; nothing for null.
    void CopyBase(const ReferenceVar* other, bool unbounded);
    bool IsRecursive();
    void ListBase(FILE* file);
    // The address of the data at offset as a new expression typed TargetAddrType; null
    // without a base.
    Expression* BaseAddressExpr(CodeGen* gen, uint32_t offset);
    void WriteBaseText(CodeGen* gen, Code* out);
    void WriteBasedDefine(int32_t indent, CodeGen* gen, Code* out, const char* address,
                          bool dereference);
    // "function(target, value);": a write of another memory through the runtime.
    static void WriteMemoryCall(CodeGen* gen, Code* out, const char* function, Code* target,
                                int32_t valueType, Expression* value);
    // "function(target, value, capacity);": a String kept in place in another memory, which
    // the runtime cuts to the capacity.
    static void WriteStringCall(CodeGen* gen, Code* out, const char* function, Code* target,
                                Expression* value, uint32_t capacity);
    // The characters a String in place holds when it starts `start` bytes into `bytes`
    // bytes of data (its length and type bytes first): at most 255.
    static uint32_t StringRoom(uint32_t bytes, uint32_t start);
    // Pushes the address of the data: the base, the offset and the element offset of an
    // index list or of a byte-offset expression.
    void EmitBasedAddress(CodeGen* gen, Code* out, ExprList* indexes, Expression* index,
                          uint32_t offset);
    bool IsUnbounded() const { return unbounded; }

protected:
    // The base value set by the statements, else the declared base.
    Expression* ActiveBase() const { return baseValue ? baseValue : baseExpression; }
    void EmitBasedAccess(CodeGen* gen, Code* out, int32_t type, bool load, ExprList* indexes,
                         uint32_t offset);

    Expression* baseExpression = nullptr;
    Expression* baseValue = nullptr;
    uint8_t recursionState = 0;
    bool unbounded : 1 = false;
    bool reserved : 1 = false;
};

// A Bit or Nibble variable, alone or as an array: it has storage of its own, packed
// eight bits or two nibbles to a byte, or it lies at a bit position inside a host.
class BitVariable : public ReferenceVar {
public:
    BitVariable(const char* name, int32_t dataType, Block* block);
    BitVariable(const char* name, const DimRecord* dims, int32_t dataType, Block* block);
    ~BitVariable() override;

    using Symbol::PlaceAt;
    using Variable::Emit;
    using Variable::EmitStrDesc;

    // Operations that differ from ReferenceVar, in slot order.
    void Emit(CodeGen* gen, Code* out, bool addressOf) override;
    bool EmitCDefinition(int32_t level, CodeGen* gen, Code* out, uint32_t flags) override;
    int32_t AddressType() const override;
    int32_t Check() override;
    void WriteListing(FILE* file) override;
    bool AddressKnown() const override;
    uint32_t Address() const override;
    int32_t TakeAddress(Block* block, uint32_t line, ExprList* indexes) override;
    int32_t CheckIndexing(Block* block, uint32_t line, ExprList* indexes, int32_t mode) override;
    bool IsIndirect() const override;
    uint32_t StorageSize() const override;
    bool IsAddressable() const override;
    bool QueryCapability(int32_t code) const override;
    void EmitVmLoad(CodeGen* gen, int32_t wantedType, Code* out, Expression* index,
                    uint32_t offset) override;
    void EmitVmAddress(CodeGen* gen, int32_t wantedType, Code* out, ExprList* indexes,
                       uint32_t offset) override;
    void EmitVmStoreElement(CodeGen* gen, int32_t valueType, Code* out, ExprList* indexes,
                            uint32_t offset) override;
    Expression* BuildIndexExpr(ExprList* indexes, int32_t baseOffset) override;
    void EmitIncrementElement(CodeGen* gen, Code* out, ExprList* indexes, uint32_t offset) override;
    void EmitDecrementElement(CodeGen* gen, Code* out, ExprList* indexes, uint32_t offset) override;
    void InitValue(CodeGen* gen, Code* out, Expression* value, uint32_t element,
                   bool inList) override;
    void EmitCStoreAt(CodeGen* gen, Code* out, int32_t type, uint32_t offset,
                      Expression* value) override;
    void EmitStrAssign(CodeGen* gen, Code* out, int32_t type, ExprList* indexes,
                       ExprTerm* qualifier, Expression* value) override;
    uint32_t ByteOffset() const override;
    uint32_t BitShift() const override;
    Variable* Host() const override;
    bool IsSubByteType() const override;
    void EmitStrDesc(CodeGen* gen, Code* out, ExprList* indexes, ExprTerm* qualifier,
                     bool asAddress) override;
    void EmitCInitCode(CodeGen* gen, Code* out) override;
    void BitNibAccessArgs(CodeGen* gen, Code* out, int32_t access, int32_t type, ExprList* indexes,
                          ExprTerm* qualifier, Expression* index, Expression* address,
                          uint32_t byteOffset, uint32_t bitOffset) override;

    // Places the variable at a bit offset inside a host.
    void PlaceAt(Variable* host, uint32_t bitOffset);
    virtual void WriteAccessCall(CodeGen* gen, Code* out, int32_t access, int32_t type,
                                 ExprList* indexes, ExprTerm* qualifier);
    void WriteElementCall(CodeGen* gen, Code* out, int32_t access, int32_t type, uint32_t element);
    void EmitCStep(CodeGen* gen, Code* out, ExprList* indexes, bool up);
    // Loads or stores an element of a Bit or Nibble array.
    void EmitVmElement(CodeGen* gen, Code* out, bool load, ExprList* indexes, uint32_t offset);
    void PushScalarByte(CodeGen* gen, Code* out, uint32_t offset);
    void TakeOwnBytes();
    virtual int32_t CheckPassedWhole(Block* scope, uint32_t atLine);
    uint32_t ReferencedBit(ExprList* indexes, uint32_t offset);

    uint32_t Mask() const { return mask; }
    bool IsPackedBit() const { return packedBit; }
    void SetPackedBit(bool value) { packedBit = value; }

protected:
    // A sub-byte item passed by reference: it starts a byte (startBit is its first bit
    // there), and an element has constant indexes and starts a byte too.
    int32_t CheckPassedStart(Block* scope, uint32_t atLine, uint32_t startBit) const;
    int32_t CheckPassedElement(Block* scope, uint32_t atLine, ExprList* indexes, uint32_t startBit);

    Variable* host = nullptr;
    uint32_t byteOffset = 0;
    uint32_t bitShift = 0;
    uint32_t mask = 0;
    bool subByte : 1 = false;
    // Set by the block packing for the Bit variables it placed.
    bool packedBit : 1 = false;
};
