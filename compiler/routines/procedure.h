// Procedure: the symbol of every subroutine and function. It owns its parameter chain,
// its body block, its return value and its code buffer, and keeps the bookkeeping of the
// passes: frame layout, stack use, flow results, callers and callees, link symbols.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/util/ondemand.h"
#include "compiler/core/code.h"
#include "compiler/core/containers.h"
#include "compiler/core/isrlist.h"
#include "compiler/core/stmtlist.h"
#include "compiler/core/symbol.h"

class CallTargets;
class Expression;
class ExprTerm;
class Parameter;
class ProcBlock;
class ReturnValue;
class Statement;
class StorageAllocator;
class SymList;
class VarRefSym;
class VarVersion;
class Variable;
class VersionChain;

// Procedure bits of the symbol flag word.
constexpr uint32_t ProcAbstract = 0x20;
constexpr uint32_t ProcDeclared = 0x80;
constexpr uint32_t ProcExternalFile = 0x100;
constexpr uint32_t ProcCaseSensitive = 0x200;
constexpr uint32_t ProcHasResult = 0x1000;
constexpr uint32_t ProcInline = 0x2000;
constexpr uint32_t ProcNoInline = 0x4000;
constexpr uint32_t ProcPure = 0x8000;
constexpr uint32_t ProcInterruptAttr = 0x10000;
constexpr uint32_t ProcNaked = 0x20000;
constexpr uint32_t ProcOverride = 0x40000;
constexpr uint32_t ProcEmpty = 0x80000;
constexpr uint32_t ProcUsed = 0x100000;
constexpr uint32_t ProcBased = 0x200000;
constexpr uint32_t ProcAliasDefined = 0x400000;
constexpr uint32_t ProcRefResult = 0x1000000;
constexpr uint32_t ProcEntryPoint = 0x2000000;
constexpr uint32_t ProcTask = 0x4000000;
constexpr uint32_t ProcUserInit = 0x8000000;
constexpr uint32_t ProcUserTask = 0x10000000;

// The flags a declaration may set on a plain procedure.
constexpr uint32_t ProcAllowedFlags = 0x151E385;

// Passing of a parameter.
enum Passing : int32_t { PassByVal = 1, PassByRef = 2 };

// Access modes of an argument expression.
enum ArgMode : int32_t {
    ArgValue = 0,
    ArgByRef = 3,
    ArgArrayByRef = 4,
    ArgArrayByVal = 5,
    ArgExternalByRef = 6,
};

// A Program Memory item that needs the code address of a label of the procedure.
struct LabelFixup {
    Statement* label;
    Symbol* item;
    uint32_t offset;
};

// One side of a procedure's calls for the map: the procedures as their calls were linked.
// The map's order (by call-list name, case folded; of names alike the first linked) is
// made once, when it is first read.
class CallList {
public:
    void Add(Procedure* procedure);
    const std::vector<Procedure*>& InNameOrder();

private:
    std::vector<Procedure*> entries;
    bool ordered = true;
};

// Case-insensitive (or exact) equality of two texts; false when either is missing.
bool StringsEqual(const char* a, const char* b, bool ignoreCase);
// The code after a call: argument temporaries, a String result and the string
// temporaries listed for the call (1: released with code, 0: returned to the pool only).
void EmitAfterCall(CodeGen* gen, int32_t type, ExprList* args, Code* out, ValList* strTemps,
                   bool argsNeeded);

// Mode bits of the C prototype and definition-head writers.
constexpr uint32_t CHeadDefinition = 1;
constexpr uint32_t CHeadPublicGroup = 2;
constexpr uint32_t CHeadTypeOnly = 4;
constexpr uint32_t CHeadPrototype = 8;
constexpr uint32_t CHeadDefaults = 0x20;

class Procedure : public Symbol {
public:
    Procedure(const char* name, int32_t dataType, Module* module, uint32_t flags,
              Block* scope = nullptr);
    ~Procedure() override;

    // Symbol operations, in slot order.
    int32_t Kind() const override;
    const char* KindName() const override;
    void SetFlags(uint32_t value) override;
    void SetFlagsMasked(uint32_t value) override;
    const char* CPrefix() const override;
    bool EmitCDefinition(int32_t level, CodeGen* gen, Code* out, uint32_t flags) override;
    void EmitCType(CodeGen* gen, Code* out) override;
    void EmitCName(CodeGen* gen, Code* out, uint32_t flags) override;
    void EmitDeclaration(CodeGen* gen, FILE* file) override;
    void MarkUsed() override;
    void MarkUnused() override;
    int32_t Resolve() override;
    int32_t Check() override;
    void Finish() override;
    int32_t CheckSpecial() override;
    int32_t CheckAfterParse() override;
    void WriteListing(FILE* file) override;
    bool RaiseLevel(int16_t value) override;
    void TypeArguments(ExprList* args) override { InferArgTypes(args); }
    void EmitInit(CodeGen* gen, Code* out) override;
    bool AddressKnown() const override;
    uint32_t Address() const override;
    void PlaceAt(uint32_t address) override;
    Code* CodeBuffer() const override;
    uint32_t CodeSize() const override;
    bool OutputFlag() const override;
    void SetOutputFlag(bool value) override;

    // Procedure operations, in slot order.
    virtual char* CNameString();
    virtual void AddToList(ObjPtrList* list);
    virtual bool IsBased() const;
    virtual Procedure* Self();
    virtual bool StrArgsNeedTemps() const;
    virtual int32_t ReturnDataType() const;
    virtual int32_t ReturnTypeFor(ExprList* args);
    virtual ExprTerm* Evaluate(int32_t wantedType, ExprList* args, int32_t mode, int32_t language);
    virtual bool CanEvaluate(int32_t wantedType, ExprList* args, int32_t mode, int32_t language);
    virtual bool ReturnUsableIn(int32_t mode) const;
    virtual Symbol* ReturnUserType();
    virtual int32_t CheckDuplicateSignature();
    virtual int32_t ArgUsageCount(ExprList* args, ExprList* second);
    virtual bool CallFlow(Expression* call, ExprList* args, Procedure* caller, Statement* statement,
                          bool newVersions);
    // Whether a call may change non-local variables behind the caller's back.
    virtual bool CallChangesGlobals() const;
    virtual bool BodyIsExecutable() const;
    virtual bool HasSideEffects(ExprList* args);
    // The checks a call makes while its code is written, for a call whose code is left out.
    virtual void CheckCallLeftOut(ExprList* args);
    // Stack use without the frame; the frame base goes to frameBase when asked.
    virtual int32_t StackFrame(int32_t* frameBase);
    virtual int32_t StackUse(bool withFrame);
    virtual int32_t FrameBase() const;
    virtual bool StackUseKnown() const;
    virtual int32_t ParamBytes() const;
    virtual bool LocalsLaidOut() const;
    virtual void LinkCall(Procedure* caller);
    virtual uint32_t EmitCode(CodeGen* gen, Code* out);
    // TQVM code around the statements of a body: nothing for a plain procedure; methods
    // set up their object and hand it to the base class.
    virtual void EmitPrologue(CodeGen* gen, Code* out);
    virtual void EmitEpilogue(CodeGen* gen, Code* out);
    virtual bool CallResultCastable() const;
    virtual int32_t EmitCall(CodeGen* gen, int32_t wantedType, Procedure* caller, uint32_t line,
                             ExprList* args, Code* out);
    virtual bool HasCode() const;
    virtual int32_t CheckCall(Block* block, uint32_t line, ExprList* args, int32_t* resultType,
                              Statement* statement);
    virtual bool NeedsArgTemp(Parameter* parameter, Expression* argument) const;
    virtual int32_t ParamCount(int32_t* required = nullptr) const;
    virtual void WritePrototype(CodeGen* gen, Code* out, int32_t flag);
    virtual void EmitOpenBrace(CodeGen* gen, Code* out);
    virtual void EmitCloseBrace(CodeGen* gen, Code* out);
    virtual void EmitCNameShort(CodeGen* gen, Code* out);
    virtual uint32_t EmitBody(CodeGen* gen, Code* out, bool expandInline = false,
                              uint32_t address = 0);
    virtual void EmitBraced(CodeGen* gen, Code* out);
    // The object argument of a call (methods): the object expression, else the calling
    // method's own object; nothing for a plain procedure.
    virtual bool EmitObjectArg(CodeGen* gen, Code* out, Procedure* caller, Expression* object);
    // Where the call being written keeps the expression of its object (methods), so that C
    // text can compute it ahead of the arguments; none for a plain procedure.
    virtual Expression** CallObjectSlot();
    virtual void EmitCallTarget(CodeGen* gen, Code* out, Procedure* caller);
    virtual uint32_t AllowedFlags() const;
    virtual void EmitParamList(CodeGen* gen, Code* out, Parameter* first, uint32_t mode);
    virtual bool ReturnWarningApplies() const;
    virtual int32_t LayoutParameters(bool countBytes);
    virtual int32_t CheckParameters();
    // Built-in routines (library, system routines, enumeration conversions) answer true.
    virtual bool IsBuiltIn() const;
    // The name messages about calls give.
    virtual const char* ShortName() const { return Name(); }
    // Set by a calling term while it writes a call whose value it uses as a Boolean.
    virtual void SetCallSiteFlag(uint8_t) {}
    // The user type (enumeration, structure, class) of the value a call returns.
    virtual Symbol* ResultUserType(ExprTerm* call) const;
    // Argument type hooks of library routines: true when the hook took the argument.
    virtual bool CheckArgType(Parameter* parameter, Expression* argument, int32_t n,
                              int32_t* errors);
    virtual bool AcceptsArgType(Parameter* parameter, int32_t argType) const;

    // Construction and parts.
    void SetReturnType(int32_t dataType, const char* typeName = nullptr);
    void SetReturnDataType(int32_t dataType);
    void SetReturnUserType(const char* typeName);
    ReturnValue* GetReturnValue() const { return returnValue; }
    // A scalar result that some way out of the body leaves unset; it starts as 0.
    bool ResultMayBeUnset() const;
    // Exit Function (first flow pass): the result's version there.
    void NoteResultAtExit(VarVersion* version);
    void SetTask(bool on);
    bool IsTask() const { return (flags & ProcTask) != 0; }
    void SetAlias(const char* text, bool copy);
    const char* AliasName() const { return rareParts.Read().aliasName; }
    void SetBaseExpression(Expression* expression);
    Expression* BaseExpression() const { return rareParts.Read().baseExpr; }
    void SetCallSiteBase(Expression* expression) {
        rareParts.Set(&RareParts::callSiteBaseExpr, expression);
    }
    // The object a call statement calls a method through (nothing for a procedure).
    virtual void SetCallObject(Expression*) {}
    virtual void NoteCallName(const char*) {}
    Expression* CallSiteBase() const { return rareParts.Read().callSiteBaseExpr; }
    Parameter* AddParameter(const char* name, int32_t dataType, int32_t passing, bool isArray,
                            Expression* defaultValue, bool atFront = false);
    bool AttachParameter(Parameter* parameter, bool atFront);
    Parameter* AddObjectParameter(Symbol* cls, bool atFront = true);
    Parameter* GetParam(int32_t n) const;
    Parameter* FirstParam() const { return params; }
    Block* EnterBlock(Block* block = nullptr);
    bool LeaveBlock();
    bool AddStatement(Statement* statement, uint32_t line, Block* block = nullptr);
    void AddEndStatement(uint32_t line);
    void RegisterStatement(Statement* statement);

    // Local declarations.
    Symbol* DeclareLocal(const char* name, int32_t dataType, void* dimensions, uint32_t flags);
    Symbol* DeclareAlias(const char* name, void* dimensions, int32_t dataType, Expression* host);
    Symbol* DeclareConstant(const char* name, int32_t dataType, Expression* value);
    Symbol* DeclareEnum(const char* name);
    Symbol* DeclareStruct(const char* name);
    Symbol* DeclareUnion(const char* name);
    Symbol* DeclareLabel(const char* name);
    bool AddLocalSymbol(Symbol* symbol, bool intoCurrent);

    // Lookup.
    Symbol* FindSymbol(const char* name, ExprList* args = nullptr, Block* from = nullptr);
    Symbol* FindLabel(const char* name);
    int32_t CountEnumMatches(const char* name, SymList* list);

    // Calls, link symbols and usage.
    void NotePrivateReference(Symbol* symbol);
    void AddCall(Procedure* callee);
    void AddCallsOf(Procedure* other);
    void CollectCallees(ObjPtrList* list);
    void AddSystemIsrs(int32_t a, int32_t b = 0, int32_t c = 0);
    void AddLinkSyms(const char* a, const char* b = nullptr, const char* c = nullptr);
    void AddLinkSymN(const char* text, uint32_t length);
    void CollectLinkSyms(StringList* list);
    void AddCallTargets(Symbol* list);
    void AddLabelFixup(Statement* label, Symbol* item, uint32_t offset);
    void ApplyLabelFixups();
    void WarnUnused();

    // Signatures and overloads.
    char* Describe(bool names, bool defaults);
    const char* GetSignature();
    bool SameSignature(Procedure* other);
    static void AddOverload(SymTab* table, Procedure* procedure);
    Procedure* FindOverload(SymTab* table, int32_t n) const;
    Procedure* NextOverload() const;
    void SplitOverloads(SymList* matching, SymList* other, ExprList* args);
    bool AcceptsArgs(ExprList* args);
    uint32_t AllocArgTemps(Statement* statement, ExprList* args, uint32_t offset = 0);
    void SetArgModes(Expression* call, ExprList* args, Block* block);
    void InferArgTypes(ExprList* args);

    // Flow and value tracking.
    bool RunFlow(int16_t pass) { return RaiseLevel(pass); }
    uint8_t FlowPass(int16_t pass);
    uint8_t NestedFlowPass(int16_t pass);
    Symbol* GetVarRef(Symbol* variable);
    VarVersion* CurrentVersion(Symbol* variable);
    VarVersion* VersionOf(Symbol* variable, int32_t n);
    // The chain that holds the variable's versions here: its own for a local, else the
    // procedure's.
    VersionChain* VersionChainOf(Symbol* variable);
    void NewVersionsAtCall(Statement* statement, Expression* expression);
    VarVersion* NewVersionForArg(ExprTerm* term, bool unknown);
    SymTab* TakeCallVersions();
    // Locals are tracked on their own version chains, other variables on shadow copies.
    bool IsLocal(const Variable* variable) const;

    // Code, calls and frame (the code generation of procedures and calls).
    void AppendCode(Code* source);
    void AddExitJump(uint32_t offset);
    void EmitAddress(CodeGen* gen, Code* out, int32_t wantedType);
    void EmitParamRef(CodeGen* gen, Code* out, int32_t n);
    void EmitCallArgs(CodeGen* gen, int32_t type, ExprList* args, Code* out, ValList* strTemps,
                      bool argsNeeded);
    void GenerateCall(CodeGen* gen, int32_t wantedType, ExprList* args, Code* out);
    int32_t EmitCallSequence(CodeGen* gen, Code* out, int32_t wantedType, ExprList* args,
                             Procedure* caller, uint32_t line, bool makeCall, bool argsNeeded,
                             Expression* object, uint32_t callFlags);
    // The targets an indirect call of a Based callee at a line of this procedure may reach.
    ObjPtrList* FindCallTargetsAt(Procedure* callee, uint32_t line);
    void EmitTaskParams(CodeGen* gen, Code* out, ExprList* args);

    // C text of the procedure.
    void WriteDefinitionHead(CodeGen* gen, Code* out, const char* nameText, uint32_t mode,
                             const char* attributes);
    bool EmitDefinitionIfNeeded(int32_t indent, CodeGen* gen, Code* out, uint32_t mode);
    void EmitCalleeDefinitions(CodeGen* gen, Code* out);
    void EmitExitLabel(CodeGen* gen, Code* out);
    void EmitDeclarationAt(CodeGen* gen, FILE* file, int32_t indent);

    // Listings and report entries.
    void WriteListingAt(FILE* file, int32_t indent);
    void WriteCalledByList(FILE* file, const char* indent);
    void WriteCallsList(FILE* file, const char* indent, bool withStackUse);
    void WriteLocalsMap(FILE* file);
    void WriteApiEntry(FILE* file, int32_t width);
    // Answers the running length after the declarations.
    int32_t WriteParamDecls(Code* out, int32_t width, bool withDefaults);
    int32_t CallStackUse(int32_t* stackUse, uint32_t datum);
    virtual Expression* Simplify(Expression* call, ExprList* args);
    // Prints the call's String result to the console in C; false where the caller must.
    virtual bool EmitOutputCode(CodeGen* gen, Code* out, int32_t flag, ExprList* args);
    int32_t StrTempsOfCall(ExprList* args);
    void LayoutLocals(StorageAllocator* allocator, CodeGen* gen);
    void PlaceInlineFrame(Procedure* caller, Statement* statement, Code* out);
    int32_t ReturnValueSpace(Code* out);
    uint32_t AcquireStrTemp(Expression* expression);
    void ReleaseStrTemps(int32_t n, Code* out);
    int32_t TaskStackNeed(bool withModule, bool* uncertain);
    int32_t TaskStackSize(bool withModule);
    void SetTaskStackSize(int32_t size, bool uncertain);
    void UpdateStackSizeConst(int32_t value);

    // Frame and tasks.
    int32_t InlineFrameOffset() const;
    // Parameters and the result of an Inline procedure lie 4 bytes higher than a call
    // would put them: its frame has no call overhead.
    uint32_t InlineParamShift() const { return (flags & ProcInline) ? 4 : 0; }
    void SetInlineFrameOffset(int32_t value) {
        rareParts.Set(&RareParts::inlineFrameOffset, value);
    }
    void SetNativeStackSize(int32_t value) { rareParts.Own().nativeStackSize = value; }
    int32_t NativeStackSize() const { return rareParts.Read().nativeStackSize; }

    // Fields.
    ProcBlock* Body() const { return body; }
    bool DoesNothing() const;
    void EmitCEffectArgs(CodeGen* gen, Code* out, ExprList* args);
    Block* CurrentBlock() const { return currentBlock; }
    Statement* EndStatement() const { return endStatement; }
    int32_t LocalSpace() const { return localSpace; }
    void SetLocalSpace(int32_t value) { localSpace = value; }
    bool Generated() const { return generated; }
    uint32_t CodeStart() const { return codeStart; }
    bool FlowDone() const { return flowDone; }
    bool InlineRecursion() const { return inlineRecursion; }
    bool NoCallOverhead() const { return noCallOverhead; }
    void SetNoCallOverhead(bool value) { noCallOverhead = value; }
    // An assignment or phi that defines a version (first flow pass).
    void NoteDefinition(Statement* definition) { definitions.push_back(definition); }
    bool ContainsGoto() const { return containsGoto; }
    void SetContainsGoto(bool value) { containsGoto = value; }
    // A jump that comes back (GOSUB) runs the code of one block while another is active.
    bool ContainsGosub() const { return containsGosub; }
    void SetContainsGosub(bool value) { containsGosub = value; }
    bool ExitJumpUsed() const { return exitJumpUsed; }
    void SetExitJumpUsed(bool value) { exitJumpUsed = value; }
    // The number of the next block of the body: the names of its temporaries and labels
    // carry it, so that a nested block's never hides an outer one's in C.
    uint32_t TakeBlockNumber() { return ++blocksNumbered; }
    int32_t StrTempsNeeded() const { return strTempsNeeded; }
    void NoteStrTemps(int32_t count);
    const StmtList& Statements() const { return statements; }
    const ISR_List& SystemIsrs() const { return rareLists.Read().systemIsrs; }
    const StringList& LinkSyms() const { return rareLists.Read().linkSyms; }
    const ObjPtrList& Calls() const { return calls; }
    const ObjPtrList& CallTargetLists() const { return rareLists.Read().callTargetLists; }
    const ObjPtrList& PrivateRefs() const { return rareLists.Read().privateRefs; }
    const ValList& ExitJumps() const { return rareLists.Read().exitJumps; }
    // The callers and the callees in the map's order.
    const std::vector<Procedure*>& Callers();
    const std::vector<Procedure*>& Callees();
    SymTab* ArgVersionTable() const { return rareParts.Read().argVersionTable; }
    ExprTerm* ConstResult() const { return rareParts.Read().constResult; }

protected:
    // The record of a non-local variable by its qualified name, or null.
    Symbol* FindVarRef(const char* key) const;
    // A call list names its entries by their call-list names.
    friend class CallList;

    void FlowReturnValue(int16_t n);
    // The result's version at the end of the body is unset (undefined), or without the
    // flow passes the result is never assigned.
    bool ResultUnsetAtEnd() const;
    // The warnings given once when the body is generated.
    void WarnAtBodyEnd();
    void EmitVmBody(CodeGen* gen, Code* out, bool expandInline, uint32_t address);
    // The body's stack use, walked over its code; calls count with their callees' figures.
    // A walk made as the compiler's stack probe keeps its figure only when the probe stood.
    void WalkStackUse(Compiler* probing);
    // Works out the stack use right after the code is made, while the statements are
    // fresh, when every figure the walk reads is final; otherwise it waits to be asked.
    void SettleStackUse();
    void SettleCalleesFirst();
    void EmitCBody(CodeGen* gen, Code* out);
    // How an argument of a parameter is actually passed in a call.
    bool PassesByAddress(Parameter* parameter) const;
    // A parameter of an imported C++ declaration that binds to the argument variable.
    bool PassesReference(Parameter* parameter) const;
    void EmitCArg(CodeGen* gen, Code* out, Parameter* parameter, Expression* argument,
                  const std::string& aliasType);
    void EmitVmArg(CodeGen* gen, Code* out, Parameter* parameter, Expression* argument,
                   Procedure* caller, ValList* strTemps, bool argsNeeded);
    void EmitCIndirectCall(CodeGen* gen, Code* out, Expression* base, Expression* object,
                           ExprList* args, Procedure* caller, uint32_t line);
    void EmitVmIndirectCall(CodeGen* gen, Code* out, Expression* base, Expression* object,
                            Procedure* caller, uint32_t line);
    // The unreferenced-code optimisation leaves the procedure out.
    bool DroppedAsUnreferenced() const;

    // Adds a parameter's frame bytes to paramBytes and applies its read-only rules.
    void CountParamBytes(Parameter* parameter);
    // The block that receives a local declaration.
    Block* LocalTarget(bool intoCurrent) const;
    // The name under which the call lists of the map file show the procedure.
    char* CallListName();
    int32_t ResolveReturnValue(int32_t offset);
    void AttachArgumentAddress(Parameter* parameter, int32_t offset);
    int32_t ResolveReturnUserType();
    int32_t CheckBasicXResult();
    int32_t CheckDeclaredBody();
    int32_t CheckBody();
    int32_t CheckBaseExpression();
    void FileTableTargets();
    int32_t CheckSpecialSignature(const char* noun);
    // A duplicate signature among the procedures of the same name in a table.
    bool ReportDuplicateIn(SymTab* holder, const char* word);
    // Argument type of an argument for overload resolution; 0 when none.
    int32_t OverloadArgType(Parameter* parameter, Expression* argument);
    bool UserTypeAccepts(Parameter* parameter, Expression* argument, int32_t argType);
    int32_t CheckArgument(Block* where, uint32_t line, Parameter* parameter, Expression* argument,
                          int32_t n, Statement* statement, int32_t* argType);
    int32_t CheckByValArgument(Block* where, uint32_t line, Parameter* parameter,
                               Expression* argument, int32_t n, int32_t* argType);
    int32_t CheckByRefArgument(Block* where, uint32_t line, Parameter* parameter,
                               Expression* argument, int32_t n, int32_t* argType);
    int32_t ReportNotByRef(Block* where, uint32_t line, Expression* argument, int32_t n);
    int32_t CompareArgType(Block* where, uint32_t line, Parameter* parameter, Expression* argument,
                           int32_t argType, int32_t elementType, int32_t n);
    static bool ScalarTypeAccepted(int32_t paramType, int32_t argType);
    int32_t CheckTaskArgument(Block* where, uint32_t line, Parameter* parameter,
                              Expression* argument, int32_t n, Statement* statement);
    int32_t CheckArgCount(Block* where, uint32_t line, int32_t count);
    int32_t CallError(Block* block, uint32_t line, const char* format, ...)
        __attribute__((format(printf, 4, 5)));

    // Lists that few procedures fill, kept apart so that the others do not carry them;
    // the record is made when the first entry comes.
    struct RareLists {
        ObjPtrList labelFixups;
        ISR_List systemIsrs;
        StringList linkSyms;
        ObjPtrList callTargetLists;
        ObjPtrList privateRefs;
        // The jumps of Exit statements to the end of the body.
        ValList exitJumps;
    };
    // Parts that few procedures have: an alias (declared and C routines), a base (Based
    // procedures), the signature (overloads and methods), a constant result, the argument
    // versions of a call, the frame of an Inline procedure and the stack of a task; the
    // record is made when the first is set.
    struct RareParts {
        char* aliasName = nullptr;
        char* signature = nullptr;
        Expression* baseExpr = nullptr;
        Expression* callSiteBaseExpr = nullptr;
        ExprTerm* constResult = nullptr;
        SymTab* argVersionTable = nullptr;
        // The result's versions where Exit Function leaves the body.
        std::vector<VarVersion*> exitResults;
        int32_t inlineFrameOffset = 0;
        int32_t nativeStackSize = 50;
    };

    Code code;
    OnDemand<RareLists> rareLists;
    OnDemand<RareParts> rareParts;
    Parameter* params = nullptr;
    ReturnValue* returnValue = nullptr;
    ProcBlock* body = nullptr;
    Block* currentBlock = nullptr;
    Statement* endStatement = nullptr;
    // Made by the first call linked to or from the procedure.
    struct CallLists {
        CallList callers;
        CallList callees;
    };
    OnDemand<CallLists> callLists;
    // The records of the non-local variables the procedure tracks, owned, in the order they
    // were made: a call walks them, and nothing looks them up by name once they are indexed.
    std::vector<VarRefSym*> varRefs;
    // The same records by the variable each tracks: found without making the record's
    // qualified name again.
    std::unordered_map<const Variable*, Symbol*> varRefIndex;
    // The same records by the folded hash of their qualified names, for the first meeting
    // of each variable: a procedure that reaches n module variables files them in time
    // linear in n.
    std::unordered_multimap<uint32_t, VarRefSym*> varRefsByName;
    // The assignments and phis that define versions, noted in the first pass for the
    // liveness marking before the last; freed after it.
    std::vector<Statement*> definitions;
    uint32_t codeStart = 0;
    uint32_t codeSize = 0;
    int32_t paramCount = 0;
    int32_t paramBytes = 0;
    int32_t localSpace = 0;
    int32_t bodyStackUse = 0;
    int32_t strTempsNeeded = 0;
    int32_t strTempBase = 0;
    int32_t strTempsInUse = 0;
    int32_t exitLabelCount = 0;
    uint32_t blocksNumbered = 0;
    int16_t flowLevel = -1;
    bool generated : 1 = false;
    bool flowDone : 1 = false;
    bool exitJumpUsed : 1 = false;
    bool inImage : 1 = true;
    bool stackBusy : 1 = false;
    bool stackKnown : 1 = false;
    bool stackUncertain : 1 = false;
    bool localsLaidOut : 1 = false;
    bool flowResult12 : 1 = true;
    bool inlineRecursion : 1 = false;
    bool flowBusy : 1 = false;
    bool hasEffect : 1 = true;
    bool noCallOverhead : 1 = false;
    bool containsGoto : 1 = false;
    bool containsGosub : 1 = false;
    bool hasResult : 1 = false;
    bool placed : 1 = false;
    bool bodyWarned : 1 = false;
    bool marking : 1 = false;
    StmtList statements;
    ObjPtrList calls;
};
