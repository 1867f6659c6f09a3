// LibFunc: the procedure symbol of one library routine, made from its table row the first
// time the routine's name is looked up. Calls of it are checked by the routine's own rules
// besides the ordinary argument checks, folded when their arguments are constant, and
// written as TQVM code or C text by the routine id of the row.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "compiler/routines/builtintables.h"
#include "compiler/routines/libids.h"
#include "compiler/routines/procedure.h"

class Compiler;
class Device;
class SysFunc;
class ValList;
class Variable;
struct VmCall;
struct CCall;

class LibFunc : public Procedure {
public:
    // The routine of a row, owned by the built-in table once entered; null before the
    // first built-in lookup made that table. The name defaults to the row's.
    static LibFunc* Make(const LibRoutineRow* row, Block* owner, const char* name = nullptr);
    ~LibFunc() override;

    const LibRoutineRow& Row() const { return *row; }
    int32_t Id() const { return row->routineId; }
    SysFunc* SystemRoutine() const { return sysFunc; }
    LibFunc* StringForm() const { return stringForm; }
    void SetStringForm(LibFunc* form) { stringForm = form; }

    // Symbol operations.
    int32_t DataType() const override;
    void MarkUsed() override;
    void MarkUnused() override;
    int32_t CheckIdentifier() override { return 0; }
    int32_t Check() override;
    void Finish() override {}
    bool RaiseLevel(int16_t) override { return true; }
    void TypeArguments(ExprList* args) override;

    // Procedure operations.
    bool IsBuiltIn() const override { return true; }
    bool StrArgsNeedTemps() const override;
    int32_t ReturnTypeFor(ExprList* args) override;
    ExprTerm* Evaluate(int32_t wantedType, ExprList* args, int32_t mode, int32_t language) override;
    bool CanEvaluate(int32_t wantedType, ExprList* args, int32_t mode, int32_t language) override;
    bool ReturnUsableIn(int32_t mode) const override;
    int32_t ArgUsageCount(ExprList* args, ExprList* second) override;
    bool CallChangesGlobals() const override;
    bool HasSideEffects(ExprList* args) override;
    void CheckCallLeftOut(ExprList* args) override;
    int32_t FrameBase() const override { return 0; }
    void LinkCall(Procedure*) override {}
    uint32_t EmitCode(CodeGen*, Code*) override { return 0; }
    int32_t EmitCall(CodeGen* gen, int32_t wantedType, Procedure* caller, uint32_t line,
                     ExprList* args, Code* out) override;
    bool HasCode() const override;
    int32_t CheckCall(Block* block, uint32_t line, ExprList* args, int32_t* resultType,
                      Statement* statement) override;
    // The routine's own rules for a ByRef or array argument (true when it judged it).
    bool CheckArgType(Parameter* parameter, Expression* argument, int32_t n,
                      int32_t* errors) override;
    bool AcceptsArgType(Parameter* parameter, int32_t argType) const override;
    Expression* Simplify(Expression* call, ExprList* args) override;

    // "CByte" for "CByte$", "Mid" for "*Mid": the name messages give.
    const char* ShortName() const override;
    // The variable a conversion's first argument names, with its byte offset; else null.
    Variable* DesignatedVariable(ExprList* args, uint32_t* offset) const;
    // The String form when the call converts a String, else the routine itself.
    LibFunc* SelectForm(ExprList* args);
    // The type of a call's value (Sub for a call as subroutine).
    int32_t ResultType(ExprList* args) const;
    // The enumeration a CType call converts to; null for other routines.
    Symbol* ResultUserType(ExprTerm* call) const override;
    // Whether native code finds a pin of the call through the target's pin table.
    bool UsesPinTable(ExprList* args) const;
    void SetCallSiteFlag(uint8_t value) override { callSiteFlag = value; }
    uint8_t CallSiteFlag() const { return callSiteFlag; }

    // Checks (libfunc_check.cpp).
    int32_t CheckConstArgs(ExprList* args);
    int32_t FillNullParms(Block* block, ExprList* args, int32_t first, int32_t count);
    void UseStrToVal(Block* block);
    void CheckPwmChannelArg(int32_t n, Expression* argument, bool eightBit);
    void CheckDacChannelArg(int32_t n, Expression* argument);
    void CheckCapturePinArg(int32_t n, Expression* argument);
    // An internal fault of the routine: the message with its name for "%s".
    [[noreturn]] void Fault(const char* format) const;
    // The pin of a message: a port-pin name for a pin code, else "%u (&H%02x)".
    const char* PinText(uint32_t pin);

    // C text (libfunc_c.cpp).
    int32_t EmitCCall(CodeGen* gen, int32_t wantedType, Procedure* caller, ExprList* args,
                      Code* out, bool argsOnly);

    // TQVM code (libfunc_tqvm.cpp).
    int32_t EmitVmCall(CodeGen* gen, int32_t wantedType, Procedure* caller, ExprList* args,
                       Code* out, bool plain);
    void EmitVmStrToNum(CodeGen* gen, Code* out, Expression* argument, int32_t wantedType,
                        ValList* strTemps);
    void EmitVmStringArg(CodeGen* gen, Expression* argument, int32_t type, Code* out,
                         ValList* strTemps);
    // The CALL of the system routine (the given one, else the routine's own), marked used.
    void EmitSysFuncCall(Code* out, Symbol* routine = nullptr);
    void EmitPwmChannelArg(CodeGen* gen, Code* out, Expression* argument, bool eightBit);
    void StoreStatusArg(CodeGen* gen, Code* out, Expression* argument, const char* cText);
    static void PromoteMinMaxType(int32_t& first, int32_t& second);
    // The merged types of a Max or Min call: two untyped integers of which one was
    // written negative compare as Long, not as UnsignedLong.
    static void MinMaxTypes(ExprList* args, int32_t& first, int32_t& second);

    // Argument forms (libfunc_args.cpp).
    int32_t WriteArguments(CodeGen* gen, Code* out, int32_t resultCode, ExprList* args);
    // ptr(A, T, cast): the argument by address, cast to a pointer to the type (void for 0).
    void WritePointerArg(CodeGen* gen, Code* out, Expression* argument, int32_t type, bool cast);
    // The pointer form with a cast text: "(T *)", or T itself when it begins with "(" or "*".
    void WriteTypedPointerArg(CodeGen* gen, Code* out, Expression* argument, const char* castType,
                              bool cast);
    void WriteVoidPointerArg(CodeGen* gen, Code* out, Expression* argument);
    // target(A): an output argument as an assignable lvalue.
    void WriteTarget(CodeGen* gen, Expression* argument, Code* out);
    // The C statement of "Mid(...) = value"; nothing for any other routine or TQVM code.
    void EmitStrSet(CodeGen* gen, Code* out, ExprList* args, Expression* value);
    // Mid(s, i, 1) as the character it takes, "vdStrChar(s, i)" (0 where i lies outside
    // s); false, with nothing written, for any other call or TQVM code.
    bool EmitCCharOfMid(CodeGen* gen, Code* out, ExprList* args);
    void EmitCStrToNum(CodeGen* gen, Code* out, Expression* argument, int32_t wantedType);
    const char* FoldedStringText(Expression* argument) const;
    // A Debug.Print item that is a call of CStr, CStrHex, Chr, Fmt or MakeString, written as
    // one console call of the runtime; false when the caller converts the item itself.
    bool EmitDebugPrintItem(CodeGen* gen, Code* out, int32_t indent, ExprList* args);
    bool EmitOutputCode(CodeGen* gen, Code* out, int32_t flag, ExprList* args) override;

    // Constant evaluation helpers (libfunc_eval.cpp).
    static uint32_t SizeOfArgument(ExprTerm* term);
    static ExprTerm* BoundTerm(int32_t id, ExprTerm* array, Expression* dimension);

    // Facts of the target the code needs (0 or the default without a device).
    uint32_t ClockHz() const;
    double RtcFrequency() const;
    uint32_t RtcTimerFrequency() const;
    double PulseUnit() const;
    double CountRate() const;

protected:
    LibFunc(const LibRoutineRow* row, Block* owner, const char* name, int32_t dataType);

private:
    // Builds the parameters from the row's signature.
    void AddSignatureParams(Module* module);
    Device* GetDevice() const;
    // The ordinary and the routine's own checks, in the order the check runs them.
    int32_t CheckAvailability(Block* block, uint32_t line);
    int32_t CheckBeforeArgs(Block* block, uint32_t line, ExprList* args, bool& done);
    int32_t CheckAfterArgs(Block* block, uint32_t line, ExprList* args);
    int32_t CheckRtcRule(Block* block, uint32_t line, int32_t count);
    int32_t CheckBoundsCall(Block* block, uint32_t line, ExprList* args, bool& done);
    int32_t CheckSizeOfCall(Block* block, uint32_t line, ExprList* args);
    int32_t CheckCommandMode(Block* block, uint32_t line, ExprList* args, bool& done);
    int32_t CheckConsoleRead(Block* block, uint32_t line);
    int32_t CheckBufferSize(Block* block, uint32_t line, ExprList* args);
    int32_t CheckCallback(Block* block, uint32_t line, ExprList* args);
    int32_t CheckSameTypes(Block* block, uint32_t line, ExprList* args);
    void CheckConstArg(char letter, int32_t n, Expression* argument);
    ExprTerm* CheckedConstArg(Expression* argument) const;
    void ReportInvalidChannel(int32_t n, Expression* argument, uint32_t channel);
    void ReplaceZeroBuffers(Block* block, ExprList* args, int32_t firstCount, int32_t last);
    void BindSystemRoutine(const char* name, Block* block);

    // TQVM code of the routines with code of their own, by group; false for a routine the
    // group does not write (the default path writes it).
    bool EmitVmConversion(VmCall& call, int32_t id, int32_t& result, ValList* strTemps);
    void EmitVmMask(VmCall& call, bool bit, int32_t& result, ValList* strTemps);
    bool EmitVmArithmetic(VmCall& call, int32_t id, int32_t wanted, int32_t& result);
    bool EmitVmStrings(VmCall& call, int32_t id, int32_t& result, ValList* strTemps);
    bool EmitVmMemory(VmCall& call, int32_t id, int32_t& result);
    bool EmitVmTiming(VmCall& call, int32_t id, int32_t& result);
    bool EmitVmDevices(VmCall& call, int32_t id, int32_t& result);
    bool EmitVmComms(VmCall& call, int32_t id, int32_t& result);
    bool EmitVmSystem(VmCall& call, int32_t id, int32_t& result);
    // C text of the routines whose form differs from the row's function, by group; false
    // for a routine the group does not write.
    bool EmitCConversion(CCall& call, int32_t id, int32_t wanted, int32_t& result);
    void EmitCNumber(CCall& call, int32_t target, int32_t untyped);
    bool EmitCGeneral(CCall& call, int32_t id, int32_t wanted, int32_t& result);
    bool EmitCStringsAndMemory(CCall& call, int32_t id, int32_t& result);
    bool EmitCSystem(CCall& call, int32_t id, int32_t& result);
    bool EmitCComm(CCall& call, int32_t id, int32_t& result);
    bool EmitCSerial(CCall& call, int32_t id);
    bool EmitCQueues(CCall& call, int32_t id);
    bool EmitCDevice(CCall& call, int32_t id, int32_t& result);
    bool EmitCPinsAndAnalog(CCall& call, int32_t id, int32_t& result);
    bool EmitCTiming(CCall& call, int32_t id, int32_t& result);
    bool EmitCNetwork(CCall& call, int32_t id);
    // A time in seconds as a count of a rate: a real constant folded, a real value scaled
    // by the text given, any other value as a count of the type given.
    void EmitCTimeArg(CCall& call, int32_t n, double rate, const char* scale, int32_t countType);
    // A call's text written into its status argument (or unchanged without one).
    void EmitCStored(CCall& call, const Code& text, int32_t status);
    // The kind of a serial channel (1 hardware, 2 software, 3 unknown) and its system
    // interrupt id.
    int32_t SerialChannelKind(Expression* channel, int32_t& kind) const;

    // scaled(A, r, u): a real constant times the rate pushed in size bytes, a real value
    // times the rate converted to Long (u 20) or UnsignedInteger (u 21), else A as u's type.
    void EmitVmScaled(VmCall& call, int32_t n, double rate, int32_t conversion);
    // A Byte argument with its bit 7 set.
    void EmitVmFlagged(VmCall& call, int32_t n);

    // Folding by group; null when the rule does not fold the call.
    ExprTerm* EvaluateMath(int32_t id, ExprList* args);
    ExprTerm* EvaluateConversion(int32_t id, int32_t wanted, ExprList* args);
    ExprTerm* EvaluateBytes(int32_t id, int32_t wanted, ExprList* args);
    ExprTerm* EvaluateStrings(int32_t id, ExprList* args);
    ExprTerm* EvaluateTarget(int32_t id, int32_t wanted, ExprList* args);

    const LibRoutineRow* row;
    SysFunc* sysFunc = nullptr;
    LibFunc* stringForm = nullptr;
    uint8_t callSiteFlag = 0;
    char pinText[21] = {};
};

// The type groups the library's code tells apart: one of a list; one byte (Boolean, Byte,
// Bit, Nibble); one word (Integer, UnsignedInteger, an enumeration).
bool TypeIsOneOf(int32_t type, std::initializer_list<int32_t> types);
bool IsByteSizedType(int32_t type);
bool IsWordSizedType(int32_t type);

// The type codes of the parameter signature letters.
int32_t SignatureLetterType(char letter);
// The position behind a C cast "(name *)" that starts at the position; 0 when none does.
uint32_t SkipLeadingCast(const char* text, uint32_t position);
