// The PBasic statements: GOSUB, RETURN and the commands, whose arguments are checked
// against the command table's descriptors.
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/front/pbasic.h"
#include "compiler/front/pbasicmodel.h"
#include "compiler/output/vminstr.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/routines/procblock.h"
#include "compiler/routines/procedure.h"
#include "compiler/routines/sysfunc.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/jumps.h"

// ---- GOSUB and RETURN ----

StmtGosub::StmtGosub(Block* block, char* labelName) : StmtGoto(block, labelName, false) {}

void StmtGosub::Dump(FILE* file, int32_t indent) {
    const char* name = LabelText(false);
    std::fprintf(file, "%*sGosub \"%s\"\n", indent, "", name ? name : "<null>");
}

StmtReturn::StmtReturn(Block* block) : Statement(block) {}

// Control goes back to the GOSUB, never to the next statement.
bool StmtReturn::SetFlow(int32_t state) {
    Statement::SetFlow(state);
    SetFallsThrough(false);
    return false;
}

// The blocks around the RETURN are left first: a SELECT's value lies above the return
// address.
void StmtReturn::GenerateCode(CodeGen* gen, Code* out) {
    if (!out) return;
    Statement::GenerateCode(gen, out);
    if (out->IsC()) {
        GenerateC(gen, out);
    } else {
        Procedure* procedure = GetProcedure();
        Code collected(out->codeType);
        if (procedure) CollectJumpCode(gen, &collected, this, procedure->Body(), false);
        out->AppendCode(&collected, 0);
        out->EmitByte(JMPS);
    }
    MarkCodeEnd(out);
}

void StmtReturn::Dump(FILE* file, int32_t indent) { std::fprintf(file, "%*sReturn\n", indent, ""); }

// ---- Commands ----

namespace {

// NAP n sleeps 2^n times 18 ms: 9.216 ticks of the clock (512 a second).
constexpr double NapTicks = 18 * 0.512;

struct CommandRow {
    int32_t token;
    const char* descriptor;
};

// The arguments each command takes, one character each (see CheckArgument); '+' repeats
// the one before it for the rest of the list.
constexpr CommandRow Commands[] = {
    {302, ""},      {306, "eeeevel"}, {310, "eev"},  {316, "eeee+"},  {319, ""},
    {324, "eeee"},  {325, "er+"},     {329, "e"},    {330, "eeeei+"}, {331, "eeeeo+"},
    {335, "e"},     {336, "e"},       {339, "ee"},   {340, "eei+"},   {341, "eeo+"},
    {342, "eve+"},  {343, "eve+"},    {345, "e"},    {346, ""},       {347, "e"},
    {352, "e"},     {353, "eei+"},    {354, "eeo+"}, {355, "e"},      {357, "ee"},
    {358, "e"},     {359, "ee"},      {360, "e"},    {361, "e"},      {362, "eev"},
    {363, "ee"},    {364, "ew+"},     {365, "eee"},  {366, "v"},      {367, "eev"},
    {368, "er+"},   {371, "e"},       {372, "e"},    {376, "eeeAi+"}, {377, "eeeBo+"},
    {379, "eeeR+"}, {380, "eeeW+"},   {382, "e"},    {385, ""},       {386, "e"},
    {390, "e"},     {397, "ew+"},     {398, "eeX+"},
};

const char* DescriptorOf(int32_t token) {
    for (const CommandRow& row : Commands)
        if (row.token == token) return row.descriptor;
    return nullptr;
}

// The routine each command calls.
struct CommandRoutine {
    int32_t token;
    const char* routine;
};
constexpr CommandRoutine Routines[] = {
    {PbCount, "$PBCount"},      {PbDtmfOut, "$PBDTMF"}, {PbOutput, "$PinOutput"},
    {PbPulsOut, "$PBPulseOut"}, {PbPwm, "$PBPWM"},      {PbReverse, "$PinReverse"},
    {PbToggle, "$PinToggle"},
};

const char* RoutineOf(int32_t token) {
    for (const CommandRoutine& row : Routines)
        if (row.token == token) return row.routine;
    return nullptr;
}

}  // namespace

bool PBasicWritesNoCode(int32_t token) {
    switch (token) {
    case 302:
    case PbGet:
    case 330:
    case 331:
    case 336:
    case 339:
    case 340:
    case 341:
    case 346:
    case 353:
    case 354:
    case 357:
    case 358:
    case 359:
    case 360:
    case 361:
    case PbPut:
    case 372:
    case PbSerIn:
    case 386: return true;
    default: return false;
    }
}

namespace {

bool IsTerm(const Expression* e) { return e && e->Kind() == ExprKindTerm; }

}  // namespace

StmtPBasicFunc::StmtPBasicFunc(Block* block, int32_t command, ExprList* args, int32_t comparison)
    : Statement(block), command(command), args(args), comparison(comparison) {}

StmtPBasicFunc::~StmtPBasicFunc() { delete args; }

// The argument at the position; null when it is missing or was left out (a null
// placeholder of the grammar).
Expression* StmtPBasicFunc::Arg(int32_t position) const {
    Expression* arg = args && position < args->Count() ? args->GetExpr(position) : nullptr;
    return arg && arg->Kind() != ExprKindNull ? arg : nullptr;
}

SysFunc* StmtPBasicFunc::UseRoutine(const char* name) {
    SysFunc* routine = SysFunc::Get(name, GetModule());
    if (!routine) ThrowInternal("missing system routine", line, GetModule());
    routine->MarkUsed();
    routines.AddUnique(routine);
    return routine;
}

bool StmtPBasicFunc::IsVariableReference(Expression* arg) const {
    return IsTerm(arg) && static_cast<ExprTerm*>(arg)->TermClass() == TermVarRef &&
           arg->DataType() != DtypeNull;
}

int32_t StmtPBasicFunc::CheckArgument(char kind, Expression* arg, uint32_t number) {
    switch (kind) {
    case 'e': return 0;
    case 'v':
        if (IsVariableReference(arg) ||
            (IsTerm(arg) && static_cast<ExprTerm*>(arg)->TermClass() == TermArrayRef))
            return 0;
        return Error(MsgError, "parameter %u, expected variable reference", number);
    case 'l': {
        auto* term = IsTerm(arg) ? static_cast<ExprTerm*>(arg) : nullptr;
        if (!term || !FindLabelSymbol(term->Text()))
            return Error(MsgError, "parameter %u, reference to undefined label \"%s\"", number,
                         term ? term->Text() : "");
        StmtLabel* label = LabelOf(arg);
        if (!label) return Error(MsgError, "parameter %u, expected label", number);
        // The label is a jump target from here on, so that the flow keeps it.
        label->AddGotoRef(this);
        label->AddToProcedure(false);
        label->MarkJumpTarget();
        return 0;
    }
    case 'i':
    case 'o': {
        auto* item = dynamic_cast<FmtExpr*>(arg);
        if (!item) ThrowInternal("expected FmtExpr", line, GetModule());
        // WAIT and SKIP read input without keeping it: they name no variable.
        if (kind == 'o' || item->Format() == FmtWait || item->Format() == FmtSkip) return 0;
        if (!item->Operand())
            return Error(MsgError, "parameter %u, expected variable reference", number);
        return CheckArgument('v', item->Operand(), number);
    }
    case 'r':
    case 'w': {
        auto* item = dynamic_cast<DataExpr*>(arg);
        if (!item) ThrowInternal("expected DataExpr", line, GetModule());
        if (item->Op() != DataOpData) ThrowInternal("expected DataOpData", line, GetModule());
        return kind == 'r' ? CheckArgument('v', item->Value(), number) : 0;
    }
    case 'R':
    case 'W': {
        auto* item = dynamic_cast<DataExpr*>(arg);
        if (item && item->Op() != DataOpShift)
            ThrowInternal("expected DataOpData", line, GetModule());
        Expression* value = item ? item->Value() : arg;
        return kind == 'R' ? CheckArgument('v', value, number) : 0;
    }
    default: ThrowInternal("unsupported PBasic parameter type", line, GetModule());
    }
}

// One argument: resolved and checked, then tested for its kind. A label is a name of
// the program, not a value, so it is only looked up.
int32_t StmtPBasicFunc::CheckOne(char kind, Expression* arg, uint32_t number) {
    if (!arg) {
        if (kind != 'e') ThrowInternal("missing PBasic expression", line, GetModule());
        return 0;
    }
    if (kind == 'l') return CheckArgument(kind, arg, number);
    arg->SetContext(block, GetProcedure());
    const int32_t found = arg->InferType(1) + arg->Check(0, 1);
    return found ? found : CheckArgument(kind, arg, number);
}

// The arguments of one descriptor character from node on; node and number move past
// them. An X-10 item takes three arguments; the serial parameters run to the null that
// ends them (SERIN: a parity label, a time-out and its label; SEROUT: a pace).
int32_t StmtPBasicFunc::CheckKind(char kind, ExprList*& node, uint32_t& number, bool& ended) {
    int32_t errors = 0;
    switch (kind) {
    case 'X':
        for (int32_t part = 0; part < 3; part++) {
            if (!node) {
                ended = true;
                return errors + Error(MsgError, "expected command, cycle");
            }
            errors += CheckOne('e', node->GetExpression(), ++number);
            node = node->Next();
        }
        return errors;
    case 'A':
    case 'B': {
        std::vector<Expression*> extra;
        for (; node && node->GetExpression() && node->GetExpression()->Kind() != ExprKindNull;
             node = node->Next())
            extra.push_back(node->GetExpression());
        if (node) node = node->Next();
        const char* kinds = kind == 'B'         ? (extra.size() == 1 ? "e" : "")
                            : extra.size() == 1 ? "l"
                            : extra.size() == 2 ? "el"
                            : extra.size() == 3 ? "lel"
                                                : "";
        if (std::strlen(kinds) != extra.size())
            return Error(MsgError, "unexpected extra parameters for PBasic statement");
        for (size_t i = 0; i < extra.size(); i++) errors += CheckOne(kinds[i], extra[i], ++number);
        return errors;
    }
    default:
        errors += CheckOne(kind, node->GetExpression(), ++number);
        node = node->Next();
        return errors;
    }
}

int32_t StmtPBasicFunc::Check() {
    Statement::Check();
    const char* descriptor = DescriptorOf(command);
    if (!descriptor) ThrowInternal("missing PBasic function descriptor", line, GetModule());
    int32_t errors = 0;
    uint32_t number = 0;
    ExprList* node = args;
    const char* d = descriptor;
    bool ended = false;
    for (bool matched = false; *d && !ended;) {
        const bool repeated = d[1] == '+';
        if (!node) {
            if (!(repeated && matched))
                errors += Error(MsgError, "missing parameter %u", number + 1);
            d += repeated ? 2 : 1;
            if (!*d) break;
            if (repeated && matched) continue;
            return errors + Error(MsgError, "missing parameters for PBasic statement");
        }
        errors += CheckKind(*d, node, number, ended);
        if (repeated) {
            matched = true;
            if (!node) d += 2;
        } else {
            d++;
        }
    }
    if (node && !ended)
        errors += Error(MsgError, "unexpected extra parameters for PBasic statement");
    if (!errors) errors += CheckCommand();
    if (const char* routine = RoutineOf(command)) UseRoutine(routine);
    if (command == PbRead || command == PbWrite) {
        if (auto* module = dynamic_cast<ModulePBasic*>(GetModule()))
            if (module->DataVar()) module->DataVar()->MarkUsed();
    }
    return errors;
}

// The index of the first item of SERIN or SEROUT: after the pin, the flow, the baud
// mode, the further parameters and the null that ends them.
int32_t StmtPBasicFunc::SerialItemsStart() const {
    int32_t i = 2;
    while (i < args->Count() && Arg(i)) i++;
    return i + 1;
}

// The command's routines and what its arguments read: a variable only a command reads is
// still laid out, as it is for any other statement.
void StmtPBasicFunc::MarkUsage() {
    routines.MarkUsed();
    if (args) args->MarkUsage(0);
}

void StmtPBasicFunc::Dump(FILE* file, int32_t indent) {
    std::fprintf(file, "%*s%s", indent, "", PBasicTokenName(command));
    if (args) {
        OwnedStr text(args->ToString(StrDupN(""), 0));
        std::fprintf(file, " %s", text.get());
    }
    std::fputc('\n', file);
}

// ---- Code ----

void StmtPBasicFunc::EmitCall(Code* out, const char* name) {
    UseRoutine(name)->EmitRef(out, CALL, 2);
}

void StmtPBasicFunc::EmitPin(CodeGen* gen, Code* out, Expression* pin, bool translate) {
    if (ExprTerm* constant = pin->GetConstValue()) {
        out->EmitOpByte(PSHI_B, (constant->Word() + (translate ? 5 : 0)) & 0xFF);
        return;
    }
    EmitPBasicByte(gen, out, pin);
    if (translate) out->EmitOpByte(SCALL, SC_MAP_PIN);
}

// A Word value on the stack stored into the variable, which keeps the bits it has room for.
void StmtPBasicFunc::EmitStore(CodeGen* gen, Code* out, Expression* target) {
    static_cast<ExprTerm*>(target)->GenerateWriteCode(gen, DtypeUInt, out);
}

// Pauses count in milliseconds, sleeps in seconds; the delay takes 512 ticks a second.
void StmtPBasicFunc::EmitDelay(CodeGen* gen, Code* out, float ticksPerUnit) {
    Arg(0)->GenerateCode(gen, DtypeUInt, out, 0);
    out->EmitByte(CVTF_W);
    out->EmitOpReal(PSHI_D, ticksPerUnit);
    out->EmitByte(MUL_F);
    out->EmitByte(CVTL_F);
    out->EmitOpByte(SCALL, SC_DELAY);
}

// A READ item whose variable holds exactly the item's bytes, starting a byte, takes them
// in place; any other (a Nib or Bit, a byte into a Word) is stored as a value would be.
static bool ReadsInPlace(DataExpr* item, int32_t bytes) {
    auto* term = dynamic_cast<ExprTerm*>(item->Value());
    Variable* variable = term ? term->VariableOf() : nullptr;
    if (!variable || TypeHasAttr(variable->DataType(), AttrSubByte)) return false;
    return DataTypeStorageSize(variable->DataType()) == static_cast<uint32_t>(bytes);
}

// The location is an offset into the module's DATA area: its address in program memory
// is the area's address plus the location, widened to the four bytes GETPROG and PUTPROG
// take and stepped by each item's bytes. A written value goes through the module's stack
// variable, whose address PUTPROG copies from; a read one that cannot be taken in place
// goes through it too and is then stored.
void StmtPBasicFunc::EmitDataTransfer(CodeGen* gen, Code* out, bool write) {
    auto* module = dynamic_cast<ModulePBasic*>(GetModule());
    auto* slot = module ? AsVariable(module->StackVar()) : nullptr;
    if (!module || !module->DataVar() || !slot)
        ThrowInternal("missing PBasic data area", line, GetModule());
    Arg(0)->GenerateCode(gen, DtypeUInt, out, 0);
    module->DataVar()->EmitVmAddressOp(out, PSHI_W, 0, 2);
    out->EmitByte(ADD_W);
    out->EmitByte(CVTD_W);
    const int32_t count = args->Count();
    for (int32_t i = 1; i < count; i++) {
        auto* item = dynamic_cast<DataExpr*>(Arg(i));
        if (!item) ThrowInternal("unexpected expression type", line, GetModule());
        const uint32_t bytes = item->Size() == DtypeUInt ? 2 : 1;
        const bool last = i + 1 == count;
        if (!last) out->EmitByte(DUP_D);
        if (write) {
            item->Value()->GenerateCode(gen, DtypeUInt, out, 0);
            slot->EmitVmStoreElement(gen, DtypeUInt, out, nullptr, 0);
            slot->EmitVmAddressOp(out, PSHI_W, 0, 2);
        } else if (ReadsInPlace(item, bytes)) {
            item->Value()->GenerateCode(gen, DtypeRef, out, 0);
        } else {
            slot->EmitVmAddressOp(out, PSHI_W, 0, 2);
        }
        out->EmitOpWord(PSHI_W, bytes);
        out->EmitByte(write ? PUTPROG : GETPROG);
        if (!write && !ReadsInPlace(item, bytes)) {
            const int32_t type = bytes == 2 ? DtypeUInt : DtypeByte;
            slot->EmitVmLoad(gen, type, out, nullptr, 0);
            EmitStoreAs(gen, out, item->Value(), type);
        }
        if (!last)
            for (uint32_t b = 0; b < bytes; b++) out->EmitByte(INC_D);
    }
}

void StmtPBasicFunc::GenerateCode(CodeGen* gen, Code* out) {
    if (!gen || !out) return;
    Statement::GenerateCode(gen, out);
    if (out->IsC()) {
        GenerateC(gen, out);
        MarkCodeEnd(out);
        return;
    }
    if (PBasicWritesNoCode(command)) {
        MarkCodeEnd(out);
        return;
    }
    switch (command) {
    case PbHigh:
    case PbLow:
        EmitPBasicByte(gen, out, Arg(0));
        out->EmitOpByte(SCALL, command == PbHigh ? SC_PIN_HIGH : SC_PIN_LOW);
        break;
    case PbInput:
        EmitPin(gen, out, Arg(0), true);
        out->EmitOpByte(PSHI_B, 2);
        out->EmitByte(PUTPIN);
        break;
    case PbOutput:
    case PbReverse:
    case PbToggle:
        EmitPBasicByte(gen, out, Arg(0));
        EmitCall(out, RoutineOf(command));
        break;
    case PbPause: EmitDelay(gen, out, 0.512f); break;
    case PbSleep: EmitDelay(gen, out, 512.0f); break;
    case PbNap:
        out->EmitOpByte(PSHI_B, 1);
        EmitPBasicByte(gen, out, Arg(0));
        out->EmitOpByte(PSHI_B, 7);
        out->EmitByte(AND_B);
        out->EmitByte(SHL_B);
        out->EmitByte(CVTF_B);
        out->EmitOpReal(PSHI_D, NapTicks);
        out->EmitByte(MUL_F);
        out->EmitByte(CVTL_F);
        out->EmitOpByte(SCALL, SC_DELAY);
        break;
    case PbEndWord:
    case PbStop: EmitEnd(gen, out); break;
    case PbPulsIn:
    case PbRcTime: EmitPulseIn(gen, out); break;
    case PbShiftOut: EmitShiftOut(gen, out); break;
    case PbShiftIn: EmitShiftIn(gen, out); break;
    case PbXout: EmitXout(gen, out); break;
    case PbButton: EmitButton(gen, out); break;
    case PbSerOut: EmitSerOut(gen, out); break;
    case PbDtmfOut: EmitDtmf(gen, out); break;
    case PbPulsOut:
        EmitPBasicByte(gen, out, Arg(0));
        Arg(1)->GenerateCode(gen, DtypeUInt, out, 0);
        out->EmitByte(CVTF_W);
        out->EmitOpReal(PSHI_D, 0.000002);
        out->EmitByte(MUL_F);
        EmitCall(out, "$PBPulseOut");
        break;
    case PbPwm:
        for (int32_t i = 0; i < 3; i++) EmitPBasicByte(gen, out, Arg(i));
        EmitCall(out, "$PBPWM");
        break;
    case PbCount:
        out->EmitOpWord(PSHI_W, 0);
        EmitPBasicByte(gen, out, Arg(0));
        Arg(1)->GenerateCode(gen, DtypeUInt, out, 0);
        EmitCall(out, "$PBCount");
        EmitStore(gen, out, Arg(2));
        break;
    case PbFreqOut:
        EmitPin(gen, out, Arg(0), true);
        Arg(2)->GenerateCode(gen, DtypeUInt, out, 0);
        if (Arg(3))
            Arg(3)->GenerateCode(gen, DtypeUInt, out, 0);
        else
            out->EmitByte(DUP_W);
        Arg(1)->GenerateCode(gen, DtypeUInt, out, 0);
        out->EmitOpByte(SCALL, SC_FREQOUT);
        break;
    case PbRandom: EmitRandom(gen, out); break;
    case PbRead:
    case PbWrite: EmitDataTransfer(gen, out, command == PbWrite); break;
    case PbLookUp: EmitLookUp(gen, out); break;
    case PbLookDown: EmitLookDown(gen, out); break;
    default: ThrowInternal("missing PBasic code generation", line, GetModule());
    }
    MarkCodeEnd(out);
}

// ---- LOOKUP and LOOKDOWN ----

uint32_t EmitForwardBranch(Code* out, uint8_t opcode) {
    const uint32_t at = out->Size();
    out->EmitOpWord(opcode, 0);
    return at;
}

void PlaceForwardBranch(Code* out, uint32_t at) { out->PutWord(at + 1, out->Size() - (at + 3)); }

void EmitBackwardBranch(Code* out, uint8_t opcode, uint32_t target) {
    out->EmitOpWord(opcode, target - (out->Size() + 3));
}

void EmitStackAccess(Code* out, int32_t offset, uint8_t opcode) {
    out->EmitOpWord(PSHS_A, static_cast<uint16_t>(offset));
    out->EmitByte(opcode);
}

std::vector<Expression*> PBasicValueEntries(ExprList* list,
                                            std::vector<std::unique_ptr<Expression>>& made,
                                            Block* block) {
    std::vector<Expression*> entries;
    for (ExprList* node = list; node; node = node->Next()) {
        Expression* value = node->GetExpression();
        if (!value) continue;
        ExprTerm* constant = value->DataType() == DtypeStr ? value->GetConstValue() : nullptr;
        if (!constant || !constant->Text()) {
            entries.push_back(value);
            continue;
        }
        for (int32_t i = 0; i < constant->TextLength(); i++) {
            made.emplace_back(
                ExprTerm::NewUnsignedInteger(block, static_cast<uint8_t>(constant->Text()[i])));
            entries.push_back(made.back().get());
        }
    }
    return entries;
}

namespace {

uint8_t ComparisonOpcode(int32_t token) {
    switch (token) {
    case PbEq: return CMPEQ_W;
    case PbNe: return CMPNE_W;
    case PbGe: return CMPGE_W;
    case PbLe: return CMPLE_W;
    case PbLt: return CMPLT_W;
    case PbGt: return CMPGT_W;
    default: ThrowInternal("unsupported comparison operator");
    }
}

}  // namespace

// The entry the index selects is stored; an index past the list leaves the variable as
// it was. The entries are tested one after the other.
void StmtPBasicFunc::EmitLookUp(CodeGen* gen, Code* out) {
    std::vector<std::unique_ptr<Expression>> made;
    const std::vector<Expression*> values = PBasicValueEntries(args->GetRest(1), made, block);
    EmitPBasicByte(gen, out, Arg(0));
    out->EmitByte(CVTW_B);
    std::vector<uint32_t> toStore;
    for (size_t i = 0; i < values.size(); i++) {
        out->EmitByte(DUP_W);
        out->EmitOpWord(PSHI_W, static_cast<uint32_t>(i));
        out->EmitByte(CMPEQ_W);
        const uint32_t next = EmitForwardBranch(out, BRA_F);
        out->EmitByte(DROP_W);
        values[i]->GenerateCode(gen, DtypeUInt, out, 0);
        toStore.push_back(EmitForwardBranch(out, BRA));
        PlaceForwardBranch(out, next);
    }
    out->EmitByte(DROP_W);
    const uint32_t toEnd = EmitForwardBranch(out, BRA);
    for (uint32_t at : toStore) PlaceForwardBranch(out, at);
    EmitStore(gen, out, Arg(1));
    PlaceForwardBranch(out, toEnd);
}

// The index of the first entry that compares true with the target is stored; without
// one the variable is left as it was.
void StmtPBasicFunc::EmitLookDown(CodeGen* gen, Code* out) {
    std::vector<std::unique_ptr<Expression>> made;
    const std::vector<Expression*> values = PBasicValueEntries(args->GetRest(1), made, block);
    const uint8_t compare = ComparisonOpcode(comparison);
    Arg(0)->GenerateCode(gen, DtypeUInt, out, 0);
    std::vector<uint32_t> toStore;
    for (size_t i = 0; i < values.size(); i++) {
        out->EmitByte(DUP_W);
        values[i]->GenerateCode(gen, DtypeUInt, out, 0);
        out->EmitByte(compare);
        const uint32_t next = EmitForwardBranch(out, BRA_F);
        out->EmitOpWord(PSHI_W, static_cast<uint32_t>(i));
        toStore.push_back(EmitForwardBranch(out, BRA));
        PlaceForwardBranch(out, next);
    }
    const uint32_t toEnd = EmitForwardBranch(out, BRA);
    for (uint32_t at : toStore) PlaceForwardBranch(out, at);
    EmitStore(gen, out, Arg(1));
    PlaceForwardBranch(out, toEnd);
    out->EmitByte(DROP_W);
}
