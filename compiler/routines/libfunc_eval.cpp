// Constant evaluation of library calls: the value of a call whose arguments are
// constants (mathematics, conversions, bytes and words, strings, target facts), and the
// other per-call answers of a library routine: simplification of redundant conversions,
// side effects, argument usage and the String temporaries of its arguments.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/util/numbers.h"
#include "common/util/strings.h"
#include "compiler/core/compiler.h"
#include "compiler/core/flagwords.h"
#include "compiler/core/module.h"
#include "compiler/model/usertype.h"
#include "compiler/model/variable.h"
#include "compiler/routines/libfunc.h"
#include "compiler/routines/parameter.h"
#include "compiler/target/device.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"
#include "compiler/tree/unary.h"

namespace {

// The two constants of the degree conversions.
constexpr double RadiansPerDegree = 3.14159265358979323846 * (1.0 / 180.0);
constexpr double DegreesPerRadian = 180.0 / 3.14159265358979323846;

// A missing list, a missing argument and an argument that is not constant all give null, so
// callers need only one test. The type in wanted is handed to GetConstValue; the default asks for
// the constant as it stands.
ExprTerm* ConstArg(ExprList* args, int32_t n, int32_t wanted = DtypeAny) {
    Expression* argument = args ? args->GetExpr(n) : nullptr;
    return argument ? argument->GetConstValue(wanted) : nullptr;
}

// The type of an argument: its expression's, else its constant's class.
int32_t TypeOf(ExprList* args, int32_t n) {
    Expression* argument = args ? args->GetExpr(n) : nullptr;
    if (!argument) return DtypeUndefined;
    const int32_t type = argument->DataType();
    // An expression typed DtypeAny or DtypeNull says nothing useful about its width or sign, so
    // the class of its constant is used instead; without a constant the vague type itself is
    // returned.
    if (type != DtypeAny && type != DtypeNull) return type;
    ExprTerm* value = argument->GetConstValue(DtypeAny);
    return value ? value->TermClass() : type;
}

// A frame-based variable's address is known only as an offset from its frame: no
// memory address folds from it.
bool InFrame(Expression* argument) {
    // The cast gives null for anything but a plain term, so a compound expression counts as not in
    // the frame.
    auto* term = dynamic_cast<ExprTerm*>(argument);
    Variable* variable = term ? term->VariableOf() : nullptr;
    return variable && variable->StorageClass() == StorageFrame;
}

// These predicates accept null and answer false, which lets the evaluators pass the result of
// ConstArg straight in.
bool IsReal(const ExprTerm* value) { return value && IsRealValue(value->TermClass()); }
bool IsIntegral(const ExprTerm* value) { return value && IsIntegralValue(value->TermClass()); }
// Conversions take an enumeration member as its number; the arithmetic and byte routines use
// IsIntegral, which does not let the member's own class in by name.
bool IsIntegralOrMember(const ExprTerm* value) {
    return value && (IsIntegralValue(value->TermClass()) || value->TermClass() == TermEnumMember);
}
bool IsString(const ExprTerm* value) { return value && value->TermClass() == TermString; }

// An untyped integer is signed when marked negative: written so, or a negative Long that an
// operation gave.
bool IsSignedValue(const ExprTerm* value) {
    // Only the untyped class consults the mark; a typed constant gets its sign from its type,
    // whatever its bits are.
    return value->TermClass() == TermIntegral ? value->NegativeMark()
                                              : IsSignedType(value->TermClass());
}

// The value as a number: the real, or the integer read as its type's sign says.
double Number(const ExprTerm* value) {
    // The same bits can give two numbers: the word 0xFFFFFFFF is -1.0 when the value is signed and
    // 4294967295.0 when it is not. The value must not be null.
    if (IsReal(value)) return value->Real();
    const uint32_t word = value->Word();
    return IsSignedValue(value) ? double(int32_t(word)) : double(word);
}

// The term takes the pattern as two words, low word first: 1.0 is passed as 0 and 0x3FF00000.
// Copying the bytes reads the pattern without converting the number.
ExprTerm* NewReal(Block* block, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return ExprTerm::NewReal(block, uint32_t(bits), uint32_t(bits >> 32));
}

// Round half to even of a non-negative value.
double RoundHalfEven(double x) {
    // Adding a half and flooring rounds ties up, so an exact tie that landed on an odd number is
    // stepped back: 2.5 gives 3 and then 2, 3.5 gives 4 and stays, 2.6 gives 3 and stays because
    // it was no tie.
    double whole = std::floor(x + 0.5);
    if (x + 0.5 == whole && std::fmod(whole, 2.0) != 0.0) whole -= 1.0;
    return whole;
}

// RoundHalfEven expects a non-negative value, so the sign is taken off first and put back, which
// keeps rounding symmetric: -2.5 gives -2 just as 2.5 gives 2.
double RoundMagnitude(double x) { return x < 0 ? -RoundHalfEven(-x) : RoundHalfEven(x); }

// The text of a String constant, read as an integer; 0 when it is none.
uint32_t StringInteger(const ExprTerm* value) {
    if (!IsString(value) || !value->Text()) return 0;
    const char* cursor = SkipSpace(value->Text());
    uint32_t result = 0;
    // The parsed number counts only when the parser reports success, so whatever it may have left
    // in result after a failure is not used.
    return ParseIntPrefix(cursor, result, true, true) ? result : 0;
}

// The real counterpart of StringInteger, with the same rule: another class of constant, a null
// text or a failed parse reads as 0.0.
double StringReal(const ExprTerm* value) {
    if (!IsString(value) || !value->Text()) return 0.0;
    const char* cursor = SkipSpace(value->Text());
    double result = 0.0;
    return ParseNumber(cursor, result) ? result : 0.0;
}

// The length comes from the term and not from a terminator, so a zero byte inside the text does
// not cut it short.
std::string TextOf(const ExprTerm* value) {
    return value->Text() ? std::string(value->Text(), size_t(value->TextLength())) : std::string();
}

// Only the 26 unaccented letters change, independent of the locale; bytes above 127 pass through
// untouched.
char CaseFoldChar(char c, bool upper) {
    if (upper && c >= 'a' && c <= 'z') return char(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z') return char(c - 'A' + 'a');
    return c;
}

ExprTerm* NewText(Block* block, const std::string& text) {
    return ExprTerm::NewStringN(block, text.data(), int32_t(text.size()));
}

// The bit pattern of a real argument: the Double pattern when the target computes in
// Double and the argument is Double or untyped, else the Single pattern.
bool DoublePattern(int32_t type) {
    return TargetDoubleType == DtypeDoub && (type == DtypeDoub || type == DtypeReal);
}

// The result is a raw pattern, with the upper half zero when it is Single: 1.0 gives
// 0x3FF0000000000000 wide and 0x3F800000 otherwise. The narrowing to float rounds the value before
// its bits are read.
uint64_t Pattern(double v, bool wide) {
    if (wide) {
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return bits;
    }
    float single = float(v);
    uint32_t bits;
    std::memcpy(&bits, &single, sizeof bits);
    return bits;
}

// The types that fit in one byte and carry no sign; the byte and word extractors answer zero for
// the parts above that byte.
bool IsSmallIntegral(int32_t type) {
    return type == DtypeByte || type == DtypeBit || type == DtypeNibble;
}

// The list is explicit because it is applied to the type TypeOf gives: Boolean and enumeration
// types are left out, so the byte and word extractors do not fold for them.
bool IsWordIntegral(int32_t type) {
    return type == DtypeByte || type == DtypeInt || type == DtypeLong || type == DtypeUInt ||
           type == DtypeULong || type == DtypeBit || type == DtypeNibble || type == DtypeIntegral;
}

}  // namespace

// ---- Per-call answers ----

bool LibFunc::StrArgsNeedTemps() const {
    // The kind of code is tested first, so generated C needs no temporaries even for a routine
    // that would otherwise need them.
    if (IsCCodeType(CodeGenKind())) return false;
    if (sysFunc) return true;
    switch (row->routineId) {
    case LibCBit:
    case LibCByte:
    case LibCInt:
    case LibCLng:
    case LibCNibble:
    case LibCSng:
    case LibCuInt:
    case LibCuLng: return true;
    default: return false;
    }
}

int32_t LibFunc::ArgUsageCount(ExprList* args, ExprList* second) {
    // The size and bound routines are answered from the declaration of their argument, as
    // SizeOfArgument and BoundTerm do, so they count as no use of its value. The zero stands for
    // the whole list, a dimension argument included.
    switch (row->routineId) {
    case LibLBound:
    case LibUBound:
    case LibSpan:
    case LibSizeOf:
    case LibSizeOfU: return 0;
    default: return Procedure::ArgUsageCount(args, second);
    }
}

bool LibFunc::HasSideEffects(ExprList* args) {
    if (row->flags & (LibSideEffects | LibChangesGlobals)) return true;
    const bool output = args && args->Count() >= 2;
    // These two routines have an effect only when called with two or more arguments; with fewer,
    // the flags of the row alone decide.
    return output && (row->routineId == LibGetADC || row->routineId == LibGetDayOfYear);
}

// A conversion to the argument's own type is the argument itself, and so is the absolute
// value of an unsigned one (not of an untyped one, which computes as a Long).
Expression* LibFunc::Simplify(Expression* call, ExprList* args) {
    Module* module = call ? call->GetModule() : nullptr;
    Expression* argument = args ? args->GetExpr(0) : nullptr;
    // The call comes back untouched when there is no module or argument to look at or when the
    // option is off, so a caller can always go on with the returned pointer.
    if (!module || !argument || !(module->OptionWord() & OptUselessCode)) return call;
    const int32_t type = argument->DataType();
    bool same;
    switch (row->routineId) {
    case LibAbs: {
        auto* term = dynamic_cast<ExprTerm*>(argument);
        // Only a term that names one of the symbol kinds below qualifies. A compound argument has
        // no term, gets kind -1 and keeps its call.
        Symbol* symbol = term ? term->GetSymbol() : nullptr;
        const int32_t kind = symbol ? symbol->Kind() : -1;
        same = (kind == SymVariable || kind == SymConstant || kind == SymAlias ||
                kind == SymProcedure || kind == SymStructRef || kind == SymClassRef) &&
               TypeHasAttr(type, AttrUnsigned) && !TypeHasAttr(type, AttrSigned);
        break;
    }
    // The type must match exactly: a UInt inside LibCInt is not redundant, since the result would
    // change sign and type.
    case LibCBool: same = type == DtypeBool; break;
    case LibCByte: same = type == DtypeByte; break;
    case LibCInt: same = type == DtypeInt; break;
    case LibCLng: same = type == DtypeLong; break;
    case LibCuInt: same = type == DtypeUInt; break;
    case LibCuLng: same = type == DtypeULong; break;
    // Unlike the other conversions, this one accepts every type with the real attribute, not one
    // exact type.
    case LibCSng: same = TypeHasAttr(type, AttrReal); break;
    case LibCStr: same = type == DtypeStr; break;
    default: same = false;
    }
    if (!same) return call;
    // The copy is made before the call is deleted, because the argument may go with the call.
    // After a successful simplification the old call pointer is dead and only the returned
    // expression may be used.
    Expression* copy = argument->Clone(true);
    delete call;
    return copy;
}

// ---- Folding ----

bool LibFunc::CanEvaluate(int32_t wanted, ExprList* args, int32_t, int32_t modeFlag) {
    // A routine must be marked foldable in its row before its arguments are looked at; Evaluate
    // repeats this test, since it can be reached with another form of the routine.
    if (!(row->flags & LibConstFold)) return false;
    if ((row->flags & LibNotBasicX) && modeFlag) return false;
    Expression* second = args ? args->GetExpr(1) : nullptr;
    switch (row->routineId) {
    case LibLBound:
    case LibUBound:
    // The array itself need not be constant, because its bounds come from the declaration; only a
    // dimension argument, when present, has to fold.
    case LibSpan: return !second || second->Fold(wanted, 0);
    case LibSizeOf:
    case LibSizeOfU: return true;
    case LibMemAddress:
    case LibMemAddressU:
    case LibVarPtr:
        // The frame test and the flag 4 match those EvaluateTarget uses when it takes the address,
        // so the two places have to change together.
        return args && args->GetExpr(0) && !InFrame(args->GetExpr(0)) &&
               args->GetExpr(0)->Fold(wanted, 4);
    // A call without an argument list has nothing that could prevent folding and counts as ready.
    default: return !args || args->AllFold(wanted, 0);
    }
}

ExprTerm* LibFunc::Evaluate(int32_t wanted, ExprList* args, int32_t, int32_t suppress) {
    // Overloads are settled before any flag is read, because flags and routine number belong to
    // the row of the chosen form. That form selects again on entry, so SelectForm must give the
    // form itself for the same arguments or this would not end.
    LibFunc* form = SelectForm(args);
    if (form != this) return form->Evaluate(wanted, args, 0, suppress);
    // Null means not folded throughout the evaluators: the call then stays to be computed at run
    // time.
    if (!(row->flags & LibConstFold) || suppress) return nullptr;
    const bool avr = TargetIsAvr();
    if ((row->flags & LibNativeOnly) && CodeGenKind() == CodeTypeVm) return nullptr;
    if ((row->flags & LibAvrOnly) && !avr) return nullptr;
    if ((row->flags & LibEsp8266Only) && avr) return nullptr;
    const int32_t id = row->routineId;
    // All evaluators but the target's need a constant first argument: a call whose first
    // argument is not constant is tested once, not by each evaluator in turn.
    if (!ConstArg(args, 0)) return EvaluateTarget(id, wanted, args);
    // Each evaluator returns null for a number it does not handle, so the chain simply moves on to
    // the next. A routine handled but refused passes through the later ones with the same answer.
    if (ExprTerm* value = EvaluateMath(id, args)) return value;
    if (ExprTerm* value = EvaluateConversion(id, wanted, args)) return value;
    if (ExprTerm* value = EvaluateBytes(id, wanted, args)) return value;
    if (ExprTerm* value = EvaluateStrings(id, args)) return value;
    // Some target routines do have a constant first argument, such as a routine name or a pin
    // number, so this evaluator also closes the chain.
    return EvaluateTarget(id, wanted, args);
}

ExprTerm* LibFunc::EvaluateMath(int32_t id, ExprList* args) {
    ExprTerm* v1 = ConstArg(args, 0);
    // Mathematics folds only for a real first argument; an integer one falls through to the other
    // evaluators.
    if (!IsReal(v1)) return nullptr;
    const double x = v1->Real();
    ExprTerm* v2 = ConstArg(args, 1);
    double result;
    switch (id) {
    case LibACos: result = std::acos(x); break;
    case LibASin: result = std::asin(x); break;
    case LibCos: result = std::cos(x); break;
    case LibSin: result = std::sin(x); break;
    case LibTan: result = std::tan(x); break;
    case LibSqr: result = std::sqrt(x); break;
    // With a second argument of 1.0 this is the plain arc tangent.
    case LibAtn: result = std::atan2(x, 1.0); break;
    case LibExp: result = std::exp(x); break;
    case LibExp10: result = std::pow(10.0, x); break;
    case LibLog: result = std::log(x); break;
    case LibLog10: result = std::log10(x); break;
    case LibCeiling: result = std::ceil(x); break;
    case LibFloor: result = std::floor(x); break;
    // The fraction keeps the sign of the number: -2.75 gives -0.75, because the truncation goes
    // toward zero.
    case LibFraction: result = x - std::trunc(x); break;
    // Truncation differs from LibFloor below zero: -2.7 gives -2 here and -3 there.
    case LibFix: result = std::trunc(x); break;
    case LibDegToRad: result = x * RadiansPerDegree; break;
    case LibRadToDeg: result = x * DegreesPerRadian; break;
    case LibAtn2:
        if (!v2) return nullptr;
        // The second operand may be an integer, which Number turns into a real by its own sign.
        result = std::atan2(x, Number(v2));
        break;
    case LibPow:
        if (!v2) return nullptr;
        result = std::pow(x, Number(v2));
        break;
    default: return nullptr;
    }
    // There is no domain check on the way here: a square root of -1.0 becomes a constant NaN and a
    // logarithm of 0.0 a constant minus infinity.
    return NewReal(block, result);
}

ExprTerm* LibFunc::EvaluateConversion(int32_t id, int32_t wanted, ExprList* args) {
    ExprTerm* v1 = ConstArg(args, 0);
    if (!v1) return nullptr;
    // The declared type and the class of the constant can differ, and the cases below choose
    // between them on purpose: the type tells the width to cut to, the class how the value is
    // stored.
    const int32_t type = TypeOf(args, 0);
    const uint32_t word = v1->Word();
    switch (id) {
    case LibAbs: {
        // The lowest value of a signed type is its own absolute value, as the code leaves
        // it (the negation wraps around).
        ExprTerm* v = ConstArg(args, 0, wanted);
        const int32_t t = v->TermClass();
        // These types have no sign, so the absolute value is only the byte itself.
        if (IsSmallIntegral(t)) return ExprTerm::NewConstant(block, t, word & 0xFF);
        if (t == DtypeUInt) return ExprTerm::NewConstant(block, t, v->Word() & 0xFFFF);
        if (IsReal(v)) return NewReal(block, std::fabs(v->Real()));
        if (!IsIntegral(v)) return nullptr;
        // Negation is done on the unsigned word, where wrapping is well defined: 0xFFFFFFFB, which
        // is -5, gives 5.
        const uint32_t magnitude = v->IntegralNumber() < 0 ? 0u - v->Word() : v->Word();
        if (t == DtypeIntegral) return NewUntypedResult(block, magnitude);
        // An unsigned value is already its own magnitude and is returned as a fresh copy.
        return IsSignedValue(v) ? NewIntegralTerm(block, t, magnitude) : new ExprTerm(*v);
    }
    // Only a Byte folds here, with any value but zero as True; other types leave the call in
    // place.
    case LibCBool: return type == DtypeByte ? ExprTerm::NewBoolean(block, word != 0) : nullptr;
    case LibCByte:
        if (IsReal(v1)) {
            const double x = v1->Real();
            // The result saturates and does not wrap: 300.0 gives 255, and so does any negative
            // number, even -0.3, since the sign is tested before rounding. In range, 2.5 rounds to
            // 2.
            const double rounded = x < 0 ? 255.0 : RoundHalfEven(x);
            return ExprTerm::NewByte(block, rounded > 255.0 ? 255u : uint32_t(rounded));
        }
        // A signed value has to be compared as signed to catch negatives: -1 gives 255, the same
        // limit as 256 and above.
        if (IsIntegralOrMember(v1) && IsSignedValue(v1))
            return ExprTerm::NewByte(block, int32_t(word) < 0 || int32_t(word) > 255 ? 255u : word);
        return IsIntegralOrMember(v1) ? ExprTerm::NewByte(block, word > 255 ? 255u : word)
                                      : nullptr;
    case LibCInt:
    case LibCuInt:
    case LibCLng:
    case LibCuLng: {
        const bool longResult = id == LibCLng || id == LibCuLng;
        const int32_t result = id == LibCInt    ? DtypeInt
                               : id == LibCuInt ? DtypeUInt
                               : id == LibCLng  ? DtypeLong
                                                : DtypeULong;
        // Reals round half to even on their magnitude before they become integers: 2.5 gives 2 and
        // -3.5 gives -4.
        if (IsReal(v1)) return ExprTerm::NewConstant(block, result, RoundMagnitude(v1->Real()));
        if (!IsIntegralOrMember(v1)) return nullptr;
        // An untyped argument keeps all its bits: only a typed one is cut to its width.
        uint32_t value = word;
        if (longResult && type != DtypeIntegral && type != DtypeEnumMbr)
            value = DataTypeTruncate(type, word);
        // Turning a 16-bit argument into an unsigned Long fills the upper half with zeros: an Int
        // of -1 gives 65535, not 4294967295. LibCLng skips this step, so that a negative Int stays
        // negative.
        if (id == LibCuLng && type != DtypeIntegral && TypeHasAttr(type, Attr16Bit))
            value &= 0xFFFF;
        // The constant is handed over as a double, so the sign must be settled here: 0xFFFFFFFF
        // becomes -1.0 for a signed result and 4294967295.0 for an unsigned one. A double holds
        // every 32-bit integer exactly.
        const double number = IsSignedType(result) ? double(int32_t(value)) : double(value);
        return ExprTerm::NewConstant(block, result, number);
    }
    case LibCBit:
    case LibCNibble: {
        const int32_t result = id == LibCBit ? DtypeBit : DtypeNibble;
        // A real argument is not folded here; an integer one loses the bits that the narrow type
        // cannot hold.
        return IsIntegralOrMember(v1)
                   ? ExprTerm::NewConstant(block, result, DataTypeTruncate(result, word))
                   : nullptr;
    }
    // In this group of string conversions an unreadable text does not stop folding: StringInteger
    // gives 0 and the constant is 0. A number too large for the type is cut to its low bits.
    case LibCBitStr:
        return ExprTerm::NewConstant(block, DtypeBit,
                                     DataTypeTruncate(DtypeBit, StringInteger(v1)));
    case LibCByteStr:
        return ExprTerm::NewConstant(block, DtypeByte,
                                     DataTypeTruncate(DtypeByte, StringInteger(v1)));
    case LibCNibbleStr:
        return ExprTerm::NewConstant(block, DtypeNibble,
                                     DataTypeTruncate(DtypeNibble, StringInteger(v1)));
    // The cast wraps into the signed range: the text 40000 gives -25536.
    case LibCIntStr: return ExprTerm::NewConstant(block, DtypeInt, int16_t(StringInteger(v1)));
    case LibCLngStr: return ExprTerm::NewConstant(block, DtypeLong, int32_t(StringInteger(v1)));
    // The mask keeps the low 16 bits: the text 70000 gives 4464.
    case LibCuIntStr: return ExprTerm::NewConstant(block, DtypeUInt, StringInteger(v1) & 0xFFFF);
    case LibCuLngStr: return ExprTerm::NewConstant(block, DtypeULong, StringInteger(v1));
    case LibCSng:
    case LibCSngStr:
        if (IsString(v1)) return NewReal(block, StringReal(v1));
        // The choice goes by the class of the constant and not by the declared type, because it
        // decides how the stored word is to be read: with a sign, as a real or as an unsigned
        // number cut to its width.
        switch (v1->TermClass()) {
        case DtypeInt:
        case DtypeLong: return NewReal(block, double(int32_t(word)));
        case DtypeSng:
        case DtypeDoub: return NewReal(block, v1->Real());
        case DtypeIntegral: return NewReal(block, Number(v1));
        case DtypeByte:
        case DtypeUInt:
        case DtypeULong:
        case DtypeBit:
        case DtypeNibble:
        case DtypeEnumMbr: return NewReal(block, double(DataTypeTruncate(v1->TermClass(), word)));
        default: return nullptr;
        }
    case LibCType:
        // The low 16 bits are reread as unsigned, so -1 gives 65535.
        return IsIntegral(v1) ? ExprTerm::NewUnsignedInteger(block, word & 0xFFFF) : nullptr;
    case LibFixB:
    case LibFixUI: {
        // The value in the routine's own type: an operator around it computes in that type.
        if (!IsReal(v1)) return nullptr;
        // The value passes through a signed 64-bit integer because converting a negative double
        // directly to unsigned is undefined. The excess bits are then dropped: for LibFixB, 300.9
        // gives 44 and -1.7 gives 255.
        const uint32_t whole = uint32_t(int64_t(std::trunc(v1->Real())));
        return id == LibFixB ? ExprTerm::NewByte(block, whole & 0xFFu)
                             : ExprTerm::NewUnsignedInteger(block, whole & 0xFFFFu);
    }
    case LibFixI: {
        if (!IsReal(v1)) return nullptr;
        const double whole = std::trunc(v1->Real());
        // Unlike its unsigned relatives this one saturates, and symmetrically: 40000.0 gives 32767
        // and everything below -32767, -32768.0 included, gives -32767.
        return ExprTerm::NewInteger(block, whole > 32767.0    ? 32767
                                           : whole < -32767.0 ? -32767
                                                              : int32_t(whole));
    }
    case LibFixL:
        // A value beyond 32 bits keeps its low word: 3000000000.0 gives -1294967296.
        return IsReal(v1) ? ExprTerm::NewLong(block, int32_t(int64_t(std::trunc(v1->Real()))))
                          : nullptr;
    case LibFixUL:
        return IsReal(v1)
                   ? ExprTerm::NewUnsignedLong(block, uint32_t(int64_t(std::trunc(v1->Real()))))
                   : nullptr;
    case LibSignum: {
        ExprTerm* v = ConstArg(args, 0, wanted);
        const int32_t t = v->TermClass();
        if (IsReal(v)) {
            const double x = v->Real();
            // NaN counts as negative and gives -1. Zero is returned as it came in, so a negative
            // zero keeps its sign.
            return ExprTerm::NewConstant(block, t,
                                         x > 0                      ? 1.0
                                         : (x < 0 || std::isnan(x)) ? -1.0
                                                                    : x);
        }
        if (!IsIntegral(v)) return nullptr;
        const uint32_t value = DataTypeTruncate(t, v->Word());
        // An untyped integer is taken as signed here even without the negative mark, so the bits
        // 0xFFFFFFFF give -1; as a ULong the same bits give 1.
        if (IsSignedValue(v) || t == DtypeIntegral) {
            const int32_t s = int32_t(value);
            return ExprTerm::NewConstant(block, t, s < 0 ? -1.0 : s == 0 ? 0.0 : 1.0);
        }
        return ExprTerm::NewConstant(block, t, value == 0 ? 0.0 : 1.0);
    }
    case LibSngClass:
        return IsReal(v1) ? ExprTerm::NewByte(block, uint32_t(ClassifyReal(v1->Real()))) : nullptr;
    default: return nullptr;
    }
}

ExprTerm* LibFunc::EvaluateBytes(int32_t id, int32_t wanted, ExprList* args) {
    ExprTerm* v1 = ConstArg(args, 0);
    ExprTerm* v2 = ConstArg(args, 1);
    if (!v1) return nullptr;
    const int32_t type = TypeOf(args, 0);
    const bool real = IsReal(v1);
    const bool wide = real && DoublePattern(type);
    // From here on the extractors work on one bit pattern, whether it came from a real or an
    // integer. An integer fills only the low 32 bits.
    const uint64_t bits = real ? Pattern(v1->Real(), wide) : v1->Word();
    const bool integral = !real && IsWordIntegral(type);
    switch (id) {
    case LibLoByte:
        return real || integral ? ExprTerm::NewByte(block, uint32_t(bits & 0xFF)) : nullptr;
    case LibHiByte:
        // The high byte depends on the width of the type: an Int of 0x1234 gives 0x12, a Long of
        // 0x12345678 gives 0x12 from bits 24 to 31. An untyped 0x1234 is read as 32 bits wide and
        // gives 0.
        if (IsSmallIntegral(type)) return ExprTerm::NewByte(block, 0);
        if (type == DtypeInt || type == DtypeUInt)
            return ExprTerm::NewByte(block, uint32_t(bits >> 8) & 0xFF);
        if (wide) return ExprTerm::NewByte(block, uint32_t(bits >> 56));
        return real || integral ? ExprTerm::NewByte(block, uint32_t(bits >> 24) & 0xFF) : nullptr;
    case LibLoWord:
        // A Double pattern gives a signed word here, while the narrower values give an unsigned
        // one.
        if (wide) return ExprTerm::NewInteger(block, int16_t(bits & 0xFFFF));
        return real || integral ? ExprTerm::NewUnsignedInteger(block, uint32_t(bits & 0xFFFF))
                                : nullptr;
    case LibHiWord:
        // Types of at most 16 bits have no upper word, so the answer is zero whatever the sign of
        // the value; a negative Int does not give 0xFFFF.
        if (IsSmallIntegral(type) || type == DtypeInt || type == DtypeUInt)
            return ExprTerm::NewConstant(block, DtypeUInt, 0);
        if (wide) return ExprTerm::NewInteger(block, int16_t(bits >> 48));
        return real || integral
                   ? ExprTerm::NewConstant(block, DtypeUInt, double(uint32_t(bits) >> 16))
                   : nullptr;
    case LibMidWord:
        // The middle word of a Double pattern is bits 24 to 39.
        if (wide) return ExprTerm::NewUnsignedInteger(block, uint32_t(bits >> 24) & 0xFFFF);
        // The middle word of a 32-bit value straddles its two halves: 0x12345678 gives 0x3456.
        return real || integral ? ExprTerm::NewUnsignedInteger(block, uint32_t(bits >> 8) & 0xFFFF)
                                : nullptr;
    case LibMakeWord:
        // The first argument is the low byte: 0x34 and 0x12 make 0x1234. Higher bits of both are
        // masked off so that they cannot spill into the other half.
        return v2 ? ExprTerm::NewConstant(block, DtypeUInt,
                                          double(((v2->Word() & 0xFF) << 8) | (v1->Word() & 0xFF)))
                  : nullptr;
    case LibMakeDWord:
        // The same order as for LibMakeWord: 0x5678 and 0x1234 make 0x12345678.
        return v2 ? ExprTerm::NewConstant(
                        block, DtypeULong,
                        double(((v2->Word() & 0xFFFF) << 16) | (v1->Word() & 0xFFFF)))
                  : nullptr;
    case LibFlipBits: {
        if (type != DtypeByte) return nullptr;
        uint32_t flipped = 0;
        // Bit 0 moves to bit 7, bit 1 to bit 6 and so on: 0x05 sets 0x80 and 0x20 and becomes
        // 0xA0.
        for (int bit = 0; bit < 8; bit++)
            if (v1->Word() & (1u << bit)) flipped |= 0x80u >> bit;
        return ExprTerm::NewByte(block, flipped);
    }
    case LibShl:
    case LibShr: {
        ExprTerm* v = ConstArg(args, 0, wanted);
        // Without a wanted type the shift is done in the argument's own type; otherwise it is done
        // in the class the constant took when fetched for that type.
        const int32_t t = wanted == DtypeAny ? type : v->TermClass();
        if (!IsIntegral(v) || !IsIntegral(v2)) return nullptr;
        // The count is a Byte; one of 32 or more shifts every bit out, as the code does.
        const uint32_t count = v2->Word() & 0xFF;
        // An untyped integer shifts as the Long it is unless it is a larger constant.
        const bool signedShift = t == DtypeIntegral ? v->IntegralNumber() < 0 : IsSignedType(t);
        // The value is cut to its type before it is viewed as signed, so that a right shift brings
        // in copies of the right sign bit.
        const auto sign = int32_t(DataTypeTruncate(t, v->Word()));
        uint32_t shifted;
        // Counts of 32 and more are handled apart because such a shift is undefined in C++. To the
        // right, a signed value fills with its sign, so an Int of -8 shifted by 1 gives -4, and by
        // 40 gives -1; an unsigned one fills with zeros.
        if (id == LibShl)
            shifted = count >= 32 ? 0 : v->Word() << count;
        else if (signedShift)
            shifted = uint32_t(count >= 32 ? (sign < 0 ? -1 : 0) : sign >> count);
        else
            shifted = count >= 32 ? 0 : DataTypeTruncate(t, v->Word()) >> count;
        // Bits shifted past the width of the type are dropped afterwards: a Byte of 0xF0 shifted
        // left by 1 is 0x1E0 and becomes 0xE0.
        const uint32_t result = DataTypeTruncate(t, shifted);
        if (t == DtypeIntegral) return NewUntypedResult(block, result);
        return ExprTerm::NewConstant(block, t,
                                     IsSignedType(t) ? double(int32_t(result)) : double(result));
    }
    case LibParityCheck: {
        if (!v2) return nullptr;
        // The low bit of the second argument joins the low eight bits of the first, and the answer
        // is True when the number of ones is even: 0x03 with 0 gives True, with 1 gives False.
        uint32_t parity = v2->Word() & 1;
        for (int bit = 0; bit < 8; bit++) parity ^= (v1->Word() >> bit) & 1;
        return ExprTerm::NewBoolean(block, parity == 0);
    }
    case LibMax:
    case LibMin: {
        const bool max = id == LibMax;
        // Only the maximum fetches its operands in the wanted type; the minimum compares them as
        // they are written.
        ExprTerm* a = max ? ConstArg(args, 0, wanted) : v1;
        ExprTerm* b = max ? ConstArg(args, 1, wanted) : v2;
        if (!a || !b) return nullptr;
        int32_t first = TypeOf(args, 0), second = TypeOf(args, 1);
        // After this call first serves as the common type: it governs the truncation, the
        // signedness of the comparison and the type of the result.
        MinMaxTypes(args, first, second);
        if (IsReal(a) && IsReal(b) && TypeHasAttr(first, AttrReal)) {
            const double x = a->Real(), y = b->Real();
            // Comparisons with NaN are false, which would make both routines return the second
            // operand. This test keeps the second for the maximum but gives the first for the
            // minimum.
            if (std::isnan(x) || std::isnan(y)) return NewReal(block, max ? y : x);
            return NewReal(block, max ? (x > y ? x : y) : (x < y ? x : y));
        }
        // A pair of one real and one integer is not folded, nor is one whose common type does not
        // suit the values.
        if (!IsIntegral(a) || !IsIntegral(b) || !TypeHasAttr(first, AttrIntegral)) return nullptr;
        const uint32_t x = DataTypeTruncate(first, a->Word()),
                       y = DataTypeTruncate(first, b->Word());
        // The comparison follows the sign of the common type: the Int bits 0xFFFF are -1 and lose
        // a maximum against 1, while as a UInt they are 65535 and win it.
        const bool firstWins = IsSignedType(first)
                                   ? (max ? int32_t(x) > int32_t(y) : int32_t(x) < int32_t(y))
                                   : (max ? x > y : x < y);
        const uint32_t result = firstWins ? x : y;
        // Two untyped operands must give an untyped result, so that the surrounding expression can
        // still choose its type.
        if (TypeOf(args, 0) == DtypeIntegral && TypeOf(args, 1) == DtypeIntegral)
            return NewUntypedResult(block, result);
        return ExprTerm::NewConstant(
            block, first, IsSignedType(first) ? double(int32_t(result)) : double(result));
    }
    case LibIIf: {
        // The value chosen takes the second value's type: an untyped second value leaves the
        // result untyped, whichever value is chosen.
        int32_t as = TypeHasAttr(wanted, AttrValue) ? wanted : ResultType(args);
        // A literal type is no type to convert to; asking for any type leaves both constants in
        // their own class.
        if (TypeHasAttr(as, AttrLiteral)) as = DtypeAny;
        ExprTerm* condition = ConstArg(args, 0, DtypeBool);
        ExprTerm* a = ConstArg(args, 1, as);
        ExprTerm* b = ConstArg(args, 2, as);
        // All three arguments must be constant, even the one that is not chosen; otherwise the
        // call stays.
        if (!condition || !a || !b) return nullptr;
        // Only the low byte of the condition is tested, and any value in it but zero selects the
        // first choice.
        const ExprTerm& chosen = (condition->Word() & 0xFF) ? *a : *b;
        if (as == DtypeAny && IsIntegralValue(chosen.TermClass()))
            return NewUntypedResult(block, uint32_t(chosen.IntegralNumber()));
        return new ExprTerm(chosen);
    }
    default: return nullptr;
    }
}

ExprTerm* LibFunc::EvaluateStrings(int32_t id, ExprList* args) {
    ExprTerm* v1 = ConstArg(args, 0);
    ExprTerm* v2 = ConstArg(args, 1);
    ExprTerm* v3 = ConstArg(args, 2);
    if (!v1) return nullptr;
    const int32_t type = TypeOf(args, 0);
    // This first switch holds the routines that turn a number into text, or a string into its own
    // copy. The second one, further down, may rely on a String with text.
    switch (id) {
    case LibCStr: {
        char text[RealTextSize + 16];
        const uint32_t word = v1->Word();
        switch (type) {
        // Any word but zero is written as True.
        case DtypeBool: return ExprTerm::NewString(block, word ? "True" : "False", true);
        case DtypeByte:
        case DtypeUInt:
        case DtypeBit:
        case DtypeNibble:
        case DtypeEnumMbr:
        case DtypeEnum: std::snprintf(text, sizeof text, "%u", word); break;
        case DtypeInt:
        case DtypeLong: std::snprintf(text, sizeof text, "%ld", long(int32_t(word))); break;
        case DtypeULong:
            std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(word));
            break;
        case DtypeIntegral:
            // The mark decides between two texts for the same bits: 0xFFFFFFFF is written as -1 or
            // as 4294967295.
            if (IsSignedValue(v1))
                std::snprintf(text, sizeof text, "%ld", long(int32_t(word)));
            else
                std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(word));
            break;
        case DtypeSng:
        case DtypeDoub:
        case DtypeReal: FormatReal(v1->Real(), RealGeneralForm, text); break;
        case DtypeStr: return new ExprTerm(*v1);
        default: return nullptr;
        }
        return ExprTerm::NewString(block, text, true);
    }
    case LibCStrHex: {
        // Lower-case digits and leading zeros, as the run-time conversion writes them.
        char text[24];
        const uint32_t word = v1->Word();
        switch (type) {
        // True is written as ff, not as 01, whatever value the word holds.
        case DtypeBool: std::snprintf(text, sizeof text, "%02x", word ? 255u : 0u); break;
        case DtypeByte:
        case DtypeBit:
        case DtypeNibble: std::snprintf(text, sizeof text, "%02x", word & 0xFF); break;
        case DtypeInt:
        case DtypeUInt:
        case DtypeEnumMbr:
        // The mask removes the sign extension of a negative Int, so -1 is written as ffff and not
        // as eight digits.
        case DtypeEnum: std::snprintf(text, sizeof text, "%04x", word & 0xFFFF); break;
        case DtypeLong:
        case DtypeULong:
        case DtypeIntegral:
            std::snprintf(text, sizeof text, "%08lx",
                          static_cast<unsigned long>(DataTypeTruncate(type, word)));
            break;
        case DtypeSng:
        case DtypeDoub:
        case DtypeReal:
            // A real is written as its bit pattern, not its value: 1.0 gives 3f800000 as Single
            // and 3ff0000000000000 as Double. The buffer of 24 has room for the 16 digits and the
            // terminator.
            if (DoublePattern(type))
                std::snprintf(text, sizeof text, "%016llx",
                              static_cast<unsigned long long>(Pattern(v1->Real(), true)));
            else
                std::snprintf(text, sizeof text, "%08lx",
                              static_cast<unsigned long>(Pattern(v1->Real(), false)));
            break;
        default: return nullptr;
        }
        return ExprTerm::NewString(block, text, true);
    }
    case LibFmt: {
        if (!v2 || !IsIntegral(v2)) return nullptr;
        char text[RealTextSize];
        // An integer first argument is formatted as a real too; the second argument is handed on
        // as the form.
        FormatReal(Number(v1), int(v2->Word()), text);
        return ExprTerm::NewString(block, text, true);
    }
    case LibChr: {
        if (!IsIntegral(v1)) return nullptr;
        // Only the low byte counts, so 321 gives the letter A. The length of 1 is passed
        // explicitly so that character 0 is still a string of one character.
        const char c = char(v1->Word() & 0xFF);
        return ExprTerm::NewStringN(block, &c, 1);
    }
    default: break;
    }
    // Everything below works on the text of the first argument; other constants are left to the
    // next evaluator.
    if (!IsString(v1) || !v1->Text()) return nullptr;
    const std::string text = TextOf(v1);
    const int32_t length = int32_t(text.size());
    switch (id) {
    // The length in the call's own type, as the code computes it.
    case LibLen: return ExprTerm::NewConstant(block, ResolveTypeCode(row->result), double(length));
    case LibAsc: {
        int32_t at = 0;
        if (args->GetExpr(1)) {
            if (!v2 || !IsIntegral(v2)) return nullptr;
            // Positions count from 1. Zero, a negative number or one past the end leads to an
            // index at or beyond the length, which the next statement answers with 0: in ABC,
            // position 2 gives 66 and position 9 gives 0.
            at = int32_t(v2->Word()) > 0 ? int32_t(v2->Word()) - 1 : length;
        }
        return ExprTerm::NewByte(block, at < length ? uint8_t(text[size_t(at)]) : 0u);
    }
    case LibLeft:
    case LibRight: {
        if (!IsIntegral(v2)) return nullptr;
        // The count is read as unsigned, so a negative one becomes very large and takes the whole
        // text. Limiting it to the length also keeps the start for LibRight from going below zero:
        // 3 of ABCD starts at index 1.
        const int32_t n = std::min<int64_t>(v2->Word(), length);
        return NewText(block,
                       id == LibLeft ? text.substr(0, size_t(n)) : text.substr(size_t(length - n)));
    }
    case LibMid: {
        // A third argument that is present but not constant prevents folding; without this test it
        // would be mistaken for an omitted one.
        if (!IsIntegral(v2) || (args->GetExpr(2) && !IsIntegral(v3))) return nullptr;
        const int64_t start = int32_t(v2->Word());
        // An omitted count stands for 255 characters, so a longer rest is cut there.
        const int64_t count = v3 ? v3->Word() : 255;
        if (start <= 0 || start > length) return NewText(block, "");
        // The count is limited to what is left from the start position: in HELLO, a start of 4
        // with a count of 10 gives 2 characters, LO.
        const int64_t n = std::min<int64_t>(count, length - start + 1);
        return NewText(block, text.substr(size_t(start - 1), size_t(n)));
    }
    case LibLCase:
    case LibUCase: {
        std::string folded = text;
        for (char& c : folded) c = CaseFoldChar(c, id == LibUCase);
        return NewText(block, folded);
    }
    case LibTrim: {
        // Only blanks are trimmed; tabs and other white space at the ends stay.
        const size_t first = text.find_first_not_of(' ');
        // A text of blanks only has no first character to keep, and substr would throw for such a
        // position.
        if (first == std::string::npos) return NewText(block, "");
        return NewText(block, text.substr(first, text.find_last_not_of(' ') - first + 1));
    }
    case LibStrCompare: {
        if (!IsString(v2)) return nullptr;
        std::string a = text, b = TextOf(v2);
        const bool fold = v3 && (v3->Word() & 0xFF);
        int32_t result = 0;
        if (b.empty()) {
            // Against an empty second string the result is the length of the first, which is 0
            // when both are empty.
            result = int32_t(a.size());
        } else if (a.empty()) {
            // An empty first string gives -1 however long the second is, not the difference of the
            // lengths.
            result = -1;
        } else {
            // Both texts are folded to upper case, which also fixes the order against characters
            // between the two alphabets: an underscore sorts after every letter here.
            if (fold)
                for (std::string* s : {&a, &b})
                    for (char& c : *s) c = CaseFoldChar(c, true);
            const size_t n = std::min(a.size(), b.size());
            size_t i = 0;
            while (i < n && a[i] == b[i]) i++;
            // The result is a difference, not just a sign: abc against abd gives -1, and abc
            // against a gives 2. The bytes are compared as unsigned, so those above 127 sort after
            // the plain characters.
            result = i < n ? int32_t(uint8_t(a[i])) - int32_t(uint8_t(b[i]))
                           : int32_t(a.size()) - int32_t(b.size());
        }
        return ExprTerm::NewConstant(block, DtypeInt, result);
    }
    case LibStrFind: {
        if (!IsString(v2)) return nullptr;
        ExprTerm* v4 = ConstArg(args, 3);
        const std::string pattern = TextOf(v2);
        // An omitted start means 1; -1 marks a start that is given but not constant, which the
        // next line turns into a refusal to fold.
        const int64_t start = args->GetExpr(2) ? (v3 ? int64_t(v3->Word()) : -1) : 1;
        if (start < 0) return nullptr;
        // An empty pattern is found at once at the start position, even when that lies past the
        // end of the text or is 0.
        if (pattern.empty()) return ExprTerm::NewConstant(block, DtypeByte, double(start));
        // A start of 0 is not a position, and the answer is a Byte with all bits set, 255.
        if (start == 0)
            return ExprTerm::NewConstant(block, DtypeByte,
                                         DataTypeTruncate(DtypeByte, uint32_t(-1)));
        const bool fold = v4 && (v4->Word() & 0xFF);
        auto same = [&](char a, char b) {
            return fold ? CaseFoldChar(a, true) == CaseFoldChar(b, true) : a == b;
        };
        // The search stops at the last position where the whole pattern still fits, so the inner
        // loop cannot read past the text. In banana, the pattern an from position 3 is found at 4.
        for (int64_t at = start; at - 1 + int64_t(pattern.size()) <= length; at++) {
            size_t i = 0;
            while (i < pattern.size() && same(text[size_t(at - 1) + i], pattern[i])) i++;
            if (i == pattern.size()) return ExprTerm::NewConstant(block, DtypeByte, double(at));
        }
        // No match gives 0, which is also the answer for a start beyond the last fitting position.
        return ExprTerm::NewConstant(block, DtypeByte, 0);
    }
    default: return nullptr;
    }
}

ExprTerm* LibFunc::EvaluateTarget(int32_t id, int32_t wanted, ExprList* args) {
    Device* device = GetDevice();
    Expression* first = args ? args->GetExpr(0) : nullptr;
    // The term stays null for a compound argument; the size and bound cases then do not fold.
    auto* term = dynamic_cast<ExprTerm*>(first);
    switch (id) {
    case LibTargetHas: {
        ExprTerm* v1 = ConstArg(args, 0);
        if (!IsString(v1) || !GetCompiler()) return nullptr;
        // An empty name is not looked up and counts as not found.
        const LibRoutineRow* found =
            v1->TextLength() ? FindLibRoutine(TextOf(v1).c_str()) : nullptr;
        const bool avr = TargetIsAvr();
        // The answer is always a constant: an unknown name, a routine marked unsupported and one
        // reserved for the other kind of target all give False.
        const bool has = found && !(found->flags & LibUnsupported) &&
                         !((found->flags & LibAvrOnly) && !avr) &&
                         !((found->flags & LibEsp8266Only) && avr);
        return ExprTerm::NewBoolean(block, has);
    }
    case LibPortBit: {
        ExprTerm* v1 = ConstArg(args, 0, wanted);
        if (!IsIntegral(v1)) return nullptr;
        // With two arguments the code comes from the processor for that pair; with one it comes
        // from the device for a single pin. In both forms a missing device gives 0 rather than an
        // unfolded call.
        if (args->GetExpr(1)) {
            ExprTerm* v2 = ConstArg(args, 1, wanted);
            if (!IsIntegral(v2)) return nullptr;
            const uint32_t code = device && device->processor
                                      ? device->processor->PinCode(v1->Word(), v2->Word())
                                      : 0;
            return ExprTerm::NewConstant(block, DtypeByte, DataTypeTruncate(DtypeByte, code));
        }
        const uint32_t code = device ? device->PinPortBit(v1->Word(), true) : 0;
        return ExprTerm::NewConstant(block, DtypeByte, DataTypeTruncate(DtypeByte, code));
    }
    case LibPortMask: {
        ExprTerm* v1 = ConstArg(args, 0);
        if (!IsIntegral(v1) || !device) return nullptr;
        // The call needs a place for the port, but only the mask it returns is used here.
        int32_t port = 0;
        return ExprTerm::NewConstant(
            block, DtypeByte, DataTypeTruncate(DtypeByte, device->PinInfo(v1->Word(), port)));
    }
    case LibMemAddress:
    case LibMemAddressU:
    // The argument is not evaluated for its value: the flag 4 goes with the same request in
    // CanEvaluate, and the address is taken as a UInt.
    case LibVarPtr: return first && !InFrame(first) ? first->GetConstValue(DtypeUInt, 4) : nullptr;
    case LibSizeOf:
    case LibSizeOfU: {
        const uint32_t size = term ? SizeOfArgument(term) : 0;
        // SizeOfArgument answers 0 when it knows no size, so 0 means not folded and not a size of
        // zero.
        if (!size) return nullptr;
        return id == LibSizeOf ? ExprTerm::NewInteger(block, int32_t(size))
                               : ExprTerm::NewUnsignedInteger(block, size);
    }
    case LibLBound:
    case LibUBound:
    case LibSpan: return term ? BoundTerm(id, term, args->GetExpr(1)) : nullptr;
    case LibNetAddress: {
        if (!args || args->Count() != 4) return nullptr;
        uint32_t address = 0;
        // Running from the last argument to the first leaves the first in the lowest byte: 1, 2,
        // 3, 4 gives 0x04030201. Each argument is cut to a byte before it joins.
        for (int32_t n = 3; n >= 0; n--) {
            ExprTerm* v = ConstArg(args, n, DtypeAnyIntegral);
            if (!IsIntegral(v)) return nullptr;
            address = (address << 8) | (v->Word() & 0xFF);
        }
        return ExprTerm::NewUnsignedLong(block, address);
    }
    default: return nullptr;
    }
}

// ---- Sizes and bounds ----

uint32_t LibFunc::SizeOfArgument(ExprTerm* term) {
    Symbol* symbol = term ? term->GetSymbol() : nullptr;
    if (!symbol) return 0;
    switch (symbol->Kind()) {
    // An enumeration has the size of the storage type shared by all of them, not one of its own.
    case SymEnum: return DataTypeSize(DtypeEnum);
    case SymConstant:
    case SymStruct:
    case SymClass: return symbol->DataSize();
    default: break;
    }
    auto* variable = AsVariable(symbol);
    if (!variable) return 0;
    // For variables the order of the tests matters: a scalar gives its storage, an array named
    // without subscripts the whole array, and only a subscripted array goes on to the size of one
    // element.
    if (variable->DimensionCount() == 0) return variable->StorageSize();
    if (term->ArgCount() == 0) return variable->ArraySize();
    const int32_t kind = symbol->Kind();
    if (kind == SymStructRef || kind == SymClassRef) return variable->ElementSize();
    // An element of a user-defined type has the size that type declares; the basic type of the
    // variable would not tell it.
    if (UserType* type = variable->GetUserType(true)) return type->DataSize();
    return DataTypeSize(variable->DataType());
}

ExprTerm* LibFunc::BoundTerm(int32_t id, ExprTerm* array, Expression* dimension) {
    auto* variable = array ? AsVariable(array->GetSymbol()) : nullptr;
    Block* where = array ? array->GetBlock() : nullptr;
    // Something that is not a variable, or has no dimensions, has the bound 0 and still folds.
    if (!variable || variable->DimensionCount() == 0) return ExprTerm::NewInteger(where, 0);
    ExprTerm* n = dimension ? dimension->GetConstValue(DtypeAny) : nullptr;
    // Dimensions count from 1 in the call and from 0 in the variable. A dimension that is omitted,
    // zero or not an integer means the first one; a negative one becomes a very large index and is
    // answered with 0 by the next test.
    const uint32_t index =
        n && IsIntegralValue(n->TermClass()) && n->Word() > 0 ? n->Word() - 1 : 0;
    if (index >= variable->DimensionCount()) return ExprTerm::NewInteger(where, 0);
    // The bounds are 16-bit signed numbers, so the cast restores a negative one: 0xFFFB is -5.
    const int16_t low = int16_t(variable->LowBound(index));
    const int16_t high = int16_t(variable->HighBound(index));
    // The span includes both ends: -5 to 5 gives 11. It is computed in a wider type, so the full
    // range of 65536 does not overflow.
    const int32_t value = id == LibLBound ? low : id == LibUBound ? high : high - low + 1;
    return ExprTerm::NewInteger(where, value);
}
