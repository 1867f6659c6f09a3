// C text of the system variable symbols: the runtime's names of the values, bit fields
// written through vdSetBits, RTC values through their access functions, port registers
// of an indexed pin, and the null argument.
#include <cstring>

#include "common/util/strings.h"
#include "compiler/core/code.h"
#include "compiler/core/compiler.h"
#include "compiler/routines/builtinvar.h"
#include "compiler/routines/isr.h"
#include "compiler/target/codegen.h"
#include "compiler/target/device.h"
#include "compiler/tree/ctext.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"

namespace {

// Row values that get C text of their own. BuiltInConst::EmitCValue handles the two from 50000 up,
// EmitSelectorText the small ones; the latter writes other values as the argument of a vdSysData
// call.
enum Selector : int32_t {
    SelRamSize = 3,
    SelBootVersion = 4,
    SelHeapFreeList = 5,
    SelHeapEnd = 6,
    SelCodeSize = 50000,
    SelRamUsed = 50002,
};

// "Byte", "Word" or "Dword": the access functions of a value of the type; null for
// types outside Boolean to UnsignedLong.
const char* AccessWidth(int32_t type) {
    // Signed and unsigned types of one size share a name, since only the width matters. Callers
    // have to deal with the null.
    switch (type) {
    case DtypeBool:
    case DtypeByte: return "Byte";
    case DtypeInt:
    case DtypeUInt: return "Word";
    case DtypeLong:
    case DtypeULong: return "Dword";
    default: return nullptr;
    }
}

// A null currentProcedure makes the cast yield null, so code outside a procedure counts as no
// interrupt.
bool InInterruptRoutine(const CodeGen* gen) {
    return dynamic_cast<const ISR*>(gen->currentProcedure) != nullptr;
}

Device* DeviceOf(const Symbol* symbol) {
    Compiler* compiler = symbol->GetCompiler();
    return compiler ? compiler->GetDevice() : nullptr;
}

}  // namespace

void BuiltInConst::EmitCValue(Code* out) const {
    const char* type = DataTypeCName(dataType);
    Compiler* compiler = GetCompiler();
    // Rows other than the two selectors end in the EEPROM text. RamUsed is an end address less the
    // start of RAM: with an end of 1280 and a start of 256 the C program gets 1024. Without a
    // compiler the bare end address is written.
    if (row->value == SelCodeSize)
        out->Printf("(%s)vdEndCode()", type);
    else if (row->value == SelRamUsed && compiler)
        out->Printf("((%s)vdEndRAM() - %u)", type, compiler->RamStart());
    else if (row->value == SelRamUsed)
        out->Printf("(%s)vdEndRAM()", type);
    else
        out->Printf("(%s)vdEndEEPROM()", type);
}

// ---- Variables of the runtime ----

void BuiltInVar::EmitCName(CodeGen*, Code* out, uint32_t) {
    if (!out) return;
    // A timer row has no fixed name: the processor writes the text from the low four bits of
    // extra, so 0x13 passes 3. Without a processor nothing is written.
    if (row->flags & BuiltInTimer) {
        Device* device = DeviceOf(this);
        if (device && device->processor)
            device->processor->EmitTimerBusyFlag(out, uint32_t(row->extra) & 15);
        return;
    }
    // cExpression may hold two parts split by '&'. This takes the first, so "REG&BIT" gives "REG";
    // EmitMaskText and RtcMember take the second. Without '&' the length -1 stands for the whole
    // text.
    const char* text = row->cExpression ? row->cExpression : "";
    const char* amp = std::strchr(text, '&');
    OwnedStr name(StrDupN(text, amp ? static_cast<int>(amp - text) : -1));
    out->Append(name.get());
}

// Points into the row's own text, so the caller must not free it.
const char* BuiltInVar::RtcMember() const {
    const char* amp = row->cExpression ? std::strchr(row->cExpression, '&') : nullptr;
    return amp ? amp + 1 : "";
}

// A symbolic mask after '&' wins over the number in extra; without one, an extra of 8 becomes
// 0x08.
void BuiltInVar::EmitMaskText(Code* out) const {
    const char* amp = row->cExpression ? std::strchr(row->cExpression, '&') : nullptr;
    if (amp)
        out->Append(amp + 1);
    else
        out->Printf("0x%02x", uint32_t(row->extra));
}

void BuiltInVar::EmitSelectorText(Code* out) const {
    Device* device = DeviceOf(this);
    Processor* processor = device ? device->processor.get() : nullptr;
    switch (row->value) {
    case SelRamSize:
        // The size is a constant only when the processor is known and lacks the external memory
        // feature. Otherwise the break leads to the runtime call below, vdSysDataWord(3) for a
        // 16-bit type.
        if (processor && !(processor->features & ATTR_HAS_EXT_MEM)) {
            out->Printf("%u", processor->ramSize);
            return;
        }
        break;
    case SelBootVersion: out->Append("vd_getBootVersion()"); return;
    case SelHeapFreeList: out->Append("vdFreeList"); return;
    case SelHeapEnd: out->Append("(uint16_t)vdHeapEnd"); return;
    default: break;
    }
    if (const char* width = AccessWidth(dataType))
        out->Printf("vdSysData%s(%u)", width, uint32_t(row->value));
}

void BuiltInVar::Emit(CodeGen* gen, Code* out, bool addressOf) {
    EmitStrDesc(gen, out, nullptr, nullptr, addressOf);
}

void BuiltInVar::EmitStrDesc(CodeGen* gen, Code* out, ExprList*, ExprTerm*, bool asAddress) {
    if (!gen || !out || !out->IsC()) return;
    // The order of the tests matters, as the first match decides. The address case leads, so the
    // address of a bit field is that of the value holding it, without the mask.
    if (asAddress) {
        out->Append("&");
        EmitCName(gen, out, 0);
    } else if (row->flags & BuiltInBitField) {
        out->Append(dataType == DtypeBool ? "VD_BOOL(" : "(");
        EmitCName(gen, out, 0);
        out->Append(" & ");
        EmitMaskText(out);
        out->Append(")");
    } else if (row->flags & BuiltInSpecialValue) {
        EmitSelectorText(out);
    } else if (CompareNoCase(row->name, "UserSP") == 0) {
        out->Printf("VD_RD_WORD%s(&SP)", WordAccessSuffix(gen));
    } else if ((row->flags & BuiltInNeedsRtc) &&
               (InInterruptRoutine(gen) || dataType == DtypeByte)) {
        // Interrupt routines and byte values use the member directly. A Boolean outside an
        // interrupt is not taken as a byte here and goes through vdGetByteRTC.
        out->Printf("vd_rtc.%s", RtcMember());
    } else if (row->flags & BuiltInNeedsRtc) {
        const char* width = AccessWidth(dataType);
        out->Printf("vdGet%sRTC(", width ? width : "Byte");
        EmitCName(gen, out, 0);
        out->Append(")");
    } else if (row->flags & BuiltInTaskStack) {
        // The cast to uint8_t * makes the offset count in bytes; without it C would scale it by
        // the variable's size.
        out->Printf("*(%s *)((uint8_t *)&", DataTypeCName(dataType));
        EmitCName(gen, out, 0);
        out->Append(" + VD_TASK_STACK_OFST)");
    } else {
        if (row->flags & BuiltInCastRead) out->Printf("(%s)", DataTypeCName(dataType));
        EmitCName(gen, out, 0);
    }
}

void BuiltInVar::EmitStrAssign(CodeGen* gen, Code* out, int32_t type, ExprList*, ExprTerm*,
                               Expression* value) {
    if (!gen || !out || !value || !out->IsC()) return;
    if (row->flags & BuiltInBitField) {
        out->Append("vdSetBits(&");
        EmitCName(gen, out, 0);
        out->Append(", ");
        EmitMaskText(out);
        out->Append(", ");
        // A constant is settled now: 1 and 255 both set the whole mask, 0 clears it. Any other
        // value is tested by the C program, which picks the mask or 0.
        if (ExprTerm* constant = value->GetConstValue()) {
            if (constant->Word() & 0xFF)
                EmitMaskText(out);
            else
                out->Append("0");
        } else {
            value->GenerateCode(gen, type, out, 0);
            out->Append(" ? ");
            EmitMaskText(out);
            out->Append(" : 0");
        }
        out->Append(");");
    } else if (CompareNoCase(row->name, "UserSP") == 0) {
        out->Printf("VD_WR_WORD%s(&SP, ", WordAccessSuffix(gen));
        value->GenerateCode(gen, type, out, 0);
        out->Append(");");
    } else if ((row->flags & BuiltInNeedsRtc) &&
               (InInterruptRoutine(gen) || dataType == DtypeByte)) {
        out->Printf("vd_rtc.%s = ", RtcMember());
        value->GenerateCode(gen, type, out, 0);
        out->Append(";");
    } else if (row->flags & BuiltInNeedsRtc) {
        const char* width = AccessWidth(dataType);
        if (!width) return;
        out->Printf("vdPut%sRTC(", width);
        value->GenerateCode(gen, type, out, 0);
        out->Append(", ");
        EmitCName(gen, out, 0);
        out->Append(");");
    } else {
        EmitCName(gen, out, 0);
        out->Append(" = ");
        if (row->flags & BuiltInMaskedWrite) {
            // The value is enclosed because & binds tighter than | in C: a | b & 0x0f would mask b
            // alone.
            GenerateCEnclosed(gen, value, type, out);
            out->Printf(" & 0x%02x", uint32_t(row->extra));
        } else {
            value->GenerateCode(gen, type, out, 0);
        }
        out->Append(";");
    }
}

// ---- Port registers ----

void PortPinVar::Emit(CodeGen* gen, Code* out, bool addressOf) {
    EmitStrDesc(gen, out, nullptr, nullptr, addressOf);
}

void PortPinVar::EmitStrDesc(CodeGen* gen, Code* out, ExprList* indexes, ExprTerm* qualifier,
                             bool asAddress) {
    if (!gen || !out) return;
    if (!indexes) {
        SysVariable::EmitStrDesc(gen, out, indexes, qualifier, asAddress);
        return;
    }
    Device* device = DeviceOf(this);
    ExprTerm* pin = indexes->GetConstValue(0);
    // A constant pin on a known device becomes a plain register name. If the device has no name
    // for it, control drops to the runtime call, as for a pin known only at run time.
    if (device && pin && IsIntegralValue(pin->TermClass())) {
        OwnedStr name(device->PortRegisterName(pin->Word(), kind));
        if (name) {
            out->Printf("%s%s", asAddress ? "&" : "", name.get());
            return;
        }
    }
    // The function yields an address, so here a value needs the leading *, while in the named form
    // an address needs the &. A variable pin p and kind 1 give *vdGetPortAddress(p, 1).
    out->Printf("%svdGetPortAddress(", asAddress ? "" : "*");
    indexes->GetExpr(0)->GenerateCode(gen, DtypeUInt, out, 0);
    out->Printf(", %u)", kind);
}

// ---- Persistent system values and the null argument ----

void BuiltInPersistVar::EmitCName(CodeGen*, Code* out, uint32_t) {
    if (out) out->Printf("vdSysData.%s", row->cExpression ? row->cExpression : "");
}

void NullParmVar::EmitCName(CodeGen* gen, Code* out, uint32_t) {
    if (gen && out && gen->IsC()) out->Append("NULL");
}

// The address flag is ignored, so NULL gets no & in front, which C would reject.
void NullParmVar::Emit(CodeGen* gen, Code* out, bool) { EmitCName(gen, out, 0); }

void NullParmVar::EmitStrDesc(CodeGen* gen, Code* out, ExprList*, ExprTerm*, bool) {
    EmitCName(gen, out, 0);
}
