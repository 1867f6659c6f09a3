// Term code: the form of a term's code by its class, the TQVM pushes of literals and
// the loads and stores of variables, increments and decrements.
#include "compiler/tree/term.h"

#include "common/util/dtype.h"
#include "common/util/numbers.h"
#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/model/variable.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/unary.h"

// ---- Code ----

namespace {

// Bytes of an integral constant pushed for the wanted type; 0 for a real type, -1 for a
// type a constant cannot be pushed as.
int32_t PushSize(int32_t wanted) {
    switch (wanted) {
    case DtypeBool:
    case DtypeByte:
    case DtypeBit:
    case DtypeNibble:
    case DtypeChar:
    case DtypeSChar: return 1;
    case DtypeInt:
    case DtypeUInt:
    case DtypeRef:
    case DtypeEnumMbr:
    case DtypeEnum: return 2;
    case DtypeLong:
    case DtypeULong: return 4;
    case DtypeSng:
    case DtypeDoub: return 0;
    default: return -1;
    }
}

const char* InvalidRealSuffix(int realClass) {
    switch (realClass) {
    case RealInfinite: return " (infinity)";
    case RealDenormal: return " (denormal)";
    case RealNaN: return " (NaN)";
    default: return "";
    }
}

}  // namespace

void ExprTerm::GenerateCode(CodeGen* gen, int32_t wanted, Code* code, uint32_t) {
    if (wanted == DtypeAny) wanted = dataType;
    if (IsLiteralClass(termClass)) {
        GenerateLiteral(gen, wanted, code);
        return;
    }
    switch (termClass) {
    case TermConstRef:
    case TermEnumMember:
        if (ExprTerm* text = ConstantText()) {
            GenerateKnown(text, gen, wanted, code);
            return;
        }
        symbol->EmitValue(gen, code, termClass == TermEnumMember ? DtypeUInt : wanted);
        if (dataType == DtypeStr) code->resultMark = 1;
        return;
    case TermVarRef:
    case TermRetValRef:
    case TermArrayRef:
    case TermParmRef:
        GenerateVariable(gen, wanted, code);
        CheckBounds();
        return;
    case TermDataAddress: GenerateDataAddress(gen, wanted, code); return;
    case TermCodeAddress: GenerateCodeAddress(gen, wanted, code); return;
    case TermProcRef: GenerateCall(gen, wanted, code); return;
    default: ThrowInternal("unsupported data type", line, GetModule());
    }
}

void ExprTerm::GenerateLiteral(CodeGen* gen, int32_t wanted, Code* code) {
    if (termClass == TermBoolean) {
        if (code->IsC())
            gen->EmitBoolean(value.word != 0, code);
        else
            code->EmitOpByte(PSHI_B, value.word ? 255 : 0);
    } else if (termClass == TermString) {
        CheckStringLength(DtypeStr);
        EmitStringLiteral(gen, code, value.text, static_cast<uint32_t>(textLength));
        code->resultMark = 1;
    } else if (IsRealValue(termClass)) {
        GenerateReal(gen, wanted, code);
    } else {
        GenerateIntegral(gen, wanted, code);
    }
}

// A value known from elsewhere (a store's version, a folded call of another module) is
// written as a literal of this term's place: a text goes to the string table of the
// module whose code is written, which is the table its C names.
void ExprTerm::GenerateKnown(ExprTerm* known, CodeGen* gen, int32_t wanted, Code* code) {
    if (known->termClass != TermString) {
        known->GenerateCode(gen, wanted, code, 0);
        return;
    }
    EmitStringLiteral(gen, code, known->value.text, static_cast<uint32_t>(known->textLength));
    code->resultMark = 1;
}

// An integral constant is pushed in the size of the wanted type; an untyped one wanted
// untyped takes the smallest type that holds it.
void ExprTerm::GenerateIntegral(CodeGen* gen, int32_t wanted, Code* code) {
    uint32_t word = value.word;
    // Word mode computes in words; a constant still takes the size that its consumer
    // stores or passes (a Byte argument, the bound of a For over a Byte variable).
    if (WordMode() && PushSize(wanted) <= 0) wanted = DtypeUInt;
    // A value stored through a DataAddress term is an address of the target.
    if (wanted == TermDataAddress) wanted = TargetAddrType;
    if (wanted == DtypeIntegral && termClass != TermIntegral) {
        wanted = termClass;
    } else if (wanted == DtypeIntegral) {
        int32_t smallest = word <= 0xFF ? DtypeByte : word <= 0xFFFF ? DtypeUInt : DtypeULong;
        termClass = smallest;
        dataType = smallest;
        wanted = smallest;
    }
    int32_t size = PushSize(wanted);
    if (size < 0) ThrowInternal("unsupported data type", line, GetModule());
    if (code->IsC()) {
        WriteIntegralText(gen, size ? wanted : termClass, code);
        return;
    }
    if (size == 0) {
        ReportExprError(this, MsgInternal, "no means to generate code for expression");
        return;
    }
    code->EmitPushInt(word, static_cast<uint32_t>(size));
}

// The class of the value as the code holds it: a Single unless the target's Double is wider.
int ExprTerm::HeldRealClass() const {
    const bool wide = termClass == DtypeDoub && TargetDoubleType == DtypeDoub;
    return (wide ? ClassifyReal(value.real) : ClassifySingle(value.real)) & 7;
}

bool ExprTerm::IsInvalidReal() const {
    const int realClass = HeldRealClass();
    return IsRealValue(termClass) &&
           (realClass == RealInfinite || realClass == RealDenormal || realClass == RealNaN);
}

// Values C cannot spell and the VM cannot compute with become 0.0.
void ExprTerm::GenerateReal(CodeGen* gen, int32_t wanted, Code* code) {
    double real = value.real;
    const int realClass = HeldRealClass();
    if (IsInvalidReal()) {
        real = 0.0;
        if (warningFlags & WarnDataRange)
            ReportExprError(this, MsgWarning,
                            "%u|expression produces invalid floating point value%s",
                            WarningNumber(WarnDataRange), InvalidRealSuffix(realClass));
    }
    if (code->IsC()) {
        gen->EmitReal(real, code);
    } else if (!TypeHasAttr(wanted, AttrReal)) {
        ReportExprError(this, MsgInternal, "no means to generate code for expression");
    } else {
        code->EmitPushReal(real);
    }
}

// A variable reads itself when its preparation agrees; in C preliminary code becomes
// part of a statement expression.
// Under constant propagation a known value competes with the read: C writes the
// constant, TQVM the shorter of the two while the read still holds its version.
void ExprTerm::GenerateVariable(CodeGen* gen, int32_t wanted, Code* code) {
    Variable* variable = VariableOf();
    if (wanted != DtypeRef) CheckInitialized(0);
    ExprTerm* known =
        wanted != DtypeRef && (GetOptionFlags() & OptConstantPropagation) ? KnownValue() : nullptr;
    // A value taken over from its version, or a read whose use was given back when the
    // expression around it folded, no longer keeps the assignment that stored it alive:
    // only the constant is sure.
    if (known && (valueTaken || !versionUseHeld)) {
        GenerateKnown(known, gen, wanted, code);
        return;
    }
    Code preliminary(code->codeType);
    if (!variable || !variable->CanAccess(gen, &preliminary, versionRecord, false)) {
        if (wanted == DtypeRef)
            ThrowInternal("PassByRef needed for a non-existent variable", line, GetModule());
        if (known) {
            GenerateKnown(known, gen, wanted, code);
            return;
        }
        ReportExprError(this, MsgInternal, "no means to generate code for the value of \"%s\"",
                        symbol ? symbol->Name() : value.text);
        return;
    }
    if (known && code->IsC()) {
        GenerateKnown(known, gen, wanted, code);
        return;
    }
    if (!known && !code->IsC() && !arguments) {
        ReadInPlace(gen, variable, wanted, &preliminary, code);
        return;
    }
    Code read(code->codeType);
    if (code->IsC()) {
        WriteVariableText(gen, variable, wanted, &preliminary, &read);
    } else {
        read.AppendCode(&preliminary, 0);
        variable->EmitVmAddress(gen, wanted, &read, arguments, 0);
        if (dataType == DtypeStr && variable->Kind() == SymProgMem) read.resultMark = 1;
        if (dataType == DtypeStr && variable->Kind() == SymPersistent) read.resultMark = 2;
    }
    if (known) {
        Code constant(code->codeType);
        GenerateKnown(known, gen, wanted, &constant);
        SelectCode(wanted, code, &read, &constant, nullptr);
    } else {
        code->AppendCode(&read, 0);
        code->resultMark = read.resultMark;
    }
}

// The read of a variable without an index when no known value competes with it: written
// straight into the buffer, as it would have been copied there from a new one.
void ExprTerm::ReadInPlace(CodeGen* gen, Variable* variable, int32_t wanted, Code* preliminary,
                           Code* code) {
    code->resultMark = 3;
    code->AppendCode(preliminary, 0);
    variable->EmitVmAddress(gen, wanted, code, nullptr, 0);
    if (dataType == DtypeStr && variable->Kind() == SymProgMem) code->resultMark = 1;
    if (dataType == DtypeStr && variable->Kind() == SymPersistent) code->resultMark = 2;
}

void ExprTerm::GenerateDataAddress(CodeGen* gen, int32_t wanted, Code* code) {
    Variable* variable = VariableOf();
    if (!variable) ThrowInternal("unsupported data type", line, GetModule());
    if (code->IsC()) {
        WriteDataAddressText(gen, variable, wanted, code);
    } else {
        variable->EmitVmAddress(gen, DtypeRef, code, arguments, 0);
        dataType = DtypeUInt;
    }
}

// A procedure's address is a word whose value the code fixup gives once the procedure is
// placed.
void ExprTerm::GenerateCodeAddress(CodeGen* gen, int32_t wanted, Code* code) {
    if (!symbol) ThrowInternal("unsupported data type", line, GetModule());
    if (code->IsC()) return WriteCodeAddressText(gen, wanted, code);
    code->AddSymbolRef(symbol, code->Size() + 1, true);
    code->EmitOpWord(PSHI_W, 0);
    ConvertCode(this, gen, code, DtypeUInt, wanted, nullptr);
}

bool ExprTerm::PrepareCode(CodeGen* gen, Code* code, int32_t) {
    Variable* variable = VariableOf();
    return !variable || variable->CanAccess(gen, code, versionRecord, false);
}

// ---- Stores ----

void ExprTerm::GenerateWriteCode(CodeGen* gen, int32_t type, Code* code) {
    if (termClass == TermStrRoutine) return GenerateStrRoutineWrite(gen, code);
    Variable* variable = VariableOf();
    switch (variable ? int32_t{termClass} : TermNone) {
    case TermVarRef:
    case TermRetValRef: variable->EmitVmStoreElement(gen, type, code, nullptr, 0); return;
    case TermArrayRef:
    case TermParmRef:
        variable->EmitVmStoreElement(gen, type, code, arguments, 0);
        CheckBounds();
        return;
    case TermDataAddress:
        variable->ConvertValue(gen, code, type, TargetAddrType);
        variable->EmitVmStoreElement(gen, TermDataAddress, code, arguments, 0);
        return;
    default: ThrowInternal("unexpected type for generating write code", line, GetModule());
    }
}

void ExprTerm::IncrementCode(CodeGen* gen, Code* code) {
    Variable* variable = VariableOf();
    if (!variable)
        ThrowInternal("unsupported data type for increment operation", line, GetModule());
    variable->EmitIncrementElement(gen, code, arguments, 0);
    CheckBounds();
}

void ExprTerm::DecrementCode(CodeGen* gen, Code* code) {
    Variable* variable = VariableOf();
    if (!variable)
        ThrowInternal("unsupported data type for decrement operation", line, GetModule());
    variable->EmitDecrementElement(gen, code, arguments, 0);
    CheckBounds();
}
