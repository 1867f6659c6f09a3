// C text of PBasic programs for native devices: the operators of words, the formatted
// output items, GOSUB and RETURN, and the commands. Pins, delays and the DATA area go
// through the runtime; a command whose runtime routine is missing fails at the link.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/core/code.h"
#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/front/pbasic.h"
#include "compiler/front/pbasicmodel.h"
#include "compiler/model/variable.h"
#include "compiler/routines/label.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/device.h"
#include "compiler/target/processor.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/ctext.h"
#include "compiler/tree/exprlist.h"

namespace {

// The stamp's pin n on a native chip, as a pin code (128 + 8 * port + bit): pins 0 to 5
// are PD2 to PD7, 6 to 11 PB0 to PB5 and 12 to 15 PC0 to PC3, which leaves the serial
// port's PD0 and PD1 to the console.
constexpr const char* PinCodeFormat =
    "((uint8_t)((%s) < 6 ? 154 + (%s) : (%s) < 12 ? 130 + (%s) : 132 + ((%s) & 15)))";

uint32_t PinCode(uint32_t pin) {
    pin &= 15;
    return pin < 6 ? 154 + pin : pin < 12 ? 130 + pin : 132 + pin;
}

// The C text an expression writes for a type; enclosed where its own operators need it
// when the caller puts it beside an operator.
std::string CText(CodeGen* gen, Expression* value, int32_t type, bool enclosed = false) {
    Code text(CodeTypeC);
    if (enclosed)
        GenerateCEnclosed(gen, value, type, &text);
    else
        value->GenerateCode(gen, type, &text, 0);
    return std::string(text.Terminate(0));
}

bool IsSignedFormat(int32_t format) {
    return format == FmtSDec || format == FmtSHex || format == FmtISHex || format == FmtSBin ||
           format == FmtISBin;
}

uint32_t RadixOf(int32_t format) {
    switch (format) {
    case FmtHex:
    case FmtSHex:
    case FmtIHex:
    case FmtISHex: return 16;
    case FmtBin:
    case FmtSBin:
    case FmtIBin:
    case FmtISBin: return 2;
    default: return 10;
    }
}

char PrefixOf(int32_t format) {
    switch (format) {
    case FmtIHex:
    case FmtISHex: return '$';
    case FmtIBin:
    case FmtISBin: return '%';
    default: return 0;
    }
}

// The nesting of operators whose C text needs names of its own.
uint32_t nesting = 0;

}  // namespace

// ---- Operators of words ----

void ExprPBasicOp::GenerateC(CodeGen* gen, Code* code) {
    if (!first || (!IsFunctionToken() && !second))
        ThrowInternal("missing operand", line, GetModule());
    const uint32_t n = nesting++;
    const std::string a = "(uint16_t)(" + CText(gen, first, DtypeUInt) + ")";
    const std::string b = second ? "(uint16_t)(" + CText(gen, second, DtypeUInt) + ")" : "";
    nesting--;
    const char* at = a.c_str();
    const char* bt = b.c_str();
    switch (token) {
    case PbStarStar: code->Printf("((uint16_t)(((uint32_t)%s * %s) >> 16))", at, bt); return;
    case PbStarSlash: code->Printf("((uint16_t)(((uint32_t)%s * %s) >> 8))", at, bt); return;
    case PbShl:
    case PbShr:
        code->Printf("((uint8_t)%s >= 16 ? (uint16_t)0 : (uint16_t)(%s %s (uint8_t)%s))", bt, at,
                     token == PbShl ? "<<" : ">>", bt);
        return;
    case PbMax: code->Printf("(%s < %s ? %s : %s)", at, bt, at, bt); return;
    case PbMin: code->Printf("(%s > %s ? %s : %s)", at, bt, at, bt); return;
    case PbAbs: code->Printf("(%s & 0x8000 ? (uint16_t)-%s : %s)", at, at, at); return;
    case PbDcd: code->Printf("((uint16_t)1 << (%s & 15))", at); return;
    case PbSqr: code->Printf("((uint16_t)vdfsqrt((float)%s))", at); return;
    case PbSin:
    case PbCos:
        code->Printf("((uint16_t)(int16_t)lroundf(%s((float)(%s & 0xFF) * %.9ef) * 127.0f))",
                     token == PbSin ? "sinf" : "cosf", at, 6.283185307179586 / 256.0);
        return;
    case PbDig:
        code->Printf(
            "({ uint16_t v%u_ = %s; uint8_t c%u_ = (uint8_t)%s; c%u_ >= 5 ? 0 : "
            "({ while (c%u_--) v%u_ /= 10; (uint16_t)(v%u_ %% 10); }); })",
            n, at, n, bt, n, n, n, n);
        return;
    case PbRev:
        code->Printf(
            "({ uint16_t v%u_ = %s, r%u_ = 0; uint8_t c%u_ = (uint8_t)%s; "
            "for (; c%u_; c%u_--, v%u_ >>= 1) r%u_ = (uint16_t)((r%u_ << 1) | (v%u_ & 1)); "
            "r%u_; })",
            n, at, n, n, bt, n, n, n, n, n, n, n);
        return;
    case PbNcd:
        code->Printf(
            "({ uint16_t v%u_ = %s; uint16_t c%u_ = 0; for (; v%u_; v%u_ >>= 1) c%u_++; "
            "c%u_; })",
            n, at, n, n, n, n, n);
        return;
    default: ThrowInternal("unexpected PBasic operator", line, GetModule());
    }
}

// ---- Output items ----

bool FmtExpr::GenerateOutputCode(CodeGen* gen, Code* code, uint32_t) {
    if (!code->IsC()) return false;
    WriteC(gen, code, "vdSendByte(%s);\n");
    return true;
}

// The item's characters, each written through the sink: a C statement format whose %s
// is the character.
void FmtExpr::WriteC(CodeGen* gen, Code* code, const char* sink) {
    if (!operand) return;
    auto send = [&](const std::string& character) { code->Printf(sink, character.c_str()); };
    auto sendText = [&](const char* text, int32_t length) {
        for (int32_t i = 0; i < length; i++) send(std::to_string(static_cast<uint8_t>(text[i])));
    };
    switch (format) {
    case FmtStr: {
        Variable* variable = static_cast<ExprTerm*>(operand)->VariableOf();
        if (!variable) ThrowInternal("expected variable", line, GetModule());
        Code address(CodeTypeC);
        variable->Emit(gen, &address, true);
        const std::string count =
            second ? CText(gen, second, DtypeUInt) : std::to_string(variable->ElementCount());
        code->Printf("{ const uint8_t *p_ = (const uint8_t *)%s; uint16_t i_;\n",
                     address.Terminate(0));
        code->Printf("for (i_ = 0; i_ < (uint16_t)(%s); i_++) {\n", count.c_str());
        if (!second) code->Append("if (!p_[i_]) break;\n");
        send("p_[i_]");
        code->Append("} }\n");
        return;
    }
    case FmtRep:
        code->Printf("{ uint8_t c_ = (uint8_t)(%s), n_ = (uint8_t)(%s);\n",
                     CText(gen, operand, DtypeUInt).c_str(),
                     second ? CText(gen, second, DtypeUInt).c_str() : "1");
        code->Append("while (n_--) ");
        send("c_");
        code->Append("}\n");
        return;
    case FmtQuery: {
        auto* inner = dynamic_cast<FmtExpr*>(operand);
        const std::string label = QueryLabel();
        sendText(label.c_str(), static_cast<int32_t>(label.size()));
        if (inner)
            inner->WriteC(gen, code, sink);
        else
            send("(uint8_t)(" + CText(gen, operand, DtypeUInt) + ")");
        send("13");
        return;
    }
    default: break;
    }
    if (format >= FmtDec && format <= FmtISBin) {
        WriteNumberC(code, sink, CText(gen, operand, DtypeUInt));
        return;
    }
    ExprTerm* constant = operand->DataType() == DtypeStr ? operand->GetConstValue() : nullptr;
    if (constant && constant->Text()) {
        sendText(constant->Text(), constant->TextLength());
        return;
    }
    send("(uint8_t)(" + CText(gen, operand, DtypeUInt) + ")");
}

// A number's digits, from the lowest, as many as the digit count says or up to the last
// one that is not 0; a signed number's minus sign leads, then the prefix.
void FmtExpr::WriteNumberC(Code* code, const char* sink, const std::string& value) {
    auto send = [&](const char* character) { code->Printf(sink, character); };
    code->Printf("{ uint16_t v_ = (uint16_t)(%s); char t_[16]; uint8_t n_ = 0;\n", value.c_str());
    if (IsSignedFormat(format)) {
        code->Append("if (v_ & 0x8000) { v_ = (uint16_t)-v_; ");
        send("'-'");
        code->Append("}\n");
    }
    if (char prefix = PrefixOf(format)) {
        char character[8];
        std::snprintf(character, sizeof character, "'%c'", prefix);
        send(character);
    }
    const uint32_t radix = RadixOf(format);
    code->Printf(
        "do { uint8_t d_ = (uint8_t)(v_ %% %u); t_[n_++] = (char)(d_ < 10 ? '0' + d_ : "
        "'A' - 10 + d_); v_ /= %u; } while (",
        radix, radix);
    if (digits)
        code->Printf("n_ < %u", digits > 16 ? 16u : static_cast<uint32_t>(digits));
    else
        code->Append("v_");
    code->Append(");\nwhile (n_) ");
    send("t_[--n_]");
    code->Append("}\n");
}

// ---- GOSUB and RETURN ----

// GOSUB keeps the address of the place after it on the module's return stack.
void StmtGosub::GenerateCode(CodeGen* gen, Code* out) {
    if (!out || !out->IsC()) {
        StmtGoto::GenerateCode(gen, out);
        return;
    }
    auto* module = dynamic_cast<ModulePBasic*>(GetModule());
    if (!module) ThrowInternal("missing PBasic module", line, GetModule());
    const auto depth = static_cast<uint32_t>(Depth());
    const uint32_t number = module->WriteReturnPush(gen, out, depth, line);
    StmtGoto::GenerateCode(gen, out);
    out->Printf("vd_return%u: ;\n", number);
}

StmtOnGosub::StmtOnGosub(Block* block, Expression* index, ExprList* destinations)
    : StmtBranch(block, true, index, destinations) {}

// C: the place after the statement is pushed before the branch, and dropped again when
// the index selects no destination.
void StmtOnGosub::GenerateCode(CodeGen* gen, Code* out) {
    auto* module = dynamic_cast<ModulePBasic*>(GetModule());
    if (!out || !out->IsC() || !module) return StmtBranch::GenerateCode(gen, out);
    const auto depth = static_cast<uint32_t>(Depth());
    const uint32_t number = module->WriteReturnPush(gen, out, depth, line);
    StmtBranch::GenerateCode(gen, out);
    gen->EmitIndent(depth, out);
    module->WriteReturnDrop(gen, out, line);
    out->Printf("vd_return%u: ;\n", number);
}

void StmtReturn::GenerateC(CodeGen* gen, Code* out) {
    auto* module = dynamic_cast<ModulePBasic*>(GetModule());
    if (!module) ThrowInternal("missing PBasic module", line, GetModule());
    gen->EmitIndent(static_cast<uint32_t>(Depth()), out);
    out->Append("goto *(void *)");
    module->WriteReturnSlot(gen, out, false, line);
    out->Append(";\n");
}

// ---- Commands ----

void StmtPBasicFunc::EmitPinC(CodeGen* gen, Code* out, Expression* pin) {
    if (ExprTerm* constant = pin->GetConstValue()) {
        out->Printf("%u", PinCode(constant->Word()));
        return;
    }
    const std::string text = "(uint8_t)(" + CText(gen, pin, DtypeUInt) + ")";
    const char* t = text.c_str();
    out->Printf(PinCodeFormat, t, t, t, t, t);
}

// A value given as C text stored into the variable that an argument names.
void StmtPBasicFunc::StoreC(CodeGen* gen, Code* out, Expression* target, const std::string& value) {
    ExprCText stored(block, value);
    gen->EmitIndent(static_cast<uint32_t>(Depth()), out);
    static_cast<ExprTerm*>(target)->AssignCode(gen, out, &stored);
    out->Append("\n");
}

void StmtPBasicFunc::LineC(CodeGen* gen, Code* out, const std::string& text) {
    gen->EmitIndent(static_cast<uint32_t>(Depth()), out);
    out->Printf("%s\n", text.c_str());
}

std::string StmtPBasicFunc::PinText(CodeGen* gen, Expression* pin) {
    Code text(CodeTypeC);
    EmitPinC(gen, &text, pin);
    return std::string(text.Terminate(0));
}

std::string StmtPBasicFunc::WordText(CodeGen* gen, int32_t position) {
    return "(uint16_t)(" + CText(gen, Arg(position), DtypeUInt) + ")";
}

// The items of a serial output or of the console, through the sink.
void StmtPBasicFunc::SendItemsC(CodeGen* gen, Code* out, int32_t from, const char* sink) {
    Code items(CodeTypeC);
    for (int32_t i = from; i < args->Count(); i++) {
        auto* item = dynamic_cast<FmtExpr*>(Arg(i));
        if (!item) ThrowInternal("expected FmtExpr", line, GetModule());
        item->WriteC(gen, &items, sink);
    }
    items.CopyReindented(static_cast<uint32_t>(Depth()), out, true);
}

void StmtPBasicFunc::EmitLookupC(CodeGen* gen, Code* out) {
    std::vector<std::unique_ptr<Expression>> made;
    const std::vector<Expression*> values = PBasicValueEntries(args->GetRest(1), made, block);
    LineC(gen, out, "switch ((uint8_t)(" + CText(gen, Arg(0), DtypeUInt) + ")) {");
    for (size_t i = 0; i < values.size(); i++) {
        LineC(gen, out, "case " + std::to_string(i) + ":");
        StoreC(gen, out, Arg(1), "(uint16_t)(" + CText(gen, values[i], DtypeUInt) + ")");
        LineC(gen, out, "break;");
    }
    LineC(gen, out, "}");
}

void StmtPBasicFunc::EmitLookdownC(CodeGen* gen, Code* out) {
    static const char* const comparisons[] = {"==", "!=", ">=", "<=", "<", ">"};
    if (comparison < PbEq || comparison > PbGt) ThrowInternal("unsupported comparison operator");
    const char* compare = comparisons[comparison - PbEq];
    std::vector<std::unique_ptr<Expression>> made;
    const std::vector<Expression*> values = PBasicValueEntries(args->GetRest(1), made, block);
    const std::string target = WordText(gen, 0);
    for (size_t i = 0; i < values.size(); i++) {
        LineC(gen, out,
              std::string(i ? "else if (" : "if (") + target + " " + compare + " (uint16_t)(" +
                  CText(gen, values[i], DtypeUInt) + "))");
        StoreC(gen, out, Arg(1), std::to_string(i));
    }
}

// READ and WRITE: the location is an offset into the module's DATA area in program
// memory, stepped by each item's bytes.
void StmtPBasicFunc::EmitDataTransferC(CodeGen* gen, Code* out, bool write) {
    auto* module = dynamic_cast<ModulePBasic*>(GetModule());
    if (!module || !module->DataVar()) ThrowInternal("missing PBasic data area", line, GetModule());
    Code area(CodeTypeC);
    module->DataVar()->Emit(gen, &area, true);
    std::string at = "VD_PROG_MEM(" + std::string(area.Terminate(0)) + ") + " + WordText(gen, 0);
    for (int32_t i = 1; i < args->Count(); i++) {
        auto* item = dynamic_cast<DataExpr*>(Arg(i));
        if (!item) ThrowInternal("unexpected expression type", line, GetModule());
        const bool word = item->Size() == DtypeUInt;
        const char* size = word ? "Word" : "Byte";
        if (write)
            LineC(gen, out,
                  std::string("vdProgMemWrite") + size + "(" + at + ", (" +
                      (word ? "uint16_t" : "uint8_t") + ")(" +
                      CText(gen, item->Value(), DtypeUInt) + "));");
        else
            StoreC(gen, out, item->Value(), std::string("vdProgMemRead") + size + "(" + at + ")");
        at += word ? " + 2" : " + 1";
    }
    // Flash writes need the runtime's writer linked in, at its place in the boot section.
    if (write && gen->currentProcedure) gen->currentProcedure->AddLinkSyms("pmWrite");
}

// BUTTON: as the VM code does it (pbasiccmd.cpp), with the workspace counting down.
void StmtPBasicFunc::EmitButtonC(CodeGen* gen, Code* out) {
    const std::string workspace = CText(gen, Arg(4), DtypeByte);
    const std::string pressed = "vdGetPin(" + PinText(gen, Arg(0)) + ") == (uint8_t)(" +
                                CText(gen, Arg(1), DtypeUInt, true) + " & 1)";
    LineC(gen, out, "{ uint8_t a_ = 0;");
    LineC(gen, out, "if (" + pressed + ") {");
    LineC(gen, out, "if (" + workspace + " == 0) {");
    StoreC(gen, out, Arg(4), CText(gen, Arg(2), DtypeByte));
    LineC(gen, out, "a_ = 1;");
    LineC(gen, out, "} else if (" + workspace + " != 255) {");
    StoreC(gen, out, Arg(4), "(uint8_t)(" + workspace + " - 1)");
    LineC(gen, out, "if (" + workspace + " == 0) {");
    StoreC(gen, out, Arg(4), CText(gen, Arg(3), DtypeByte));
    LineC(gen, out, "a_ = 1; } }");
    LineC(gen, out, "} else {");
    StoreC(gen, out, Arg(4), "0");
    LineC(gen, out, "}");
    LineC(gen, out, "if (a_ == (uint8_t)(" + CText(gen, Arg(5), DtypeUInt, true) + " & 1))");
    gen->EmitIndent(static_cast<uint32_t>(Depth()), out);
    out->Append("goto ");
    LabelOf(Arg(6))->GetLabel()->EmitCName(gen, out, 0);
    out->Append(";\n");
    LineC(gen, out, "}");
}

// The runtime's units in one of the stamp's: pulses count in 2 microseconds, 8 cycles a
// unit (16 on devices that divide their tick by 16); times of COUNT in milliseconds, in
// the processor's count units.
std::string StmtPBasicFunc::StampUnitsPerPulse(bool milliseconds) {
    Compiler* compiler = GetCompiler();
    Device* device = compiler ? compiler->GetDevice() : nullptr;
    const double clock = device && device->clockFrequency ? device->clockFrequency : 16000000.0;
    const double perUnit =
        milliseconds
            ? 0.001 * (device && device->processor
                           ? double(device->processor->CyclesToUnits(static_cast<uint32_t>(clock)))
                           : clock)
            : 0.000002 * clock / (device && device->tickDiv16 ? 16.0 : 8.0);
    char text[32];
    std::snprintf(text, sizeof text, "%luUL", static_cast<unsigned long>(perUnit + 0.5));
    return text;
}

// A routine of the runtime that the command calls, with its arguments as bytes and words.
void StmtPBasicFunc::CallC(CodeGen* gen, Code* out, const char* routine,
                           const std::vector<std::string>& arguments) {
    std::string text = std::string(routine) + "(";
    for (size_t i = 0; i < arguments.size(); i++) text += (i ? ", " : "") + arguments[i];
    LineC(gen, out, text + ");");
}

void StmtPBasicFunc::GenerateC(CodeGen* gen, Code* out) {
    if (PBasicWritesNoCode(command)) return;
    switch (command) {
    case PbHigh:
    case PbLow:
    case PbToggle:
    case PbInput: {
        const char* mode = command == PbHigh     ? "1"
                           : command == PbLow    ? "0"
                           : command == PbToggle ? "4"
                                                 : "2";
        CallC(gen, out, "vdPutPin", {PinText(gen, Arg(0)), mode});
        return;
    }
    case PbOutput:
    case PbReverse:
        CallC(gen, out, command == PbOutput ? "vdPinOutput" : "vdPinReverse",
              {PinText(gen, Arg(0))});
        return;
    case PbPause: CallC(gen, out, "vdDelayLoop2", {WordText(gen, 0)}); return;
    case PbNap:
        CallC(gen, out, "vdDelayLoop2",
              {"(uint16_t)(18U << (" + CText(gen, Arg(0), DtypeUInt, true) + " & 7))"});
        return;
    case PbSleep:
        LineC(gen, out,
              "{ uint16_t s_ = " + WordText(gen, 0) + "; while (s_--) vdDelayLoop2(1000); }");
        return;
    case PbEndWord:
    case PbStop: LineC(gen, out, "vdHalt();"); return;
    case PbPulsOut: {
        // The pulse inverts the pin for the width, counted in 2 microseconds.
        const std::string pin = PinText(gen, Arg(0));
        CallC(
            gen, out, "vdPulseOut",
            {pin, "(uint8_t)!vdGetPin(" + pin + ")",
             "(uint16_t)((uint32_t)" + WordText(gen, 1) + " * " + StampUnitsPerPulse(false) + ")"});
        return;
    }
    case PbPulsIn:
    case PbRcTime:
        StoreC(gen, out, Arg(2),
               "(uint16_t)((uint32_t)" +
                   std::string(command == PbPulsIn ? "vdPulseIn(" : "vdRCTime(") +
                   PinText(gen, Arg(0)) + ", (uint8_t)(" + CText(gen, Arg(1), DtypeUInt) + ")) / " +
                   StampUnitsPerPulse(false) + ")");
        return;
    case PbFreqOut:
        CallC(gen, out, "vdFreqOut",
              {PinText(gen, Arg(0)), WordText(gen, 2), Arg(3) ? WordText(gen, 3) : WordText(gen, 2),
               WordText(gen, 1)});
        return;
    case PbCount:
        // The time, in milliseconds, in the runtime's count units.
        StoreC(gen, out, Arg(2),
               "(uint16_t)vdCountTrans(" + PinText(gen, Arg(0)) + ", (uint32_t)" +
                   WordText(gen, 1) + " * " + StampUnitsPerPulse(true) + ")");
        return;
    case PbShiftOut:
    case PbShiftIn: EmitShiftC(gen, out); return;
    case PbDtmfOut: {
        // Each tone for its time on and then off, in milliseconds (200 and 50 by default).
        const std::string on = Arg(1) ? WordText(gen, 1) : "200";
        const std::string off = Arg(2) ? WordText(gen, 2) : "50";
        for (int32_t i = 3; i < args->Count(); i++)
            CallC(gen, out, "vdDtmfOut",
                  {PinText(gen, Arg(0)), on, off, "(uint8_t)" + WordText(gen, i)});
        return;
    }
    case PbXout:
        // Each command of house code, key code and cycles (2 by default).
        for (int32_t i = 2; i + 3 <= args->Count(); i += 3)
            CallC(gen, out, "vdX10Out",
                  {PinText(gen, Arg(0)), PinText(gen, Arg(1)), "(uint8_t)" + WordText(gen, i),
                   "(uint8_t)" + WordText(gen, i + 1),
                   Arg(i + 2) ? "(uint8_t)" + WordText(gen, i + 2) : "2"});
        return;
    case PbPwm:
        // The duty out of 255 for the cycles, each a millisecond.
        CallC(
            gen, out, "vdPwmOut",
            {PinText(gen, Arg(0)), "(uint8_t)" + WordText(gen, 1), "(uint8_t)" + WordText(gen, 2)});
        return;
    case PbRandom:
        // The variable seeds the generator, as on the VM, and takes its next value.
        LineC(gen, out, "vdSeedPRNG = (int32_t)" + CText(gen, Arg(0), DtypeULong, true) + ";");
        StoreC(gen, out, Arg(0), "(uint16_t)(vdRnd() * 65535.0f)");
        return;
    case PbRead:
    case PbWrite: EmitDataTransferC(gen, out, command == PbWrite); return;
    case PbLookUp: EmitLookupC(gen, out); return;
    case PbLookDown: EmitLookdownC(gen, out); return;
    case PbButton: EmitButtonC(gen, out); return;
    case PbSerOut: {
        ExprTerm* pin = Arg(0)->GetConstValue();
        if (pin && pin->Word() == PBasicConsolePin) {
            SendItemsC(gen, out, SerialItemsStart(), "vdSendByte(%s);\n");
            return;
        }
        const std::string sink = "vdSerOut(%s, " + PinText(gen, Arg(0)) + ", " +
                                 "(uint16_t)(1000000UL / ((" + WordText(gen, 2) +
                                 " & 0x1FFF) + 20)));\n";
        SendItemsC(gen, out, SerialItemsStart(), sink.c_str());
        return;
    }
    default: ThrowInternal("missing PBasic code generation", line, GetModule());
    }
}

// SHIFTOUT and SHIFTIN through the runtime's shifts of up to 16 bits in PBasic's modes
// (SHIFTOUT: LSBFIRST 0, MSBFIRST 1; SHIFTIN: MSBPRE 0, LSBPRE 1, MSBPOST 2, LSBPOST 3).
void StmtPBasicFunc::EmitShiftC(CodeGen* gen, Code* out) {
    const std::string data = PinText(gen, Arg(0));
    const std::string clock = PinText(gen, Arg(1));
    const std::string mode = "(uint8_t)(" + CText(gen, Arg(2), DtypeUInt) + ")";
    for (int32_t i = 3; i < args->Count(); i++) {
        auto* item = dynamic_cast<DataExpr*>(Arg(i));
        Expression* value = item && item->Op() == DataOpShift ? item->Value() : Arg(i);
        const std::string bits = item && item->Op() == DataOpShift && item->Count()
                                     ? "(uint8_t)(" + CText(gen, item->Count(), DtypeUInt) + ")"
                                     : "8";
        if (command == PbShiftOut)
            CallC(gen, out, "vdShiftOutMode",
                  {data, clock, mode, bits, "(uint16_t)(" + CText(gen, value, DtypeUInt) + ")"});
        else
            StoreC(gen, out, value,
                   "vdShiftInMode(" + data + ", " + clock + ", " + mode + ", " + bits + ")");
    }
}
