// The library routine symbol: made from its row with the parameters of the row's
// signature; the procedure operations whose answers depend on the row; the facts of the
// target that the code of the routines needs.
#include "compiler/routines/libfunc.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "common/util/dtype.h"
#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/model/usertype.h"
#include "compiler/model/variable.h"
#include "compiler/routines/builtin.h"
#include "compiler/routines/parameter.h"
#include "compiler/routines/sysfunc.h"
#include "compiler/target/codegen.h"
#include "compiler/target/device.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"

namespace {

// A null argument is fine here, since the cast then yields null; a term without a symbol, such as
// a plain constant, is refused too.
ExprTerm* NameTerm(Expression* argument) {
    auto* term = dynamic_cast<ExprTerm*>(argument);
    return term && term->GetSymbol() ? term : nullptr;
}

// A missing list or argument reads as DtypeUndefined, so the result rules can ask for a type
// without checking the call's length first.
int32_t ArgType(ExprList* args, int32_t n) {
    Expression* argument = args ? args->GetExpr(n) : nullptr;
    return argument ? argument->DataType() : DtypeUndefined;
}

}  // namespace

bool TypeIsOneOf(int32_t type, std::initializer_list<int32_t> types) {
    for (int32_t t : types)
        if (t == type) return true;
    return false;
}

bool IsByteSizedType(int32_t type) {
    return TypeIsOneOf(type, {DtypeBool, DtypeByte, DtypeBit, DtypeNibble});
}
bool IsWordSizedType(int32_t type) {
    return TypeIsOneOf(type, {DtypeInt, DtypeUInt, DtypeEnumMbr, DtypeEnum});
}

// The format needs exactly one "%s", which takes the routine's name; a message longer than 159
// characters is cut by snprintf.
void LibFunc::Fault(const char* format) const {
    char message[160];
    std::snprintf(message, sizeof message, format, Name());
    ThrowInternal(message);
}

// Case matters: 'S' is a String while 's' is a Single. Letters that share a type are still told
// apart elsewhere, as UsesPinTable does with 'p' and 'P'. A digit gives only DtypeUserType; which
// type it is comes from the row's enumNames in AddSignatureParams. An unknown letter gives
// DtypeNull.
int32_t SignatureLetterType(char letter) {
    switch (letter) {
    case '$': return TargetCodeAddrType;
    case '@': return TargetAddrType;
    case 'A': return DtypeAny;
    case 'B': return DtypeBool;
    case 'C':
    case 'P':
    case 'b':
    case 'c':
    case 'p':
    case 'q': return DtypeByte;
    case 'I':
    case 'j': return DtypeAnyIntegral;
    case 'J': return DtypeAny16;
    case 'L': return DtypeAny32;
    case 'S': return DtypeStr;
    case 'U': return DtypeULong;
    case 'Z': return DtypeStrOrByte;
    case 'a': return DtypeAnyScalar;
    case 'd': return DtypeDoub;
    case 'e': return DtypeEnum;
    case 'f': return TargetDoubleType;
    case 'i': return DtypeInt;
    case 'l': return DtypeLong;
    case 'n': return DtypeAnyNumeric;
    case 'r': return DtypeAnyIntegralOrBool;
    case 's': return DtypeSng;
    case 't': return DtypeAny8;
    case 'u': return DtypeUInt;
    case 'v': return DtypeAnySigned;
    case 'w': return DtypeByteOr16;
    case 'x': return DtypeSngOr16;
    case 'y': return Dtype16OrLong;
    case 'z': return DtypeSngOrLong;
    default: return letter >= '0' && letter <= '9' ? DtypeUserType : DtypeNull;
    }
}

// ---- Construction ----

LibFunc::LibFunc(const LibRoutineRow* row, Block* owner, const char* name, int32_t dataType)
    : Procedure(name, dataType, nullptr, 0), row(row) {
    // Procedure is constructed with a null module, so the owning block is attached here; Make
    // takes the parameters' module from that same block.
    SetBlock(owner);
}

LibFunc::~LibFunc() = default;

LibFunc* LibFunc::Make(const LibRoutineRow* row, Block* owner, const char* name) {
    if (!row || !GetBuiltInSymTab(false)) return nullptr;
    // An unsupported routine still becomes a symbol with its parameters, but its type is left
    // undefined instead of being resolved from the row.
    const int32_t type =
        (row->flags & LibUnsupported) ? DtypeUndefined : ResolveTypeCode(row->result);
    auto* routine = new LibFunc(row, owner, name ? name : row->name, type);
    routine->AddSignatureParams(owner ? owner->GetModule() : nullptr);
    return routine;
}

// One parameter per letter; "&" makes it ByRef, "(" a ByRef array, and a "*" behind the
// letter or its modifier makes it and every later one optional.
void LibFunc::AddSignatureParams(Module* module) {
    // Declared outside the loop because it is never reset: for "p&*B" the first parameter is ByRef
    // and optional, and the second is ByVal and optional as well.
    bool optional = false;
    uint32_t number = 0;
    // The pointer is advanced in the body, past the letter and its modifiers; a null or empty
    // signature gives no parameters.
    for (const char* p = row->parameterSignature; p && *p;) {
        const char letter = *p++;
        int32_t passing = PassByVal;
        bool isArray = false;
        if (*p == '&' || *p == '(') {
            isArray = *p == '(';
            passing = PassByRef;
            p++;
        }
        // The star is looked for only after "&" or "(", so it has to come last. In "I*&" the "&"
        // would be read as the letter of another parameter.
        if (*p == '*') {
            optional = true;
            p++;
        }
        char name[16];
        std::snprintf(name, sizeof name, "$parm%02u", ++number);
        auto* parameter =
            new Parameter(name, SignatureLetterType(letter), passing, isArray, nullptr, module);
        if (letter >= '0' && letter <= '9') {
            // enumNames holds names one behind the other, each closed by a zero byte, with an
            // empty name as the end. The digit says how many to skip: with "Aa", "Bb" and the end,
            // '1' steps over three bytes to "Bb", while '2' reaches the end and sets no name.
            const char* typeName = row->enumNames;
            for (int n = letter - '0'; typeName && *typeName && n > 0; n--)
                typeName += std::strlen(typeName) + 1;
            if (typeName && *typeName) parameter->SetTypeName(typeName);
        }
        if (!AttachParameter(parameter, false)) continue;
        if (optional) parameter->SetOptional();
    }
}

// ---- Names and types ----

const char* LibFunc::ShortName() const {
    // The String conversions are listed because the scan below removes only leading marks and
    // would leave one at the end of a name.
    switch (row->routineId) {
    case LibCBitStr: return "CBit";
    case LibCByteStr: return "CByte";
    case LibCIntStr: return "CInt";
    case LibCLngStr: return "CLng";
    case LibCNibbleStr: return "CNibble";
    case LibCSngStr: return "CSng";
    case LibCuIntStr: return "CUInt";
    case LibCuLngStr: return "CULng";
    default: break;
    }
    // The cast to unsigned char is needed because isalnum is undefined for negative values, which
    // a plain char can hold.
    const char* text = Name();
    while (*text && !std::isalnum(static_cast<unsigned char>(*text)) && *text != '_') text++;
    return text;
}

// CByteArray reports Byte whatever type its row gives; ReturnUsableIn is where its result is also
// let through as an array.
int32_t LibFunc::DataType() const {
    return row->routineId == LibCByteArray ? int32_t{DtypeByte} : Procedure::DataType();
}

// The argument count picks between function and subroutine use: GetADC with one argument gives an
// Integer, with two it is a Sub. A null list counts as no arguments.
int32_t LibFunc::ReturnTypeFor(ExprList* args) {
    const int32_t count = args ? args->Count() : 0;
    switch (row->routineId) {
    case LibGetADC: return count < 2 ? int32_t{DtypeInt} : int32_t{DtypeSub};
    case LibPulseIn:
    case LibRCtime: return count < 3 ? int32_t{DtypeInt} : int32_t{DtypeSub};
    default: return DataType();
    }
}

int32_t LibFunc::ResultType(ExprList* args) const {
    switch (row->routineId) {
    case LibCByteArray: return DtypeByte;
    case LibCType: return DtypeEnum;
    case LibMax:
    case LibMin: {
        // The merged type of the two values, as the code computes them; two untyped
        // numbers stay untyped.
        int32_t first = ArgType(args, 0), second = ArgType(args, 1);
        // This must come before MinMaxTypes, which would give the pair a definite type.
        if (first == DtypeIntegral && second == DtypeIntegral) return first;
        MinMaxTypes(args, first, second);
        return first;
    }
    default: break;
    }
    // The stored type may be a code that depends on the call: with ResultArg2, a call with a Byte
    // and a Single gives Single, and a missing second argument gives DtypeUndefined.
    switch (dataType) {
    case ResultInteger: return DtypeInt;
    case ResultArg1: return ArgType(args, 0);
    case ResultArg2: return ArgType(args, 1);
    default: return ResolveTypeCode(dataType);
    }
}

// CType's second argument names the target, either as the enumeration itself or as a variable of
// an enumeration type; anything else gives null.
Symbol* LibFunc::ResultUserType(ExprTerm* call) const {
    if (row->routineId != LibCType || !call) return nullptr;
    ExprTerm* target = NameTerm(call->GetArg(1));
    Symbol* symbol = target ? target->GetSymbol() : nullptr;
    if (!symbol) return nullptr;
    if (symbol->Kind() == SymEnum) return symbol;
    auto* variable = AsVariable(symbol);
    if (variable && variable->DataType() == DtypeEnum) return variable->GetUserType(true);
    return nullptr;
}

// For CType the second argument decides, and only if it folds to a constant String. For other
// routines the first argument's type is enough, constant or not. Without a String form the routine
// answers itself.
LibFunc* LibFunc::SelectForm(ExprList* args) {
    if (!args || !stringForm) return this;
    Expression* argument = args->GetExpr(row->routineId == LibCType ? 1 : 0);
    if (!argument) return this;
    if (row->routineId == LibCType) {
        ExprTerm* value = argument->GetConstValue(DtypeAny);
        return value && value->TermClass() == TermString ? stringForm : this;
    }
    return argument->DataType() == DtypeStr ? stringForm : this;
}

// Only the conversions listed can designate a variable. The offset is written only on success, so
// a caller must test the result before reading it.
Variable* LibFunc::DesignatedVariable(ExprList* args, uint32_t* offset) const {
    switch (row->routineId) {
    case LibCBit:
    case LibCBitStr:
    case LibCByte:
    case LibCByteStr:
    case LibCInt:
    case LibCIntStr:
    case LibCNibble:
    case LibCNibbleStr:
    case LibCSng:
    case LibCSngStr:
    case LibCStr:
    case LibCStrHex:
    case LibCType:
    case LibCuInt:
    case LibCuIntStr:
    case LibCuLng:
    case LibCuLngStr:
    case LibCDataAddr:
    case LibCCodeAddr: break;
    default: return nullptr;
    }
    auto* term = dynamic_cast<ExprTerm*>(args ? args->GetExpr(0) : nullptr);
    Variable* variable = term ? term->VariableOf() : nullptr;
    if (!variable) return nullptr;
    if (offset) *offset = 0;
    return variable;
}

// ---- Passes ----

int32_t LibFunc::Check() {
    // This goes straight to Symbol::Check, passing over Procedure's own check, and drops its
    // result; the answer is 0 in either case.
    if (!checkDone) Symbol::Check();
    return 0;
}

// Use is passed on to the bound system routine, so that it is marked along with this one.
// MarkUnused has to mirror this, or the two marks would drift apart.
void LibFunc::MarkUsed() {
    Procedure::MarkUsed();
    if (sysFunc) sysFunc->MarkUsed();
}

void LibFunc::MarkUnused() {
    Procedure::MarkUnused();
    if (sysFunc) sysFunc->MarkUnused();
}

// Each argument is simplified toward its parameter's type, a generic type toward Any. A
// variable passed by reference stays itself: the routine reads and may write it there, so
// a value known for it must not stand in (its store would go).
void LibFunc::TypeArguments(ExprList* args) {
    // The size routines ask about the argument as written, and a simplified expression might no
    // longer be that term.
    if (!args || row->routineId == LibSizeOf || row->routineId == LibSizeOfU) return;
    int32_t n = 0;
    // Parameters and arguments advance together in the loop header, so a skipped argument keeps
    // the pairing; the walk ends at the shorter of the two.
    for (Parameter* p = FirstParam(); p && n < args->Count(); p = p->Next(), n++) {
        Expression* argument = args->GetExpr(n);
        if (!argument) continue;
        if (p->DeclaredPassing() == PassByRef && AsVariable(argument->GetSymbol())) continue;
        const int32_t type = TypeHasAttr(p->DataType(), AttrValue) ? p->DataType() : DtypeAny;
        Expression* simpler = SimplifyExpr(argument, type);
        if (simpler != argument) args->Replace(simpler, false, n);
    }
}

// The result's type reads as Byte, so its use as a ByRef array has to be allowed explicitly.
bool LibFunc::ReturnUsableIn(int32_t mode) const {
    if (row->routineId == LibCByteArray && mode == ArgArrayByRef) return true;
    return Procedure::ReturnUsableIn(mode);
}

bool LibFunc::HasCode() const { return row->routineId != LibCTypeStr; }

// Only the routines marked so change non-local variables; every routine writes through
// its ByRef arguments.
bool LibFunc::CallChangesGlobals() const { return (row->flags & LibChangesGlobals) != 0; }

// The constant arguments are checked even where the call's code is left out.
void LibFunc::CheckCallLeftOut(ExprList* args) { SelectForm(args)->CheckConstArgs(args); }

// A call is generated by the routine's own rules: the constant arguments are checked,
// then the C text or the TQVM code is written.
int32_t LibFunc::EmitCall(CodeGen* gen, int32_t wantedType, Procedure* caller, uint32_t,
                          ExprList* args, Code* out) {
    // Switching form comes before the constant check, so the arguments are checked once, by the
    // form that writes the call. The line is passed on as 0 because this method does not use it.
    LibFunc* form = SelectForm(args);
    if (form != this) return form->EmitCall(gen, wantedType, caller, 0, args, out);
    CheckConstArgs(args);
    if (WritesC(gen)) return EmitCCall(gen, wantedType, caller, args, out, false);
    return EmitVmCall(gen, wantedType, caller, args, out, false);
}

// ---- Facts of the target ----

Device* LibFunc::GetDevice() const {
    // Null when there is no compiler or no device; the facts below each test for it and fall back
    // to a value of their own.
    Compiler* compiler = GetCompiler();
    return compiler ? compiler->GetDevice() : nullptr;
}

uint32_t LibFunc::ClockHz() const {
    Device* device = GetDevice();
    return device ? device->clockFrequency : 0;
}

double LibFunc::RtcFrequency() const {
    Device* device = GetDevice();
    return device ? double(device->rtcFrequency) : 0.0;
}

uint32_t LibFunc::RtcTimerFrequency() const {
    Device* device = GetDevice();
    return device ? device->rtcTimerFrequency : 0;
}

// Seconds in one pulse count: 8 or 16 clock cycles on an AVR, otherwise one microsecond. At 16 MHz
// that is 0.5 microseconds, or 1 with tickDiv16 set. The clock test also keeps the division from
// meeting zero.
double LibFunc::PulseUnit() const {
    Device* device = GetDevice();
    if (!device || !device->processor || !device->processor->IsAVR() || !device->clockFrequency)
        return 0.000001;
    return (device->tickDiv16 ? 16.0 : 8.0) / double(device->clockFrequency);
}

// The whole clock frequency is converted from cycles to units, which gives units per second.
// Without a device a fixed rate is used, but a device without a processor gives 0, so a caller
// must not divide by the result unchecked.
double LibFunc::CountRate() const {
    Device* device = GetDevice();
    if (!device) return 409600.0;
    return device->processor ? double(device->processor->CyclesToUnits(device->clockFrequency))
                             : 0.0;
}

// A pin that is no constant pin code is found at run time through the pin table.
bool LibFunc::UsesPinTable(ExprList* args) const {
    // A value not known at compile time needs the table. Of the constants, 0 and those with bit 7
    // set do not: 12 goes through the table, &H85 does not.
    auto throughTable = [](Expression* argument) {
        ExprTerm* value = argument ? argument->GetConstValue(DtypeAny) : nullptr;
        return !value || (value->Word() != 0 && !(value->Word() & 0x80));
    };
    // PortBit needs the table only in its form with one argument; for other counts the answer is
    // false and the signature is not consulted.
    if (row->routineId == LibPortBit)
        return args && args->Count() == 1 && throughTable(args->GetExpr(0));
    // Only letters advance the argument index, since modifiers are skipped: in "p&B" the "B"
    // belongs to argument 1. Arguments the call leaves out are not looked at.
    int32_t n = 0;
    for (const char* p = row->parameterSignature; p && *p && args && n < args->Count(); p++) {
        if (*p == '&' || *p == '(' || *p == '*') continue;
        Expression* argument = args->GetExpr(n++);
        if ((*p == 'p' || *p == 'P') && argument && throughTable(argument)) return true;
    }
    return false;
}
