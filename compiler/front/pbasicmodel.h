// The model of PBasic modules: the module with its DATA area, the register file and
// variables of the BS2, variable modifiers, the DATA, input and output items, and the
// statements of GOSUB, RETURN, DATA and the PBasic commands.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "compiler/core/code.h"
#include "compiler/core/containers.h"
#include "compiler/core/module.h"
#include "compiler/model/progvar.h"
#include "compiler/tree/jumps.h"
#include "compiler/tree/miscstmt.h"
#include "compiler/tree/statement.h"
#include "compiler/tree/term.h"

class Constant;
class SysFunc;

// The module's DATA area in program memory.
class PBasicDataVar : public ProgVar {
public:
    PBasicDataVar(const char* name, Block* block);
    int32_t Check() override;
    // The module's DATA image becomes the item's bytes.
    void SetImage(Code* bytes);

private:
    void TakeImage();

    Code image{CodeTypeVm};
};

// The pin of SERIN and SEROUT that is the programming port, the console.
constexpr uint32_t PBasicConsolePin = 16;

// Every PBasic expression is a word: a byte argument is its low byte.
void EmitPBasicByte(CodeGen* gen, Code* out, Expression* value);
// A branch whose offset is set once its target is placed: its position, then the place.
uint32_t EmitForwardBranch(Code* out, uint8_t opcode);
void PlaceForwardBranch(Code* out, uint32_t at);
// A branch back to a position already placed.
void EmitBackwardBranch(Code* out, uint8_t opcode, uint32_t target);
// An instruction on the address at the offset from the top of the stack: a copy of the
// value there (PSHIS_B, PSHIS_W) or a store into it (POPIS_B, POPIS_W).
void EmitStackAccess(Code* out, int32_t offset, uint8_t opcode);

// The values of a LOOKUP or LOOKDOWN list, a constant string standing for its
// characters (made holds the terms made for them).
std::vector<Expression*> PBasicValueEntries(ExprList* list,
                                            std::vector<std::unique_ptr<Expression>>& made,
                                            Block* block);
// Commands that do nothing on the devices (PBasic's own I/O modes, the BS2e's banks).
bool PBasicWritesNoCode(int32_t token);

// An error at a line of the module; answers 1.
int32_t PBasicError(Module* module, uint32_t line, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

class ModulePBasic : public Module {
public:
    ModulePBasic(Compiler* compiler, const char* name, const char* path, int32_t number);
    ~ModulePBasic() override;

    int32_t Check() override;
    Symbol* LookupInScope(const ScopeName& name, ExprList* args, uint32_t flags) override;

    // Lays out DATA items; firstAddress receives the address of the first byte written,
    // -1 when none was. Answers the errors.
    int32_t AddData(ExprList* items, uint32_t line, int32_t* firstAddress);
    PBasicDataVar* DataVar() const { return dataVar; }
    // The 32 bytes of the stamp's register file in RAM, made when a register is first named.
    Variable* RegisterFile();
    uint32_t DataPointer() const { return dataPointer; }
    Symbol* StackVar() const { return stackVar; }
    // The data blocks become the DATA area's bytes (at the end of the parse).
    void FinishData();
    // The alias of a name with modifiers (its text, in any case), made once; its own name
    // is numbered, so that C can name it. With elements it is an array of that many parts
    // from the named one on (an index counts parts from there).
    Symbol* ModifierAlias(const char* text, int32_t type, Variable* base, uint32_t bitOffset,
                          uint32_t elements, uint32_t line);
    // C text: the slot of the GOSUB return stack that a GOSUB fills (push) or a RETURN
    // takes; the stack is made on first use.
    void WriteReturnSlot(CodeGen* gen, Code* out, bool push, uint32_t line);
    // C text: the line that keeps the place after a GOSUB on the return stack; answers
    // the number of that place, whose label (vd_return and the number) the caller writes.
    uint32_t WriteReturnPush(CodeGen* gen, Code* out, uint32_t depth, uint32_t line);
    // C text: the slot an ON GOSUB filled is given back (no destination was taken).
    void WriteReturnDrop(CodeGen* gen, Code* out, uint32_t line);
    // The transmit queue of SEROUT to a pin, made on first use.
    Variable* SerialQueue();

private:
    struct DataBlock {
        uint32_t start;
        Code bytes{CodeTypeVm};
        uint32_t End() const { return start + bytes.length; }
    };
    // The block that takes bytes at the data pointer, made when none does.
    DataBlock* BlockAtPointer(size_t& index);
    int32_t AddDataItem(class DataExpr* item, uint32_t line, int32_t* firstAddress);
    Variable* OwnVariable(const char* name, int32_t type, int32_t count);
    void MakeReturnStack(uint32_t line);

    PBasicDataVar* dataVar = nullptr;
    Symbol* stackVar = nullptr;
    Variable* registerFile = nullptr;
    std::vector<std::unique_ptr<DataBlock>> blocks;
    std::map<std::string, Symbol*> modifierAliases;
    Variable* returnStack = nullptr;
    Variable* returnTop = nullptr;
    Variable* serialQueue = nullptr;
    uint32_t returnPoints = 0;
    static constexpr uint32_t ReturnStackDepth = 16;
    static constexpr int32_t SerialQueueBytes = 9 + 255;
    uint32_t dataPointer = 0;
};

// The register (an alias in the module's register file) or constant of a PBasic built-in
// name, entered in table; null for none.
Symbol* FindPBasicBuiltIn(Block* block, const char* name, SymTab* table);

// Applies the modifiers of text (after its first dot) to the base symbol: type receives
// the resulting data type, bitOffset the offset in bits. Answers the errors.
int32_t ApplyPBasicModifiers(Symbol* base, const char* text, uint32_t& bitOffset, int32_t& type,
                             Module* module, uint32_t line);

// A name of a PBasic expression; a dotted name is a variable with modifiers.
class ExprTermPBasic : public ExprTerm {
public:
    ExprTermPBasic(Block* block, const char* name, ExprList* args);
    ExprTermPBasic(const ExprTermPBasic& other);
    ~ExprTermPBasic() override;

    Expression* Clone(bool keepRefs) const override;
    int32_t InferType(int32_t mode) override;
    int32_t Check(int32_t mode, uint32_t flags) override;
    void GenerateCode(CodeGen* gen, int32_t wanted, Code* code, uint32_t flags) override;
    void GenerateWriteCode(CodeGen* gen, int32_t type, Code* code) override;
    void AssignCode(CodeGen* gen, Code* code, Expression* assigned) override;
    char* ToString(char* text, uint32_t flags) override;

    // A name used as a variable reads element 0 when it is written without an index.
    void MarkImplicitIndex() { implicitIndex = true; }

private:
    int32_t BindModifiers(const char* name);
    int32_t BindIndexedAlias();
    bool IndexesScalar() const;
    void EmitElementAddress(CodeGen* gen, Code* code);
    void EmitScalarElementC(CodeGen* gen, Code* code);
    bool modifiersFailed = false;
    bool implicitIndex = false;
    bool indexAdded = false;
};

// Operators of DataExpr.
enum DataOp : int32_t { DataOpPointer = 0, DataOpData = 1, DataOpShift = 2 };

// A DATA item, a READ or WRITE item, or a shift item with its bit count.
class DataExpr : public Expression {
public:
    DataExpr(Block* block, int32_t op, Expression* value, Expression* count, int32_t size);
    DataExpr(const DataExpr& other);
    ~DataExpr() override;

    int32_t Kind() const override { return ExprKindData; }
    Expression* Clone(bool keepRefs) const override;
    bool SameAs(Expression*) override { return false; }
    int32_t InferType(int32_t mode) override;
    int32_t Check(int32_t mode, uint32_t flags) override;
    bool MarkVarAccess(int32_t, int32_t, int32_t, Block*) override { return true; }
    char* ToString(char* text, uint32_t flags) override;

    int32_t Op() const { return op; }
    Expression* Value() const { return value; }
    Expression* Count() const { return count; }
    int32_t Size() const { return size; }

protected:
    ExprOperands GetOperands() const override;

private:
    int32_t op;
    Expression* value;
    Expression* count;
    int32_t size;
};

// The routines a statement or format item calls, each once.
class SysFuncList : public ObjPtrList {
public:
    SysFuncList() : ObjPtrList(0, 4) {}
    void AddUnique(SysFunc* routine);
    void MarkUsed();
    void MarkUnused();
};

// Format codes of FmtExpr.
enum FmtCode : int32_t {
    FmtNone = 0,
    FmtAsc = 1,
    FmtDec = 2,
    FmtSDec = 3,
    FmtHex = 4,
    FmtSHex = 5,
    FmtIHex = 6,
    FmtISHex = 7,
    FmtBin = 8,
    FmtSBin = 9,
    FmtIBin = 10,
    FmtISBin = 11,
    FmtRep = 12,
    FmtQuery = 13,
    FmtStr = 14,
    FmtStrPair = 15,
    FmtWait = 16,
    FmtWaitStr = 17,
    FmtSkip = 18,
    FmtNum = 19,
    FmtSNum = 20,
};

// An input or output item with its format.
class FmtExpr : public Expression {
public:
    FmtExpr(Block* block, int32_t format, Expression* operand, Expression* second, uint16_t digits);
    FmtExpr(const FmtExpr& other);
    ~FmtExpr() override;

    int32_t Kind() const override { return ExprKindFormat; }
    Expression* Clone(bool keepRefs) const override;
    bool SameAs(Expression*) override { return false; }
    int32_t InferType(int32_t mode) override;
    int32_t Check(int32_t mode, uint32_t flags) override;
    void ReleaseRefs() override;
    bool QueryCapability(int32_t query, int32_t flag) override;
    bool MarkVarAccess(int32_t, int32_t, int32_t, Block*) override { return true; }
    char* ToString(char* text, uint32_t flags) override;
    // The item's text as a String value on the stack (TQVM code).
    void GenerateCode(CodeGen* gen, int32_t wanted, Code* code, uint32_t flags) override;
    // C: the item's characters sent to the console.
    bool GenerateOutputCode(CodeGen* gen, Code* code, uint32_t flags) override;
    // C: the item's characters, each through sink (a statement format of the character).
    void WriteC(CodeGen* gen, Code* code, const char* sink);

    int32_t Format() const { return format; }
    Expression* Operand() const { return operand; }
    Expression* Second() const { return second; }

protected:
    ExprOperands GetOperands() const override;

private:
    void UseRoutine(const char* name);
    void EmitRoutineCall(Code* code, const char* name);
    void EmitNumberText(CodeGen* gen, Code* code, int32_t format, Expression* value);
    void EmitBytesText(CodeGen* gen, Code* code);
    void WriteNumberC(Code* code, const char* sink, const std::string& value);
    std::string QueryLabel() const;
    char* WaitListText(char* text, uint32_t flags);

    int32_t format;
    Expression* operand;
    Expression* second;
    uint16_t digits;
    SysFuncList routines;
};

// An operator or function of PBasic that words alone compute (**, */, <<, >>, DIG, MAX,
// MIN, REV; ABS, COS, DCD, NCD, SIN, SQR): an UnsignedInteger of its operands as words.
// A function keeps its operand as the first.
class ExprPBasicOp : public Expression {
public:
    ExprPBasicOp(Block* block, int32_t token, Expression* first, Expression* second);
    ExprPBasicOp(const ExprPBasicOp& other);
    ~ExprPBasicOp() override;

    Expression* Clone(bool keepRefs) const override;
    bool SameAs(Expression*) override { return false; }
    int32_t GetType(int32_t, bool) override { return DtypeUInt; }
    bool Evaluate(ValueStack* stack, int32_t mode, int32_t wanted) override;
    int32_t InferType(int32_t mode) override;
    int32_t Check(int32_t mode, uint32_t flags) override;
    // The operands are words whatever type the consumer takes.
    bool MarkVarAccess(int32_t pass, int32_t type, int32_t flag, Block* from) override;
    void GenerateCode(CodeGen* gen, int32_t wanted, Code* code, uint32_t flags) override;
    char* ToString(char* text, uint32_t flags) override;

protected:
    ExprOperands GetOperands() const override;

private:
    void GenerateVm(CodeGen* gen, Code* code);
    void GenerateC(CodeGen* gen, Code* code);
    bool IsFunctionToken() const;
    void EmitDigit(CodeGen* gen, Code* code);
    void EmitReverse(CodeGen* gen, Code* code);
    void EmitHighestBit(Code* code);
    void EmitCircle(Code* code, uint8_t call);

    int32_t token;
    Expression* first;
    Expression* second;
};

// GOSUB: a Goto that pushes its return address and goes on after it.
class StmtGosub : public StmtGoto {
public:
    StmtGosub(Block* block, char* labelName);
    bool ContinuesAfter() const override { return true; }
    bool PushesReturn() const override { return true; }
    void GenerateCode(CodeGen* gen, Code* out) override;
    void Dump(FILE* file, int32_t indent) override;
};

// ON ... GOSUB: the branch of an index that returns after itself.
class StmtOnGosub : public StmtBranch {
public:
    StmtOnGosub(Block* block, Expression* index, ExprList* destinations);
    void GenerateCode(CodeGen* gen, Code* out) override;
};

// RETURN: a jump to the address on the stack.
class StmtReturn : public Statement {
public:
    explicit StmtReturn(Block* block);
    int32_t Kind() const override { return 20; }
    bool SetFlow(int32_t state) override;
    void GenerateCode(CodeGen* gen, Code* out) override;
    void Dump(FILE* file, int32_t indent) override;

private:
    void GenerateC(CodeGen* gen, Code* out);
};

// DATA: items laid out in the module's DATA area; the label constant holds the address.
class StmtData : public Statement {
public:
    StmtData(Block* block, Constant* label, ExprList* items);
    ~StmtData() override;
    int32_t Kind() const override { return 20; }
    int32_t Check() override;
    void Dump(FILE* file, int32_t indent) override;

private:
    Constant* label;
    ExprList* items;
    bool laidOut = false;
};

// A PBasic command: its arguments checked against the command table's descriptor.
class StmtPBasicFunc : public Statement {
public:
    StmtPBasicFunc(Block* block, int32_t command, ExprList* args, int32_t comparison);
    ~StmtPBasicFunc() override;

    int32_t Kind() const override { return 20; }
    void MarkUsage() override;
    int32_t Check() override;
    void GenerateCode(CodeGen* gen, Code* out) override;
    void Dump(FILE* file, int32_t indent) override;

    SysFunc* UseRoutine(const char* name);

private:
    int32_t CheckArgument(char kind, Expression* arg, uint32_t number);
    int32_t CheckOne(char kind, Expression* arg, uint32_t number);
    int32_t CheckKind(char kind, ExprList*& node, uint32_t& number, bool& ended);
    // What a command asks beyond its arguments' kinds (pbasiccmd.cpp).
    int32_t CheckCommand();
    bool IsVariableReference(Expression* arg) const;
    Expression* Arg(int32_t position) const;
    void EmitCall(Code* out, const char* name);
    void EmitPin(CodeGen* gen, Code* out, Expression* pin, bool translate);
    void EmitStore(CodeGen* gen, Code* out, Expression* target);
    void EmitDataTransfer(CodeGen* gen, Code* out, bool write);
    void EmitLookUp(CodeGen* gen, Code* out);
    void EmitLookDown(CodeGen* gen, Code* out);
    void EmitDelay(CodeGen* gen, Code* out, float ticksPerUnit);
    // Commands of pbasiccmd.cpp.
    Symbol* FindLabelSymbol(const char* name);
    StmtLabel* LabelOf(Expression* arg);
    void EmitStoreAs(CodeGen* gen, Code* out, Expression* target, int32_t type);
    void EmitPulseIn(CodeGen* gen, Code* out);
    void EmitShiftOut(CodeGen* gen, Code* out);
    void EmitShiftIn(CodeGen* gen, Code* out);
    void EmitXout(CodeGen* gen, Code* out);
    void EmitButton(CodeGen* gen, Code* out);
    void EmitSerOut(CodeGen* gen, Code* out);
    void EmitSerOutChannel(CodeGen* gen, Code* out);
    void EmitDtmf(CodeGen* gen, Code* out);
    void EmitEnd(CodeGen* gen, Code* out);
    void EmitRandom(CodeGen* gen, Code* out);
    // C text (pbasic_c.cpp).
    void GenerateC(CodeGen* gen, Code* out);
    void EmitPinC(CodeGen* gen, Code* out, Expression* pin);
    std::string PinText(CodeGen* gen, Expression* pin);
    std::string WordText(CodeGen* gen, int32_t position);
    void StoreC(CodeGen* gen, Code* out, Expression* target, const std::string& value);
    void LineC(CodeGen* gen, Code* out, const std::string& text);
    void CallC(CodeGen* gen, Code* out, const char* routine,
               const std::vector<std::string>& arguments);
    void SendItemsC(CodeGen* gen, Code* out, int32_t from, const char* sink);
    int32_t SerialItemsStart() const;
    void EmitLookupC(CodeGen* gen, Code* out);
    void EmitLookdownC(CodeGen* gen, Code* out);
    void EmitDataTransferC(CodeGen* gen, Code* out, bool write);
    void EmitButtonC(CodeGen* gen, Code* out);
    void EmitShiftC(CodeGen* gen, Code* out);
    std::string StampUnitsPerPulse(bool milliseconds);

    int32_t command;
    ExprList* args;
    int32_t comparison;
    SysFuncList routines;
    ProgVar* table = nullptr;
};
