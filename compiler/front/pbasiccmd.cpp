// The PBasic commands that talk to devices on the pins (pulses, shift registers, X-10,
// buttons, tones), END and RANDOM: their checks beyond the argument kinds and their
// TQVM code.
#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/core/code.h"
#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/front/pbasic.h"
#include "compiler/front/pbasicmodel.h"
#include "compiler/model/variable.h"
#include "compiler/output/vminstr.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/routines/builtin.h"
#include "compiler/routines/label.h"
#include "compiler/tree/exprlist.h"

namespace {

// The bits of the word that the shift instructions move, and the bits of an item that
// gives no count.
constexpr uint32_t ShiftWidth = 16;
constexpr uint32_t DefaultShiftBits = 8;

// The level of a pin that a stamp delay measures: 0.5425 of the VM's pulse unit is the
// stamp's unit of 2 microseconds.
constexpr double StampTimeUnit = 0.5425;

// The register that selects the sleep mode of END, and the mode: power down.
constexpr const char* SleepRegister = "Register.MCUCR";
constexpr uint32_t PowerDown = 0x70;

Expression* ShiftValue(Expression* item) {
    auto* data = dynamic_cast<DataExpr*>(item);
    return data && data->Op() == DataOpShift ? data->Value() : item;
}

Expression* ShiftBits(Expression* item) {
    auto* data = dynamic_cast<DataExpr*>(item);
    return data && data->Op() == DataOpShift ? data->Count() : nullptr;
}

void EmitBitCount(CodeGen* gen, Code* out, Expression* bits) {
    if (bits)
        EmitPBasicByte(gen, out, bits);
    else
        out->EmitOpByte(PSHI_B, DefaultShiftBits);
}

// The shift instructions move a word from or to bit 15 or bit 0: an item of n bits is
// moved by 16 - n between that end and its low bits.
void EmitJustify(CodeGen* gen, Code* out, Expression* bits, uint8_t shift) {
    ExprTerm* constant = bits ? bits->GetConstValue() : nullptr;
    if (bits && !constant) {
        out->EmitOpByte(PSHI_B, ShiftWidth);
        EmitPBasicByte(gen, out, bits);
        out->EmitByte(SUB_B);
    } else {
        const uint32_t count = constant ? constant->Word() : DefaultShiftBits;
        if (count >= ShiftWidth) return;
        out->EmitOpByte(PSHI_B, ShiftWidth - count);
    }
    out->EmitByte(shift);
}

int32_t OwnType(Expression* target) {
    Variable* variable = static_cast<ExprTerm*>(target)->VariableOf();
    return variable ? variable->DataType() : DtypeUInt;
}

// A register of the device that the commands use: the system's own name, which PBasic
// programs cannot spell, found as Vandrel finds it.
Variable* BuiltInRegister(Block* block, const char* name) {
    return AsVariable(FindBuiltInSymbol(block, name, LangVandrel, nullptr));
}

}  // namespace

// ---- Checks ----

Symbol* StmtPBasicFunc::FindLabelSymbol(const char* name) {
    if (!name) return nullptr;
    if (Symbol* found = FindHelperProc(name, nullptr)) return found;
    OwnedStr spelled(StrCat3(":", name, ""));
    return FindHelperProc(spelled.get(), nullptr);
}

StmtLabel* StmtPBasicFunc::LabelOf(Expression* arg) {
    auto* term = dynamic_cast<ExprTerm*>(arg);
    Symbol* found = term ? FindLabelSymbol(term->Text()) : nullptr;
    if (!found || found->Kind() != SymLabel) return nullptr;
    Statement* place = static_cast<Label*>(found)->GetStatement();
    return place && place->Kind() == StmtKindLabel ? static_cast<StmtLabel*>(place) : nullptr;
}

// On a VM device SEROUT to a pin other than the programming port goes through the
// software serial channel 3, set up for each statement from the baud mode, which must
// then be known; the channel sends its bytes without a pace between them.
int32_t StmtPBasicFunc::CheckCommand() {
    if (command != PbSerOut) return 0;
    ExprTerm* pin = Arg(0) ? Arg(0)->GetConstValue() : nullptr;
    Compiler* compiler = GetCompiler();
    if ((pin && pin->Word() == PBasicConsolePin) || (compiler && compiler->TargetIsNative()))
        return 0;
    if (!Arg(2) || !Arg(2)->GetConstValue())
        return Error(MsgError, "the baud mode of SEROUT to pin other than %u must be constant",
                     PBasicConsolePin);
    if (SerialItemsStart() > 4)
        return Error(MsgError, "SEROUT paces its bytes only on pin %u", PBasicConsolePin);
    // The queue takes its place in RAM with the module's variables.
    auto* module = dynamic_cast<ModulePBasic*>(GetModule());
    if (!module || !module->SerialQueue())
        ThrowInternal("missing PBasic serial channel", line, GetModule());
    return 0;
}

// ---- Code ----

void StmtPBasicFunc::EmitStoreAs(CodeGen* gen, Code* out, Expression* target, int32_t type) {
    static_cast<ExprTerm*>(target)->GenerateWriteCode(gen, type, out);
}

// PULSIN and RCTIME: the time in the stamp's unit, kept in the variable's size.
void StmtPBasicFunc::EmitPulseIn(CodeGen* gen, Code* out) {
    EmitPin(gen, out, Arg(0), true);
    EmitPBasicByte(gen, out, Arg(1));
    out->EmitOpByte(SCALL, command == PbPulsIn ? SC_PULSE_IN : SC_RCTIME);
    out->EmitByte(CVTF_W);
    out->EmitOpReal(PSHI_D, StampTimeUnit);
    out->EmitByte(MUL_F);
    const bool word = OwnType(Arg(2)) == DtypeUInt;
    out->EmitByte(word ? CVTW_F : CVTB_F);
    EmitStoreAs(gen, out, Arg(2), word ? DtypeUInt : DtypeByte);
}

// SHIFTOUT: an even mode sends the least significant bit first; an odd one sends the
// item's bits from its highest, so the item is first moved up to bit 15. A mode that is
// not constant stays on the stack as the flag (1 least significant bit first).
void StmtPBasicFunc::EmitShiftOut(CodeGen* gen, Code* out) {
    ExprTerm* mode = Arg(2)->GetConstValue();
    const uint32_t flag = mode && (mode->Word() & 1) == 0 ? 1 : 0;
    if (!mode) {
        EmitPBasicByte(gen, out, Arg(2));
        out->EmitByte(COM_B);
        out->EmitByte(MASK_T);
    }
    for (int32_t i = 3; i < args->Count(); i++) {
        Expression* bits = ShiftBits(Arg(i));
        EmitPin(gen, out, Arg(0), true);
        EmitPin(gen, out, Arg(1), true);
        EmitBitCount(gen, out, bits);
        ShiftValue(Arg(i))->GenerateCode(gen, DtypeUInt, out, 0);
        if (mode) {
            if (flag == 0) EmitJustify(gen, out, bits, SHL_W);
            out->EmitOpByte(PSHI_B, flag);
        } else {
            // The flag lies below the pins, the count and the value.
            EmitStackAccess(out, -6, PSHIS_B);
            out->EmitOpByte(TST_B, 1);
            const uint32_t lsbFirst = EmitForwardBranch(out, BRA_T);
            EmitJustify(gen, out, bits, SHL_W);
            PlaceForwardBranch(out, lsbFirst);
            EmitStackAccess(out, -6, PSHIS_B);
        }
        out->EmitOpWord(PSHI_W, 0);
        out->EmitByte(SHFTOUT_EX);
    }
    if (!mode) out->EmitByte(DROP_B);
}

// SHIFTIN: the modes MSBPRE 0, LSBPRE 1, MSBPOST 2, LSBPOST 3 become the code (NOT mode)
// AND 3: bit 0 most significant bit first, bit 1 sampled before the clock. Bits taken
// most significant first end at bit 0; the others enter at bit 15 and are moved down.
void StmtPBasicFunc::EmitShiftIn(CodeGen* gen, Code* out) {
    ExprTerm* mode = Arg(2)->GetConstValue();
    const uint32_t code = mode ? ~mode->Word() & 3 : 0;
    if (!mode) {
        EmitPBasicByte(gen, out, Arg(2));
        out->EmitByte(COM_B);
        out->EmitOpByte(PSHI_B, 3);
        out->EmitByte(AND_B);
    }
    for (int32_t i = 3; i < args->Count(); i++) {
        Expression* bits = ShiftBits(Arg(i));
        EmitPin(gen, out, Arg(0), true);
        EmitPin(gen, out, Arg(1), true);
        EmitBitCount(gen, out, bits);
        if (mode)
            out->EmitOpByte(PSHI_B, code);
        else
            EmitStackAccess(out, -4, PSHIS_B);
        out->EmitOpWord(PSHI_W, 0);
        out->EmitByte(SHFTIN_EX);
        if (mode) {
            if (!(code & 1)) EmitJustify(gen, out, bits, SHR_W);
        } else {
            EmitStackAccess(out, -3, PSHIS_B);
            out->EmitOpByte(TST_B, 1);
            const uint32_t msbFirst = EmitForwardBranch(out, BRA_T);
            EmitJustify(gen, out, bits, SHR_W);
            PlaceForwardBranch(out, msbFirst);
        }
        EmitStore(gen, out, ShiftValue(Arg(i)));
    }
    if (!mode) out->EmitByte(DROP_B);
}

// XOUT: each item is a house code, a key code and the cycles (2 when left out).
void StmtPBasicFunc::EmitXout(CodeGen* gen, Code* out) {
    for (int32_t i = 2; i + 3 <= args->Count(); i += 3) {
        EmitPin(gen, out, Arg(0), true);
        EmitPin(gen, out, Arg(1), true);
        EmitPBasicByte(gen, out, Arg(i));
        EmitPBasicByte(gen, out, Arg(i + 1));
        if (Arg(i + 2))
            EmitPBasicByte(gen, out, Arg(i + 2));
        else
            out->EmitOpByte(PSHI_B, 2);
        out->EmitOpByte(SCALL, SC_X10_CMD);
    }
}

// BUTTON pin, down state, delay, rate, workspace, target state, label: a button that is
// down acts at once and, after the delay counted in workspace, again each rate of
// BUTTON runs; a delay of 255 never repeats, one of 0 acts on every run. A button that
// is up clears the workspace. The label is taken when acting matches the target state.
void StmtPBasicFunc::EmitButton(CodeGen* gen, Code* out) {
    Expression* workspace = Arg(4);
    auto loadWorkspace = [&] { workspace->GenerateCode(gen, DtypeByte, out, 0); };
    auto storeWorkspace = [&] { EmitStoreAs(gen, out, workspace, DtypeByte); };
    EmitPin(gen, out, Arg(0), true);
    out->EmitByte(GETPIN);
    EmitPBasicByte(gen, out, Arg(1));
    out->EmitOpByte(PSHI_B, 1);
    out->EmitByte(AND_B);
    out->EmitByte(CMPEQ_B);
    const uint32_t released = EmitForwardBranch(out, BRA_F);
    loadWorkspace();
    const uint32_t held = EmitForwardBranch(out, BRA_T);
    EmitPBasicByte(gen, out, Arg(2));
    storeWorkspace();
    out->EmitOpByte(PSHI_B, 0xFF);
    const uint32_t pressActs = EmitForwardBranch(out, BRA);
    PlaceForwardBranch(out, held);
    loadWorkspace();
    out->EmitOpByte(PSHI_B, 0xFF);
    out->EmitByte(CMPEQ_B);
    const uint32_t noRepeat = EmitForwardBranch(out, BRA_T);
    loadWorkspace();
    out->EmitByte(DEC_B);
    storeWorkspace();
    loadWorkspace();
    const uint32_t counting = EmitForwardBranch(out, BRA_T);
    EmitPBasicByte(gen, out, Arg(3));
    storeWorkspace();
    out->EmitOpByte(PSHI_B, 0xFF);
    const uint32_t repeatActs = EmitForwardBranch(out, BRA);
    PlaceForwardBranch(out, released);
    out->EmitOpByte(PSHI_B, 0);
    storeWorkspace();
    PlaceForwardBranch(out, noRepeat);
    PlaceForwardBranch(out, counting);
    out->EmitOpByte(PSHI_B, 0);
    PlaceForwardBranch(out, pressActs);
    PlaceForwardBranch(out, repeatActs);
    EmitPBasicByte(gen, out, Arg(5));
    out->EmitOpByte(TST_B, 1);
    out->EmitByte(CMPEQ_B);
    const uint32_t skip = EmitForwardBranch(out, BRA_F);
    out->EmitJump(JMP, LabelOf(Arg(6)));
    PlaceForwardBranch(out, skip);
}

// SEROUT to pin 16, the programming port, sends its items to the console as DEBUG
// does; the items follow the serial parameters and the null that ends them.
void StmtPBasicFunc::EmitSerOut(CodeGen* gen, Code* out) {
    ExprTerm* pin = Arg(0)->GetConstValue();
    if (!pin || pin->Word() != PBasicConsolePin) return EmitSerOutChannel(gen, out);
    for (int32_t i = SerialItemsStart(); i < args->Count(); i++) {
        Arg(i)->GenerateCode(gen, DtypeStr, out, 0);
        out->EmitOpByte(SCALL, SC_OUTSTR);
    }
}

namespace {

// The stamp's baud mode: the bit time in microseconds less 20 in bits 0 to 12, 7 data
// bits with even parity in bit 13, inverted in bit 14.
constexpr uint32_t BaudBits = 0x1FFF, EvenParity = 0x2000, Inverted = 0x4000;
// The mode of a software channel: inverted in bit 7, even parity in bits 4 and 5 (2),
// the data bits in bits 0 to 3.
uint8_t ChannelMode(uint32_t baudMode) {
    return static_cast<uint8_t>((baudMode & Inverted ? 0x80 : 0) |
                                (baudMode & EvenParity ? 0x20 | 7 : 8));
}
uint32_t BaudOf(uint32_t baudMode) { return 1000000 / ((baudMode & BaudBits) + 20); }

constexpr uint8_t SoftwareChannel = 3;

}  // namespace

// Any other pin: the software channel 3 sends on it, from the module's transmit queue;
// the statement ends when the queue is empty and the last character has left the line,
// and closes the channel.
void StmtPBasicFunc::EmitSerOutChannel(CodeGen* gen, Code* out) {
    auto* module = dynamic_cast<ModulePBasic*>(GetModule());
    Variable* queue = module ? module->SerialQueue() : nullptr;
    ExprTerm* mode = Arg(2)->GetConstValue();
    if (!queue || !mode) ThrowInternal("missing PBasic serial channel", line, GetModule());
    const uint32_t baudMode = mode->Word() & 0xFFFF;
    auto pushQueue = [&] { queue->EmitVmAddressOp(out, PSHI_W, 0, 2); };
    out->EmitOpByte(PSHI_B, SoftwareChannel);
    out->EmitOpByte(PSHI_B, 0);
    EmitPin(gen, out, Arg(0), true);
    out->EmitOpByte(PSHI_B, ChannelMode(baudMode));
    out->EmitOpByte(SCALL, SC_COM_DEF);
    pushQueue();
    out->EmitOpWord(PSHI_W, queue->TotalSize());
    out->EmitOpByte(SCALL, SC_Q_OPEN);
    out->EmitOpByte(PSHI_B, SoftwareChannel);
    out->EmitPushLong(BaudOf(baudMode));
    out->EmitOpWord(PSHI_W, 0);
    pushQueue();
    out->EmitOpByte(SCALL, SC_COM_OPEN);
    for (int32_t i = SerialItemsStart(); i < args->Count(); i++) {
        pushQueue();
        Arg(i)->GenerateCode(gen, DtypeStr, out, 0);
        out->EmitOpByte(SCALL, SC_Q_PUTSTR);
    }
    const uint32_t waiting = out->Size();
    pushQueue();
    out->EmitOpByte(SCALL, SC_Q_CNT);
    out->EmitOpWord(PSHI_W, 0);
    out->EmitByte(CMPNE_W);
    EmitBackwardBranch(out, BRA_T, waiting);
    // Ten bits of the last character, in clock ticks (512 a second), and one more.
    out->EmitPushLong(10 * 512 / BaudOf(baudMode) + 1);
    out->EmitOpByte(SCALL, SC_DELAY);
    out->EmitOpByte(PSHI_B, SoftwareChannel);
    out->EmitOpWord(PSHI_W, 0);
    out->EmitOpWord(PSHI_W, 0);
    out->EmitOpByte(SCALL, SC_COM_CLOSE);
}

// DTMFOUT: the tones become the characters of a String in a descriptor on the stack,
// which the routine reads; its characters are given back before it is dropped.
void StmtPBasicFunc::EmitDtmf(CodeGen* gen, Code* out) {
    out->EmitPushLongE000();
    EmitPBasicByte(gen, out, Arg(0));
    for (int32_t i = 1; i <= 2; i++) {
        if (Arg(i))
            Arg(i)->GenerateCode(gen, DtypeUInt, out, 0);
        else
            out->EmitOpWord(PSHI_W, i == 1 ? 200 : 50);
    }
    for (int32_t i = 3; i < args->Count(); i++) {
        EmitPBasicByte(gen, out, Arg(i));
        out->EmitOpByte(SCALL, SC_STRCHR);
        if (i > 3) out->EmitOpByte(SCALL, SC_STRCAT);
    }
    out->EmitOpWord(PSHS_A, static_cast<uint16_t>(-11));
    out->EmitByte(POPIS_S);
    out->EmitOpWord(PSHS_A, static_cast<uint16_t>(-9));
    EmitCall(out, "$PBDTMF");
    out->EmitOpWord(PSHS_A, static_cast<uint16_t>(-2));
    out->EmitByte(PSHIS_W);
    out->EmitOpByte(SCALL, SC_FREE);
    out->EmitByte(DROP_D);
}

// END and STOP: the device sleeps in its deepest mode, and again whenever it wakes.
void StmtPBasicFunc::EmitEnd(CodeGen* gen, Code* out) {
    if (Variable* sleepMode = BuiltInRegister(block, SleepRegister)) {
        out->EmitOpByte(PSHI_B, PowerDown);
        sleepMode->EmitVmStoreElement(gen, DtypeByte, out, nullptr, 0);
    }
    const uint32_t sleep = out->Size();
    out->EmitOpByte(SCALL, SC_CPU_SLEEP);
    EmitBackwardBranch(out, BRA, sleep);
}

// RANDOM: the variable seeds the generator, and takes its next value.
void StmtPBasicFunc::EmitRandom(CodeGen* gen, Code* out) {
    Expression* target = Arg(0);
    if (Variable* seed = BuiltInRegister(block, "Register.SeedPRNG")) {
        target->GenerateCode(gen, DtypeULong, out, 0);
        seed->EmitVmStoreElement(gen, DtypeULong, out, nullptr, 0);
    }
    out->EmitOpByte(SCALL, SC_RANDOM);
    out->EmitOpReal(PSHI_D, 65535.0);
    out->EmitByte(MUL_F);
    const bool word = OwnType(target) == DtypeUInt;
    out->EmitByte(word ? CVTW_F : CVTB_F);
    EmitStoreAs(gen, out, target, word ? DtypeUInt : DtypeByte);
}
