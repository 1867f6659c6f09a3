/*
 * Builds the stack-machine code of small helper routines that initialise, assign and free strings,
 * adjust addresses and start the reverse object iterator. Each helper is a table of steps;
 * EmitHelperCode walks it, works out the branches and writes the bytes, and EmitCode does this
 * once and keeps the result. The steps reach parameters at negative frame offsets, which have to
 * agree with the parameter byte count in the table of helpers. A helper can call another or jump
 * into a system routine whose address is filled in later.
 */
#include "compiler/routines/helperproc.h"

#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/exceptions.h"
#include "compiler/core/module.h"
#include "compiler/model/usertype.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/routines/parameter.h"
#include "compiler/routines/sysfunc.h"
#include "compiler/target/codegen.h"

namespace {

// Indexed by key, so the null entries at 0 and 11 must stay: dropping one would shift the names
// after it.
const char* const HelperNames[] = {
    nullptr,
    "$copyAdjustAddr",
    "$initAllocStr",
    "$initAllocStrN",
    "$assignAllocStrN",
    "$initBoundedStr",
    "$initBoundedStrN",
    "$initFixedStr",
    "$initFixedStrN",
    "$freeAllocStr",
    "$freeAllocStrN",
    nullptr,
    "$revObjIterator",
};

// One step of a helper's code. Operands are 16-bit frame offsets unless the step says
// byte; Loop and Exit mark the targets of the branches back and forward.
enum StepKind : uint8_t {
    Op,          // opcode alone
    OpByte,      // opcode and a byte
    OpWord,      // opcode and a 16-bit operand
    Loop,        // the loop start "L:"
    Exit,        // the forward target "X:"
    BranchLoop,  // a branch back to L
    BranchExit,  // a branch forward to X
    PushE000,    // the long constant 0xE000
    CallFree,    // a call of the "$freeAllocStr" helper
    JumpIter,    // a jump into the system routine "$objectIterator"
    Return,      // RET_B with the parameter byte count
};

struct Step {
    StepKind kind;
    uint8_t opcode;
    int32_t operand;
};

// The steps carry no length, so a table must end in Return or JumpIter. The first parameter lies
// at -(paramBytes + 4): 6 bytes start at -10 and end with the word at -6.
struct HelperCode {
    int32_t kind;
    uint8_t paramBytes;
    const Step* steps;
};

// Adds the parameter at -6 to the words at -12 and -14. With 2 parameter bytes those two lie
// outside the helper's parameters, in what the caller has on its stack.
constexpr Step Kind1[] = {{OpWord, PSHR_W, -6}, {Op, DUP_W, 0},        {OpWord, PSHR_W, -12},
                          {Op, ADD_W, 0},       {OpWord, POPR_W, -12}, {OpWord, PSHR_W, -14},
                          {Op, ADD_W, 0},       {OpWord, POPR_W, -14}, {Return, 0, 0}};
constexpr Step Kind2[] = {{PushE000, 0, 0}, {OpWord, PSHR_W, -6}, {Op, POPIS_D, 0}, {Return, 0, 0}};
// The address at -8 moves on by 4 while its old value, kept by DUP_W, takes the store. The count
// at -6 is lowered and tested after the body, so it must be at least 1: from 0 it would wrap to
// 65535 and the loop would go on.
constexpr Step Kind3[] = {{Loop, 0, 0},           {PushE000, 0, 0},     {OpWord, PSHR_W, -8},
                          {Op, DUP_W, 0},         {OpWord, PSHI_W, 4},  {Op, ADD_W, 0},
                          {OpWord, POPR_W, -8},   {Op, POPIS_D, 0},     {OpWord, PSHR_A, -6},
                          {Op, DECI_W, 0},        {OpWord, PSHR_W, -6}, {Op, CVTX_W, 0},
                          {BranchLoop, BRA_T, 0}, {Return, 0, 0}};
// One long addition moves two words: 4 pushed twice makes 0x00040004, so 0x0200 at -10 and 0x0300
// at -8 become 0x0204 and 0x0304. The count is tested after the store, so it must be at least 1.
constexpr Step Kind4[] = {
    {Loop, 0, 0},          {OpWord, PSHR_W, -8}, {OpWord, POPIR_S, -10}, {OpWord, PSHR_A, -6},
    {Op, DECI_W, 0},       {OpWord, PSHR_W, -6}, {Op, CVTX_W, 0},        {BranchExit, BRA_F, 0},
    {OpWord, PSHR_D, -10}, {OpWord, PSHI_W, 4},  {Op, DUP_W, 0},         {Op, ADD_D, 0},
    {OpWord, POPR_D, -10}, {BranchLoop, BRA, 0}, {Exit, 0, 0},           {Return, 0, 0}};
constexpr Step Kind5[] = {{OpWord, PSHR_W, -8},
                          {OpWord, PSHR_W, -6},
                          {OpByte, PSHI_B, 0},
                          {OpByte, SCALL, 115},
                          {Return, 0, 0}};
// The product of the words at -8 and -6 lets one call cover the whole array without a loop: 3
// times 12 gives 36.
constexpr Step Kind6[] = {{OpWord, PSHR_W, -10}, {OpWord, PSHR_D, -8}, {Op, MUL_W, 0},
                          {OpByte, PSHI_B, 0},   {OpByte, SCALL, 115}, {Return, 0, 0}};
// After the system call on the same address and size, the leading word is written: size - 2 in the
// low byte, 0xFF in the high byte. A size of 22 gives 0xFF14.
constexpr Step Kind7[] = {{OpWord, PSHR_W, -8}, {OpWord, PSHR_W, -6},     {OpByte, PSHI_B, 32},
                          {OpByte, SCALL, 115}, {OpWord, PSHR_W, -6},     {Op, DEC_W, 0},
                          {Op, DEC_W, 0},       {OpWord, PSHI_W, 0xFF00}, {Op, OR_W, 0},
                          {OpWord, PSHR_W, -8}, {Op, POPIS_W, 0},         {Return, 0, 0}};
// The system call stands before Loop, so it runs once for size times count. The loop then writes
// each element's leading word and steps by the size at -8: for size 12, 0xFF0A every 12 bytes. The
// count must be at least 1.
constexpr Step Kind8[] = {{OpWord, PSHR_W, -10},    {OpWord, PSHR_D, -8}, {Op, MUL_W, 0},
                          {OpByte, PSHI_B, 32},     {OpByte, SCALL, 115}, {Loop, 0, 0},
                          {OpWord, PSHR_W, -8},     {Op, DEC_W, 0},       {Op, DEC_W, 0},
                          {OpWord, PSHI_W, 0xFF00}, {Op, OR_W, 0},        {OpWord, PSHR_W, -10},
                          {Op, DUP_W, 0},           {OpWord, PSHR_W, -8}, {Op, ADD_W, 0},
                          {OpWord, POPR_W, -10},    {Op, POPIS_W, 0},     {OpWord, PSHR_A, -6},
                          {Op, DECI_W, 0},          {OpWord, PSHR_W, -6}, {Op, CVTX_W, 0},
                          {BranchLoop, BRA_T, 0},   {Return, 0, 0}};
// Only a string whose second byte is 0xE0 goes on to the system call, with the word at offset 2 as
// its argument. The long 0xE000 of the init helpers leaves that mark when stored low byte first.
constexpr Step Kind9[] = {{OpWord, PSHR_W, -6},   {Op, INC_W, 0},       {Op, PSHIS_B, 0},
                          {OpByte, PSHI_B, 0xE0}, {Op, CMPEQ_B, 0},     {BranchExit, BRA_F, 0},
                          {OpWord, PSHR_W, -6},   {Op, INC_W, 0},       {Op, INC_W, 0},
                          {Op, PSHIS_W, 0},       {OpByte, SCALL, 155}, {Exit, 0, 0},
                          {Return, 0, 0}};
// The count is tested before it is decremented: each of the n strings is freed.
constexpr Step Kind10[] = {{Loop, 0, 0},           {OpWord, PSHR_W, -6}, {Op, CVTX_W, 0},
                           {BranchExit, BRA_F, 0}, {OpWord, PSHR_A, -6}, {Op, DECI_W, 0},
                           {OpWord, PSHR_W, -8},   {Op, DUP_W, 0},       {OpWord, PSHI_W, 4},
                           {Op, ADD_W, 0},         {OpWord, POPR_W, -8}, {CallFree, 0, 0},
                           {BranchLoop, BRA, 0},   {Exit, 0, 0},         {Return, 0, 0}};
constexpr Step Kind12[] = {{OpWord, PSHR_D, -8},  {Op, MUL_W, 0},       {OpWord, PSHR_W, -6},
                           {OpByte, NEG_I, 23},   {OpWord, POPR_W, -6}, {Op, ADD_W, 0},
                           {OpWord, PSHR_W, -12}, {Op, ADD_W, 0},       {OpWord, POPR_W, -12},
                           {JumpIter, 0, 0}};

constexpr HelperCode HelperCodes[] = {
    {HelperCopyAdjustAddr, 2, Kind1},  {HelperInitAllocStr, 2, Kind2},
    {HelperInitAllocStrN, 4, Kind3},   {HelperAssignAllocStrN, 6, Kind4},
    {HelperInitBoundedStr, 4, Kind5},  {HelperInitBoundedStrN, 6, Kind6},
    {HelperInitFixedStr, 4, Kind7},    {HelperInitFixedStrN, 6, Kind8},
    {HelperFreeAllocStr, 2, Kind9},    {HelperFreeAllocStrN, 4, Kind10},
    {HelperRevObjIterator, 8, Kind12},
};

const HelperCode* FindHelperCode(int32_t kind) {
    for (const HelperCode& code : HelperCodes)
        if (code.kind == kind) return &code;
    return nullptr;
}

// A branch's displacement counts from the end of the 3-byte instruction.
uint32_t Displacement(uint32_t target, uint32_t branchAt) {
    // A branch at 20 back to 0 gives 0 - 23, which is 0xFFE9; one at 10 forward to 30 gives 17.
    return (target - (branchAt + 3)) & 0xFFFF;
}

// A call or jump to a routine: its address when placed, else 0 and a reference that
// placement patches.
void EmitRoutineRef(Code& out, uint8_t opcode, Symbol* routine) {
    // Size() + 1 is the operand's place only while the instruction is still unwritten.
    if (!routine->AddressKnown()) out.AddSymbolRef(routine, out.Size() + 1, false);
    out.EmitOpWord(opcode, routine->AddressKnown() ? routine->Address() : 0);
}

}  // namespace

const char* HelperProcName(int32_t key) {
    constexpr int32_t count = sizeof HelperNames / sizeof HelperNames[0];
    return key > 0 && key < count ? HelperNames[key] : nullptr;
}

HelperProc::HelperProc(const char* name, int32_t dataType, Module* module, int32_t kind)
    : Procedure(name, dataType, module, 0), kind(kind) {}

Parameter* HelperProc::AddObjectParameter(const char* name, UserType* type, bool isArray,
                                          bool atFront) {
    auto* parameter =
        new Parameter(name, type ? type->DataType() : 0, PassByRef, isArray, nullptr, GetModule());
    if (type) parameter->SetUserType(type);
    return AttachParameter(parameter, atFront) ? parameter : nullptr;
}

// The system routine the reverse iterator jumps into, marked used.
Procedure* HelperProc::ObjectIterator() {
    Procedure* routine = SysFunc::Get("$objectIterator", GetSystemModule());
    if (!routine) ThrowInternal("missing system routine \"$objectIterator\"");
    // Merely asking for the stack use comes through here too and marks the routine.
    routine->MarkUsed();
    return routine;
}

// The reverse iterator runs on in the frame of "$objectIterator": its stack use, with
// the methods that routine calls, is the helper's.
int32_t HelperProc::StackUse(bool withFrame) {
    if (kind != HelperRevObjIterator) return Procedure::StackUse(withFrame);
    // The 4 matches the gap between the frame base and the parameters: 8 parameter bytes add 12.
    return ObjectIterator()->StackUse(false) + (withFrame ? paramBytes + 4 : 0);
}

bool HelperProc::StackUseKnown() const {
    return kind == HelperRevObjIterator || Procedure::StackUseKnown();
}

void HelperProc::EmitHelperCode(CodeGen* gen, Code& out) {
    const HelperCode* helper = FindHelperCode(kind);
    if (!helper) ThrowInternal("missing helper proc code");
    uint32_t loop = 0;
    uint32_t exitBranch = 0;
    for (const Step* step = helper->steps;; step++) {
        switch (step->kind) {
        case Op: out.EmitByte(step->opcode); break;
        case OpByte: out.EmitOpByte(step->opcode, static_cast<uint32_t>(step->operand)); break;
        case OpWord:
            // Negative frame offsets go out as 16-bit words: -6 becomes 0xFFFA.
            out.EmitOpWord(step->opcode, static_cast<uint32_t>(step->operand) & 0xFFFF);
            break;
        case Loop: loop = out.Size(); break;
        // The forward branch went out with 0; now its operand, one byte past the opcode, gets the
        // distance. A single variable holds the pending branch, so a table may have only one open
        // at a time.
        case Exit: out.PutWord(exitBranch + 1, Displacement(out.Size(), exitBranch)); break;
        // Size() is read before the branch is written and so gives the branch's own place.
        case BranchLoop: out.EmitOpWord(step->opcode, Displacement(loop, out.Size())); break;
        case BranchExit:
            exitBranch = out.Size();
            out.EmitOpWord(step->opcode, 0);
            break;
        case PushE000: out.EmitPushLongE000(); break;
        case CallFree: {
            Procedure* release = GetCompiler()->FindHelperProc(gen, HelperFreeAllocStr);
            AddCall(release);
            EmitRoutineRef(out, CALL, release);
            break;
        }
        case JumpIter:
            EmitRoutineRef(out, JMP, ObjectIterator());
            codeSize = out.Size();
            return;
        case Return:
            // Taken before RET_B, so codeSize leaves the return out, while the JumpIter case
            // counts its jump.
            codeSize = out.Size();
            out.EmitOpByte(RET_B, helper->paramBytes);
            return;
        }
    }
}

uint32_t HelperProc::EmitCode(CodeGen* gen, Code*) {
    if (!gen || gen->mode != CodeTypeVm) return 0;
    if (generated) return codeSize;
    // The CallFree step uses the compiler without a test of its own, so it is checked here.
    if (!GetCompiler()) ThrowInternal("missing compiler information");
    Code helperCode(CodeTypeVm);
    EmitHelperCode(gen, helperCode);
    if (helperCode.Size()) AppendCode(&helperCode);
    generated = true;
    return codeSize;
}
