// C text of library calls: the runtime function of the row with the arguments by the
// row's argument forms, the cases of numbers, bytes, strings, memory and the system whose
// form differs, the conversions, and the side records a call leaves for the native build.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/util/numbers.h"
#include "common/util/strings.h"
#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/core/flagwords.h"
#include "compiler/core/module.h"
#include "compiler/model/sysvariable.h"
#include "compiler/model/variable.h"
#include "compiler/routines/libcall.h"
#include "compiler/routines/libfunc.h"
#include "compiler/target/codegen.h"
#include "compiler/target/device.h"
#include "compiler/tree/binary.h"
#include "compiler/tree/ctext.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/miscstmt.h"
#include "compiler/tree/term.h"
#include "compiler/tree/unary.h"

namespace {

// Turns a library call into C text. EmitCCall offers the routine's id to a chain of writers,
// conversions first, then numbers, strings, memory and the system, and the first that returns true
// has written the call; if none does, the row's C name and argument forms give the text. The
// writers share a CCall, which bundles routine, generator, arguments and buffer and carries back
// the link symbol and interrupt number for EmitCCall to record on the caller. The type of the
// written value travels back through the result reference. EmitCCharOfMid, EmitStrSet and
// EmitDebugPrintItem write their special forms without passing through EmitCCall.
constexpr double Pi = 3.14159265358979323846;

// Double is the floating type of the target and of a Double or untyped real argument.
bool DoubleForm(int32_t type) {
    // Both tests count: on a target whose floating type is Single even a Double argument is no
    // double in C, so EmitCNumber must pick the vdFloat functions for it.
    return TargetDoubleType == DtypeDoub && (type == DtypeDoub || type == DtypeReal);
}

// A character's position is written in its own type when a Byte, else as a Word.
int32_t PositionType(Expression* position) {
    // The null test serves Asc, whose position may be left out. CharReader and the code that then
    // writes the position must both go by this function, or the reader that counts in bytes would
    // be handed a Word.
    return position && position->DataType() == DtypeByte ? DtypeByte : DtypeUInt;
}

// The reader of one character of a String: a variable's value owns nothing to free, so
// its read is made in line with no call (and a loop's scan keeps the variable in
// registers); an allocated variable's characters lie in RAM, with no kind to test, and a
// Byte position is counted in bytes.
const char* CharReader(Expression* text, Expression* position) {
    // The tests run from the general to the special: text that is no named RAM string gets
    // vdStrChar, a named one that is not on the heap vdStrCharLent, and a heap string one of two
    // readers by its position. Each name ends with its opening parenthesis, so the caller goes on
    // with the string, a comma and the position and must write the closing one.
    Variable* variable = CNamedRamString(text);
    if (!variable) return "vdStrChar(";
    if (!CHeapString(variable)) return "vdStrCharLent(";
    return PositionType(position) == DtypeByte ? "vdStrCharHeapByte(" : "vdStrCharHeap(";
}

}  // namespace

// ---- The pieces of a call ----

LibCall::LibCall(LibFunc* routine, CodeGen* gen, ExprList* args, Code* out)
    : routine(routine), gen(gen), args(args), out(out) {}

// Without an argument list the answer is null here and 0 in Count, so the writers need not test
// the list itself.
Expression* LibCall::Arg(int32_t n) const { return args ? args->GetExpr(n) : nullptr; }
int32_t LibCall::Count() const { return args ? args->Count() : 0; }

// A missing argument gives DtypeUndefined, which lets EmitCGeneral and EmitCConversion read the
// type of argument 0 before they have tested that it exists.
int32_t LibCall::TypeOf(int32_t n) const {
    Expression* argument = Arg(n);
    return argument ? argument->DataType() : DtypeUndefined;
}

// Null means that the argument is missing or has no constant value. The callers here only read the
// term and do not delete it, unlike the terms that the bounds and sizes create for themselves.
ExprTerm* LibCall::Const(int32_t n) const {
    Expression* argument = Arg(n);
    return argument ? argument->GetConstValue(DtypeAny) : nullptr;
}

// A missing argument writes nothing at all. Where C needs an operand, the writer has to check the
// count first or use GenOr.
void LibCall::Gen(int32_t n, int32_t type) const {
    if (Expression* argument = Arg(n)) argument->GenerateCode(gen, type, out, 0);
}

bool LibCall::IsRealArg(int32_t n) const { return IsRealType(TypeOf(n)); }

// Null for a compound expression, for a term without a variable and for a missing argument; the
// last needs no test of its own, since dynamic_cast of a null pointer is null.
ExprTerm* LibCall::NameTerm(int32_t n) const {
    auto* term = dynamic_cast<ExprTerm*>(Arg(n));
    return term && term->VariableOf() ? term : nullptr;
}

// The caller may be null, as it is from EmitDebugPrintItem. EmitCCall and EmitDebugPrintItem pass
// a scratch buffer as out, but EmitCCharOfMid passes the final one and therefore has to decide
// before it writes anything.
CCall::CCall(LibFunc* routine, CodeGen* gen, ExprList* args, Code* out, Procedure* caller)
    : LibCall(routine, gen, args, out), caller(caller) {}

void CCall::Put(const char* text) const { out->Append(text); }

// Unlike Gen, this names no type to convert to; StrFind writes its second argument this way.
void CCall::Text(int32_t n) const {
    Expression* argument = Arg(n);
    if (argument) argument->EmitText(gen, out);
}

// The text given is a format, so anything that may hold a percent sign of its own, such as the
// pattern of CType, goes through Put instead.
void CCall::Printf(const char* format, ...) const {
    va_list values;
    va_start(values, format);
    out->VPrintf(format, values);
    va_end(values);
}

// A compound expression writes its own parentheses when asked; a term is enclosed here.
void CCall::Paren(int32_t n, int32_t type) const {
    // The flag is set on both paths, so that one left from an earlier use cannot add a second
    // pair. The parentheses matter because callers put a cast or an operator next to the text:
    // "(uint8_t)" before a bare "a + b" would bind to a alone.
    Expression* argument = Arg(n);
    if (!argument) return;
    const bool term = argument->Kind() == ExprKindTerm;
    if (term) out->Append("(");
    argument->SetParenthesise(!term);
    argument->GenerateCode(gen, type, out, 0);
    if (term) out->Append(")");
}

// The default is written as it stands, with no conversion to the type, so it must already be a
// valid C operand for that parameter.
void CCall::GenOr(int32_t n, int32_t type, const char* text) const {
    if (Arg(n))
        Gen(n, type);
    else
        Put(text);
}

// The comma is written in both cases, so the C call keeps its full number of parameters: StrFind
// with two arguments ends in ", 1, VD_FALSE".
void CCall::NextOr(int32_t n, int32_t type, const char* text) const {
    Put(", ");
    GenOr(n, type, text);
}

// Only an untyped integer is given a type; all others keep theirs, and the type used is returned.
// The program memory calls pass DtypeULong for the untyped case.
int32_t CCall::Own(int32_t n, int32_t untyped) const {
    int32_t type = TypeOf(n);
    if (type == DtypeIntegral) type = untyped;
    Gen(n, type);
    return type;
}

// ---- The call ----

int32_t LibFunc::EmitCCall(CodeGen* gen, int32_t wanted, Procedure* caller, ExprList* args,
                           Code* out, bool argsOnly) {
    // An argument list knows its procedure, so a call made without a caller can still have its
    // link symbols recorded. If both are missing, the text is written all the same and nothing is
    // recorded.
    if (!caller && args) caller = args->GetProcedure();
    if (caller && UsesPinTable(args)) caller->AddLinkSyms("pinTable");
    const int32_t id = ResolveRoutineId(row->routineId);
    int32_t result = ResolveTypeCode(row->result);
    // A function's arguments are computed in TQVM order, but for the variables the
    // routine names (it may store into them, or read them where they lie).
    std::vector<CSequence::Slot> slots;
    // A Sub, or a request for the arguments only, leaves the slots empty. The last member of a
    // slot is false for a bare variable and true for every other argument, so "f(a, g(b))" gives
    // false, then true.
    for (ExprList* node = result != DtypeSub && !argsOnly ? args : nullptr; node;
         node = node->Next()) {
        auto* term = dynamic_cast<ExprTerm*>(node->GetExpression());
        slots.push_back({nullptr, node, !(term && term->VariableOf())});
    }
    // The sequence takes over the slots before any argument is generated. The call is built in the
    // scratch buffer meanwhile, and out gets it only when order.Write is handed the finished text.
    CSequence order(std::move(slots));
    Code text(out->codeType);
    CCall call(this, gen, args, &text, caller);
    // Each writer gets the call only if the ones before it returned false. Nothing is rolled back
    // in between, so a writer must return false before it puts anything into the buffer, or the
    // next one would append to a half-written call. A request for arguments only skips them all
    // and goes to the row's forms.
    bool handled = id >= 1 && id <= 327 && !argsOnly;
    if (handled) handled = EmitCConversion(call, id, wanted, result);
    if (!handled && id >= 1 && id <= 327 && !argsOnly)
        handled = EmitCGeneral(call, id, wanted, result);
    if (!handled && id >= 1 && id <= 327 && !argsOnly) handled = EmitCComm(call, id, result);
    if (!handled && id >= 1 && id <= 327 && !argsOnly) handled = EmitCDevice(call, id, result);
    if (!handled) {
        if (!argsOnly) {
            if (!row->cName) Fault("missing code generator for %s");
            text.Printf("%s(", row->cName);
        }
        // The row's raw code goes in, not the resolved result: WriteArguments compares it with
        // ResultArg1 and then returns the type of the first form letter, so a first letter "l"
        // makes the call a Long.
        result = WriteArguments(gen, &text, row->result, args);
        if (row->minimumFirmware) RequireVersion(row->minimumFirmware);
        if (!argsOnly) text.Append(")");
    }
    order.Write(&text, out);
    if (caller) {
        // These are read after the writers have run, because the writers set them on the way:
        // PutEEPROM leaves "pmWrite", for example. The row's own symbol is added besides, not
        // instead.
        if (call.link) caller->AddLinkSyms(call.link);
        if (row->linkSymbol) caller->AddLinkSyms(row->linkSymbol);
        if (call.isr) {
            caller->AddSystemIsrs(call.isr);
            if (call.isr == 10) caller->AddLinkSyms("swUART");
        }
    }
    return result;
}

// ---- Numbers, bytes, strings, memory and the system ----

bool LibFunc::EmitCGeneral(CCall& call, int32_t id, int32_t wanted, int32_t& result) {
    // A case that lacks an argument it needs returns true with nothing written, so the call does
    // not fall through to the row's form. The result comes in as the row's resolved type, and a
    // case sets it when the C expression has another.
    const int32_t type = call.TypeOf(0);
    const bool missing = !call.Arg(0);
    switch (id) {
    case LibAbs: {
        if (missing) return true;
        ExprTerm* value = call.Const(0);
        // An untyped constant is folded at once. The sign comes from IntegralNumber, but the
        // negation is done on the unsigned word, where it cannot overflow: -5 is 0xFFFFFFFB and
        // becomes 5, while 0x80000000 stays itself.
        if (type == DtypeIntegral && value) {
            const bool negative = value->IntegralNumber() < 0;
            call.gen->EmitInteger(negative ? 0u - value->Word() : value->Word(), true, call.out,
                                  true);
            result = DtypeLong;
        } else if (type == DtypeInt || type == DtypeLong || type == DtypeIntegral) {
            // The runtime's absolute value leaves the lowest value itself, as TQVM code does.
            const int32_t t = type == DtypeInt ? DtypeInt : DtypeLong;
            call.Put(t == DtypeInt ? "vdAbsI(" : "vdAbsL(");
            call.Gen(0, t);
            call.Put(")");
            result = t;
        } else if (IsRealType(type)) {
            call.Put("fabs(");
            call.Gen(0, type);
            call.Put(")");
            result = DtypeSng;
        } else {
            // The unsigned types that end up here have no sign to drop, so the value is written
            // without a call, in parentheses to stay one operand.
            call.Paren(0, type);
            result = type;
        }
        return true;
    }
    case LibMax:
    case LibMin: {
        if (call.Count() < 2) return true;
        int32_t first = type, second = call.TypeOf(1);
        // The two types are settled together before a name is picked. The function then follows
        // the first type alone, each argument is generated in its own settled type, and the first
        // becomes the type of the result.
        MinMaxTypes(call.args, first, second);
        const bool max = id == LibMax;
        const char* name = "";
        if (TypeIsOneOf(first, {DtypeByte, DtypeBit, DtypeNibble}))
            name = max ? "vdMaxB" : "vdMinB";
        if (first == DtypeInt) name = max ? "vdMaxI" : "vdMinI";
        if (first == DtypeLong) name = max ? "vdMaxL" : "vdMinL";
        if (first == DtypeUInt) name = max ? "vdMaxU" : "vdMinU";
        if (first == DtypeULong) name = max ? "vdMaxD" : "vdMinD";
        if (IsRealType(first)) name = max ? "vdMaxF" : "vdMinF";
        call.Printf("%s(", name);
        call.Gen(0, first);
        call.Put(", ");
        call.Gen(1, second);
        call.Put(")");
        result = first;
        return true;
    }
    case LibSignum: {
        if (missing) return true;
        const char* name = "";
        // An untyped integer is the Long TQVM code takes it for.
        const int32_t t = type == DtypeIntegral ? int32_t{DtypeLong} : type;
        if (TypeIsOneOf(t, {DtypeByte, DtypeBit, DtypeNibble, DtypeUInt, DtypeULong}))
            name = "vdSigD";
        if (t == DtypeInt || t == DtypeLong) name = "vdSigL";
        if (IsRealType(t)) name = "vdSigF";
        call.Printf("%s(", name);
        call.Gen(0, t);
        call.Put(")");
        result = type;
        return true;
    }
    case LibShl:
    case LibShr: {
        if (call.Count() < 2) return true;
        // An untyped value gets its compute type, and an untyped count then takes the type of the
        // value. The value's type also sets the width that the count is measured against.
        const int32_t t = type == DtypeIntegral ? UntypedComputeType(call.Arg(0)) : type;
        const int32_t u = call.TypeOf(1) == DtypeIntegral ? t : call.TypeOf(1);
        // A shift to the left wraps around in the value's type.
        const bool left = id == LibShl && IsCArithType(t);
        // OpenCArith reports whether it has opened a parenthesis, and closing remembers that for
        // the end of the case. A right shift, or a type that is no C arithmetic type, does not
        // reach it.
        const bool closing = left && OpenCArith(call.out, t, CArithShl, 0, false);
        // A count that is no constant below the width may shift every bit out, which C
        // leaves undefined: the runtime's shift takes it as the TQVM code does.
        ExprTerm* count = call.Const(1);
        // The count is compared as an unsigned word, so a negative constant is a huge number and
        // fails the test too. For an UnsignedInteger of two bytes the limit is 16: a count of 3
        // gives "(v) << (3)", a count of 16 the runtime's function.
        const bool plain =
            count && IsIntegralValue(count->TermClass()) && count->Word() < 8 * DataTypeSize(t);
        if (!plain) {
            call.Printf("%s(", CShiftName(id == LibShl, t));
            call.Gen(0, t);
            call.Put(", ");
            call.Gen(1, DtypeByte);
            call.Put(")");
        } else {
            if (left && CWraps(t, CArithShl)) call.Printf("(%s)", CWrapTypeName(t));
            call.Paren(0, t);
            call.Printf(" %s ", id == LibShl ? "<<" : ">>");
            call.Paren(1, u);
        }
        if (closing) call.Put(")");
        result = t;
        return true;
    }
    case LibDegToRad:
    case LibRadToDeg: {
        if (missing) return true;
        // The factor is about 0.0174533 for degrees to radians and 57.29578 the other way, so 180
        // degrees give 3.14159.
        const double k = id == LibDegToRad ? Pi * (1.0 / 180.0) : 180.0 / Pi;
        // NewReal takes the double as two 32-bit halves, the low one first. Copying with memcpy
        // reads the bits without breaking C++'s aliasing rules.
        uint64_t bits;
        std::memcpy(&bits, &k, sizeof bits);
        // The product is built as a tree and generated like an expression of the program. It gets
        // a clone, so that the call's own argument does not become part of this temporary tree.
        ExprBinary product(OpMul, call.Arg(0)->Clone(true),
                           ExprTerm::NewReal(block, uint32_t(bits), uint32_t(bits >> 32)),
                           call.Arg(0)->GetBlock(), DtypeSng);
        product.GenerateCode(call.gen, DtypeSng, call.out, 0);
        result = DtypeSng;
        return true;
    }
    case LibIIf: {
        if (call.Count() < 3) return true;
        // The type wanted by the context wins if it is a value type, then the type found from the
        // arguments, and last, if that is still untyped, the pair type of the two branches. Both
        // branches are generated in this one type, since the C expression can have only one.
        int32_t w = TypeHasAttr(wanted, AttrValue) ? wanted : ResultType(call.args);
        if (w == DtypeIntegral) w = UntypedPairType(call.Arg(1), call.Arg(2));
        // VD_IIF is handed the name of the type as its first argument; a String selection goes
        // through a function that needs none.
        if (w == DtypeStr)
            call.Put("vdStrSelect(");
        else
            call.Printf("VD_IIF(%s, ", DataTypeCName(w));
        call.Gen(0, DtypeBool);
        call.Put(", ");
        call.Gen(1, w);
        call.Put(", ");
        call.Gen(2, w);
        call.Put(")");
        result = w;
        return true;
    }
    case LibLBound:
    case LibUBound:
    case LibSpan:
    case LibSizeOf:
    case LibSizeOfU: {
        auto* term = dynamic_cast<ExprTerm*>(call.Arg(0));
        // A size can be asked of any expression and is 0 when the argument is no term, but a bound
        // needs a term and writes nothing without one. Either way the value is a new term, owned
        // and deleted here, and is generated directly in the wanted type.
        const bool size = id == LibSizeOf || id == LibSizeOfU;
        if (!size && !term) return true;
        ExprTerm* value =
            size ? ExprTerm::NewInteger(block, term ? int32_t(SizeOfArgument(term)) : 0)
                 : BoundTerm(id, term, call.Arg(1));
        value->GenerateCode(call.gen, wanted, call.out, 0);
        delete value;
        result = wanted;
        return true;
    }
    case LibMemAddress:
    case LibMemAddressU:
    case LibVarPtr:
        if (missing) return true;
        // The cast is to the type the row declares, so the result stays as it came in.
        call.Printf("(%s)", DataTypeCName(result));
        call.Gen(0, DtypeRef);
        return true;
    case LibLoByte:
    case LibLoWord:
        if (missing) return true;
        // The cast alone keeps the low part: LoByte of 0x1234 is 0x34. A real goes through
        // vdFloatBytes first, because casting a C float converts its value, 2.7 to 2, instead of
        // picking bits out of it.
        call.Printf("(%s)", id == LibLoByte ? "uint8_t" : "uint16_t");
        if (IsRealType(type)) {
            call.Put("vdFloatBytes(");
            call.Gen(0, type);
            call.Put(")");
        } else {
            call.Paren(0, type);
        }
        return true;
    case LibHiByte:
    case LibHiWord:
    case LibMidWord: {
        if (missing) return true;
        const int32_t t = type == DtypeIntegral ? int32_t{DtypeULong} : type;
        const bool eight = TypeHasAttr(t, Attr8Bit) || t == DtypeBool;
        // A part that the type does not have is written as a literal 0, and the argument is then
        // not generated at all. HiWord is 0 for types of 8 and 16 bits, HiByte and MidWord only
        // for those of 8 bits and Boolean.
        const bool zero = id == LibHiByte   ? eight
                          : id == LibHiWord ? eight || TypeHasAttr(t, Attr16Bit)
                                            : eight;
        if (zero) {
            call.Put("0");
            return true;
        }
        // The second parenthesis encloses the whole shift, so the cast cuts the shifted value and
        // drops any sign bits that came in. For the Long 0x12345678, HiByte shifts by 24 and gives
        // 0x12, HiWord by 16 and gives 0x1234, and MidWord by 8, which leaves 0x123456, cut to
        // 0x3456.
        call.Printf("(%s)(", id == LibHiByte ? "uint8_t" : "uint16_t");
        if (IsRealType(t)) {
            call.Put("vdFloatBytes(");
            call.Gen(0, t);
            call.Put(")");
        } else {
            call.Paren(0, t);
        }
        if (id == LibHiByte)
            call.Put(
                TypeIsOneOf(t, {DtypeByte, DtypeInt, DtypeUInt, DtypeBit, DtypeNibble, DtypeEnum})
                    ? " >> 8"
                    : " >> 24");
        else
            call.Printf(" >> %u", id == LibHiWord ? 16u : 8u);
        call.Put(")");
        return true;
    }
    case LibMakeString:
        if (call.Count() < 2) return true;
        call.Put("vdMakeString((char *)");
        call.Paren(0, DtypeUInt);
        call.Put(", ");
        call.Gen(1, DtypeUInt);
        call.Put(", VD_TMP_STR)");
        return true;
    // The argument is not read: in C text the answer is a constant.
    case LibTargetHas: call.Put("0"); return true;
    case LibCPUsleep:
        // A given argument has 0x80 added by "or", so 3 arrives as 0x83, while a missing one
        // arrives as plain 0. The parentheses keep a compound argument together in front of the
        // operator.
        call.Put("vdCPUSleep(");
        if (missing) {
            call.Put("0");
        } else {
            call.Paren(0, DtypeByte);
            call.Put(" | 0x80");
        }
        call.Put(")");
        return true;
    // The chain goes on by direct calls: ids unknown here pass to the strings and memory, from
    // there to the system, and a false from that one comes back to EmitCCall.
    default: return EmitCStringsAndMemory(call, id, result);
    }
}

// Writes Mid with a constant count of 1 as the read of one character, with no string made. It
// returns false, with nothing written, for another routine, for a list that has not exactly three
// arguments, and for a count that is not the integral constant 1, so the caller can still write
// the call the ordinary way.
bool LibFunc::EmitCCharOfMid(CodeGen* gen, Code* out, ExprList* args) {
    if (!WritesC(gen) || ResolveRoutineId(row->routineId) != LibMid) return false;
    CCall call(this, gen, args, out, args ? args->GetProcedure() : nullptr);
    const ExprTerm* count = call.Count() == 3 ? call.Const(2) : nullptr;
    if (!count || !IsIntegralType(count->DataType()) || count->Word() != 1) return false;
    call.Put(CharReader(call.Arg(0), call.Arg(1)));
    call.Gen(0, DtypeStr);
    call.Put(", ");
    call.Gen(1, PositionType(call.Arg(1)));
    call.Put(")");
    return true;
}

// No case here changes the result; it is only passed on to EmitCSystem, and the type stays the one
// of the row. As in EmitCGeneral, a call with too few arguments counts as handled and writes
// nothing, with Len as the exception.
bool LibFunc::EmitCStringsAndMemory(CCall& call, int32_t id, int32_t& result) {
    const bool missing = !call.Arg(0);
    switch (id) {
    // False for a missing argument or any other string sends Len on to the later writers and at
    // last to the row's own form.
    case LibLen:
        // A variable's value owns nothing to free: its length is read in line.
        if (missing || !CNamedRamString(call.Arg(0))) return false;
        call.Put("vdStrLenLent(");
        call.Gen(0, DtypeStr);
        call.Put(")");
        return true;
    case LibAsc:
        if (missing) return true;
        call.Put(CharReader(call.Arg(0), call.Arg(1)));
        call.Gen(0, DtypeStr);
        call.NextOr(1, PositionType(call.Arg(1)), "1");
        call.Put(")");
        return true;
    case LibLeft:
    case LibRight:
        if (call.Count() < 2) return true;
        call.Printf("vdStr%s(", id == LibLeft ? "Left" : "Right");
        call.Gen(0, DtypeStr);
        call.Put(", ");
        call.Gen(1, DtypeUInt);
        call.Put(")");
        return true;
    case LibMid:
        if (call.Count() < 2) return true;
        call.Put("vdStrMid(");
        call.Gen(0, DtypeStr);
        call.Put(", ");
        call.Gen(1, DtypeUInt);
        call.NextOr(2, DtypeUInt, "VD_STR_MAX");
        call.Put(")");
        return true;
    case LibLCase:
    case LibUCase:
        if (missing) return true;
        call.Put("vdStrCase(");
        call.Gen(0, DtypeStr);
        call.Printf(", VD_%s)", id == LibLCase ? "FALSE" : "TRUE");
        return true;
    case LibStrCompare:
        if (call.Count() < 2) return true;
        call.Put("vdStrCmp(");
        call.Gen(0, DtypeStr);
        call.Put(", ");
        call.Gen(1, DtypeStr);
        call.NextOr(2, DtypeBool, "VD_FALSE");
        call.Put(")");
        return true;
    case LibStrFind:
        if (call.Count() < 2) return true;
        call.Put("vdStrFind(");
        call.Gen(0, DtypeStr);
        call.Put(", ");
        call.Text(1);
        call.NextOr(2, DtypeByte, "1");
        call.NextOr(3, DtypeBool, "VD_FALSE");
        call.Put(")");
        return true;
    case LibStrReplace:
        if (call.Count() < 3) return true;
        call.Put("vdStrReplace(");
        for (int32_t n = 0; n < 3; n++) {
            if (n) call.Put(", ");
            call.Gen(n, DtypeStr);
        }
        call.NextOr(3, DtypeUInt, "1");
        // The cast gives 65535, the largest value that this Word parameter can hold.
        call.NextOr(4, DtypeUInt, "(uint16_t)-1");
        call.NextOr(5, DtypeBool, "VD_FALSE");
        call.Put(")");
        return true;
    case LibStrAddress: {
        if (missing) return true;
        // A named term has storage to refer to and is passed as a reference. A literal, a
        // function's result or a compound expression has none, so it is generated as a String
        // value and goes to the other function.
        auto* term = dynamic_cast<ExprTerm*>(call.Arg(0));
        const bool named =
            term && term->TermClass() != TermString && term->TermClass() != TermProcRef;
        call.Printf("(%s)%s(", DataTypeCName(TargetAddrType), named ? "vdStrPtr" : "vdStrAddr");
        call.Gen(0, named ? DtypeRef : DtypeStr);
        call.Put(")");
        return true;
    }
    case LibFmt:
        if (call.Count() < 2) return true;
        call.Put("vdFloatToString(");
        call.Gen(0, DtypeSng);
        call.Put(", ");
        call.Gen(1, DtypeInt);
        call.Put(")");
        return true;
    case LibBlockMove:
        if (call.Count() < 3) return true;
        // The runtime takes the arguments the other way round from the program: number 2, then
        // number 1, and number 0 last.
        call.Put("vdMemMove((void *)");
        call.Paren(2, TargetAddrType);
        call.Put(", (void *)");
        call.Paren(1, TargetAddrType);
        call.Put(", ");
        call.Gen(0, DtypeUInt);
        call.Put(")");
        return true;
    case LibMemSet:
        if (call.Count() < 3) return true;
        call.Put("vdMemSet((void *)");
        call.Paren(0, TargetAddrType);
        call.Put(", ");
        // Argument 2, the Byte, goes before argument 1, the Word, which is the order of memset in
        // C.
        call.Gen(2, DtypeByte);
        call.Put(", ");
        call.Gen(1, DtypeUInt);
        call.Put(")");
        return true;
    case LibMemFind:
    case LibProgMemFind:
        if (call.Count() < 3) return true;
        // Only the first argument differs between the two searches: a RAM address is generated as
        // the target's address type, one in program memory keeps its own type inside VD_PROG_MEM.
        // The rest of the call is shared.
        if (id == LibMemFind) {
            call.Put("vdMemFind(");
            call.Gen(0, TargetAddrType);
        } else {
            call.Put("vdProgMemFind(VD_PROG_MEM(");
            call.Own(0, DtypeULong);
            call.Put(")");
        }
        call.Put(", ");
        call.Gen(1, DtypeUInt);
        call.Put(", ");
        call.Gen(2, DtypeByte);
        call.NextOr(3, DtypeBool, "0");
        call.Put(")");
        return true;
    case LibGetEEPROM:
    case LibPutEEPROM:
        if (call.Count() < 3) return true;
        call.Printf("vdProgMem%s(VD_PROG_MEM(", id == LibGetEEPROM ? "Read" : "Write");
        call.Own(0, DtypeULong);
        call.Put("), ");
        // With no type and no cast asked for, the address of a variable is written bare, which C
        // accepts for a void pointer. WriteTypedPointerArg still puts "(void *)" before a compound
        // expression, since that is generated as an address number.
        WritePointerArg(call.gen, call.out, call.Arg(1), 0, false);
        call.Put(", ");
        call.Gen(2, DtypeUInt);
        call.Put(")");
        // Only the write leaves this symbol; EmitCCall records it on the caller after the text is
        // done.
        if (id == LibPutEEPROM) call.link = "pmWrite";
        return true;
    case LibSystemAlloc:
        if (missing) return true;
        call.Printf("(%s)vdMemAlloc(", DataTypeCName(TargetAddrType));
        call.Gen(0, DtypeUInt);
        call.Put(")");
        return true;
    case LibSystemFree:
        if (missing) return true;
        call.Put("vdMemFree((void *)");
        call.Gen(0, TargetAddrType);
        call.Put(")");
        return true;
    case LibCByteArray:
        if (missing) return true;
        call.Put("(uint8_t *)");
        call.Gen(0, TargetAddrType);
        return true;
    case LibRAMpeek:
    case LibRAMpeekWord:
    case LibRAMpeekDword:
        if (missing) return true;
        call.Printf("*(%s *)", id == LibRAMpeek       ? "uint8_t"
                               : id == LibRAMpeekWord ? "uint16_t"
                                                      : "uint32_t");
        call.Paren(0, TermDataAddress);
        return true;
    case LibRAMpoke:
    case LibRAMpokeWord:
    case LibRAMpokeDword:
        if (call.Count() < 2) return true;
        // The value is argument 0 and the address argument 1, so the assignment names them in
        // reverse. The value is generated in the type that matches the width of the pointer.
        call.Printf("*(%s *)", id == LibRAMpoke       ? "uint8_t"
                               : id == LibRAMpokeWord ? "uint16_t"
                                                      : "uint32_t");
        call.Paren(1, TermDataAddress);
        call.Put(" = ");
        call.Gen(0, id == LibRAMpoke ? DtypeByte : id == LibRAMpokeWord ? DtypeUInt : DtypeULong);
        return true;
    case LibPersistentPeek:
        if (missing) return true;
        call.Put("vdPersistReadByte((uint8_t *)");
        call.Gen(0, TargetAddrType);
        call.Put(")");
        return true;
    case LibPersistentPoke:
        if (call.Count() < 2) return true;
        call.Put("vdPersistWriteByte((uint8_t *)");
        call.Gen(1, TargetAddrType);
        call.Put(", ");
        call.Gen(0, DtypeByte);
        call.Put(")");
        return true;
    case LibGetBit:
    case LibPutBit:
    case LibGetNibble:
    case LibPutNibble: {
        if (call.Count() < 2) return true;
        // Two flags build the four names: put and nibble together give "vdSetNib(", neither gives
        // "vdGetBit(". The put forms alone take a third argument, the value.
        const bool put = id == LibPutBit || id == LibPutNibble;
        const bool nibble = id == LibGetNibble || id == LibPutNibble;
        call.Printf("vd%s%s(", put ? "Set" : "Get", nibble ? "Nib" : "Bit");
        auto* term = dynamic_cast<ExprTerm*>(call.Arg(0));
        auto* registerVar = term ? dynamic_cast<SysVariable*>(term->GetSymbol()) : nullptr;
        // A device register gets a cast to its own type here, because the pointer is then asked
        // for without one.
        if (registerVar && registerVar->IsDeviceRegister())
            call.Printf("(%s *)", DataTypeCName(registerVar->DataType()));
        WritePointerArg(call.gen, call.out, call.Arg(0), 0, false);
        call.Put(", ");
        call.Gen(1, DtypeUInt);
        if (put) {
            call.Put(", ");
            call.Gen(2, DtypeByte);
        }
        call.Put(")");
        return true;
    }
    case LibSetBits:
    case LibToggleBits:
        if (call.Count() < 2) return true;
        call.Printf("%sBits(", id == LibSetBits ? "vdSet" : "vdToggle");
        // Here the cast is asked for, so even a wider variable reaches the function as a byte
        // pointer.
        WritePointerArg(call.gen, call.out, call.Arg(0), DtypeByte, true);
        call.Put(", ");
        call.Gen(1, DtypeByte);
        if (id == LibSetBits) {
            call.Put(", ");
            call.Gen(2, DtypeByte);
        }
        call.Put(")");
        return true;
    default: return EmitCSystem(call, id, result);
    }
}

// The last link of the chain that starts in EmitCGeneral; the result has no name because no case
// changes it. The device may be null, and then the names for other devices are chosen, vdDeviceSig
// and vdRunMonitorEx.
bool LibFunc::EmitCSystem(CCall& call, int32_t id, int32_t&) {
    Device* device = GetDevice();
    switch (id) {
    case LibSystemHeapHeadRoom:
        call.Put("vdHeapHeadRoom()");
        call.link = "initHeap";
        return true;
    case LibSystemHeapLimit: call.Put("VD_TYPECAST(uint16_t, vdHeapLimit)"); return true;
    case LibSystemHeapSize: call.Put("vdHeapSize()"); return true;
    case LibSystemDeviceID:
        if (!call.Arg(0)) return true;
        call.Printf("%s(", device && device->isTQDevice ? "vdDeviceId" : "vdDeviceSig");
        call.Gen(0, DtypeRef);
        call.Put(", VD_DEV_ID_MAX_LEN)");
        return true;
    case LibSerialNumber:
        if (!call.Arg(0)) return true;
        call.Put("vdVersionInfo(");
        call.Gen(0, DtypeRef);
        call.Put(", VD_SER_NUM_SIZE)");
        return true;
    case LibDisableInt: call.Put("vdDsblInt()"); return true;
    case LibEnableInt:
        if (!call.Arg(0)) return true;
        call.Put("vdRestInt(");
        call.Gen(0, DtypeByte);
        call.Put(")");
        return true;
    case LibNoOp: call.Put("vdNop()"); return true;
    case LibYield: call.Put("vdYield()"); return true;
    case LibLongJmp:
    case LibSetJmp:
        if (!call.Arg(0)) return true;
        call.Printf("%s(", id == LibLongJmp ? "longjmp" : "setjmp");
        // A cast text that starts with "*" is written as it stands instead of as "(T *)". The
        // address is turned into a jmp_buf pointer and dereferenced, since setjmp and longjmp take
        // the jmp_buf itself.
        WriteTypedPointerArg(call.gen, call.out, call.Arg(0), "*(jmp_buf *)(void *)", true);
        // Only longjmp has a second argument, the value that setjmp returns after the jump; C
        // turns a 0 there into 1.
        if (id == LibLongJmp) {
            call.Put(", ");
            call.Gen(1, DtypeUInt);
        }
        call.Put(")");
        return true;
    case LibVMCmdMode:
        if (device && device->isTQDevice) {
            call.Put("vdRunMonitor(");
            call.GenOr(0, call.TypeOf(0) == DtypeBool ? DtypeBool : DtypeByte, "VD_FALSE");
        } else {
            call.Put("vdRunMonitorEx(");
            call.GenOr(0, DtypeUInt, "0");
            call.NextOr(1, DtypeBool, "0");
        }
        call.Put(")");
        return true;
    default: return false;
    }
}

// ---- Conversions ----

// The C text of a number conversion to a target type, by the argument's own type.
void LibFunc::EmitCNumber(CCall& call, int32_t target, int32_t untyped) {
    // A String is converted by its own function and leaves at once. For an untyped integer the
    // caller supplies the type: ULong for a Byte target, Long for a real one and otherwise the
    // target itself, so that such a number passes unchanged below.
    int32_t t = call.TypeOf(0);
    if (t == DtypeStr) {
        EmitCStrToNum(call.gen, call.out, call.Arg(0), target);
        return;
    }
    if (t == DtypeIntegral) t = untyped;
    // This format leaves its parenthesis open, so each path that prints it has to close it once.
    const char* cast = "VD_TYPECAST(%s, ";
    auto close = [&] { call.Put(")"); };
    switch (target) {
    case DtypeByte:
        if (IsByteSizedType(t)) {
            call.Gen(0, t);
        } else if (IsWordSizedType(t) || t == DtypeLong || t == DtypeULong) {
            GenerateCByteLimit(call.gen, call.Arg(0), t, call.out);
        } else if (IsRealType(t)) {
            call.Put(DoubleForm(t) ? "vdDoubToByte(" : "vdFloatToByte(");
            call.Gen(0, t);
            close();
        }
        return;
    case DtypeInt:
    case DtypeLong:
    case DtypeUInt:
    case DtypeULong: {
        const char* name = DataTypeCName(target);
        // An Integer is no UnsignedInteger in C: only the unsigned words pass unchanged.
        if (t == target || (target == DtypeUInt && IsWordSizedType(t) && t != DtypeInt)) {
            call.Gen(0, t);
        } else if (IsByteSizedType(t) && target == DtypeUInt) {
            // C computes bytes in int, so a sum of 200 and 100 could arrive here as 300; the mask
            // brings it back to 44 before it becomes a Word.
            call.Printf(cast, name);
            call.Paren(0, t);
            call.Put(" & 0xff");
            close();
        } else if (IsByteSizedType(t) ||
                   (IsWordSizedType(t) && (target == DtypeLong || target == DtypeULong))) {
            // An Integer widens to an UnsignedLong by its 16 bits, as the VM and the
            // constant folding widen it.
            const bool signedWord = t == DtypeInt && target == DtypeLong;
            // The inner cast fixes width and sign before the value is widened. An Integer of -1
            // goes through int16_t to a Long and stays -1, but through uint16_t to an UnsignedLong
            // and becomes 65535.
            const char* from = IsByteSizedType(t) ? "uint8_t" : signedWord ? "int16_t" : "uint16_t";
            call.Printf("VD_TYPECAST(%s, (%s)", name, from);
            call.Paren(0, t);
            close();
        } else if (IsRealType(t)) {
            // A Long takes the runtime's result as it is; the other integers narrow or retype that
            // Long with a cast around it. Casting the float directly would be undefined in C for a
            // value outside the target's range, such as 70000.0 for a Word.
            if (target == DtypeLong) {
                call.Put(DoubleForm(t) ? "vdDoubToLong(" : "vdFloatToLong(");
                call.Gen(0, t);
                close();
                return;
            }
            call.Printf(cast, name);
            call.Put(target == DtypeInt && DoubleForm(t) ? "vdDoubToLong(" : "vdFloatToLong(");
            call.Gen(0, t);
            call.Put(")");
            close();
        } else if (IsWordSizedType(t) || t == DtypeLong || t == DtypeULong || t == DtypeInt) {
            call.Printf(cast, name);
            call.Gen(0, t);
            close();
        }
        return;
    }
    // Reached for the real targets. A real argument needs no cast, since C converts between float
    // and double by itself; bytes and words first get their exact C type, so that an Integer keeps
    // its sign and an UnsignedInteger stays positive.
    default: {
        const char* name = DataTypeCName(target);
        if (IsRealType(t)) {
            call.Gen(0, t);
        } else if (IsByteSizedType(t) || IsWordSizedType(t)) {
            call.Printf("VD_TYPECAST(%s, (%s)", name,
                        IsByteSizedType(t) ? "uint8_t"
                        : t == DtypeInt    ? "int16_t"
                                           : "uint16_t");
            call.Paren(0, t);
            close();
        } else if (t == DtypeLong || t == DtypeULong) {
            call.Printf(cast, name);
            call.Gen(0, t);
            close();
        }
        return;
    }
    }
}

// A number conversion may take the type its context wants instead of the row's, so a CInt used as
// a Long is written as one conversion to Long. The result then names that type, and the caller
// must go by it.
bool LibFunc::EmitCConversion(CCall& call, int32_t id, int32_t wanted, int32_t& result) {
    const bool bits = TypeIsOneOf(id, {LibCBit, LibCBitStr, LibCNibble, LibCNibbleStr});
    const bool numeric =
        TypeIsOneOf(id, {LibCByte, LibCByteStr, LibCInt, LibCIntStr, LibCLng, LibCLngStr, LibCSng,
                         LibCSngStr, LibCuInt, LibCuIntStr, LibCuLng, LibCuLngStr});
    const int32_t type = call.TypeOf(0);
    if (bits || numeric) {
        if (!call.Arg(0)) return true;
        int32_t target = ResolveTypeCode(row->result);
        // These comparisons rely on the numeric order of the type codes from DtypeByte to
        // DtypeDoub. For Bit and Nibble the range starts at DtypeInt, so a wanted Byte does not
        // replace their own type.
        if (bits ? wanted >= DtypeInt && wanted <= DtypeDoub
                 : wanted >= DtypeByte && wanted <= DtypeDoub)
            target = wanted;
        if (target == DtypeDoub && TargetDoubleType == DtypeSng) target = DtypeSng;
        if (!bits || target != ResolveTypeCode(row->result)) {
            const int32_t untyped = target == DtypeByte  ? DtypeULong
                                    : IsRealType(target) ? DtypeLong
                                                         : target;
            EmitCNumber(call, target, untyped);
            result = target;
            return true;
        }
        // Bit and Nibble keep the bits of their mask.
        if (type == DtypeStr) {
            EmitCStrToNum(call.gen, call.out, call.Arg(0), target);
            return true;
        }
        const int32_t t = type == DtypeIntegral ? int32_t{DtypeByte} : type;
        // A value that is real, or neither integral, Boolean nor an enumeration, is given no text,
        // and the result type is 0.
        if (IsRealType(t) || !TypeHasAttr(t, AttrIntegral | AttrBoolean | AttrEnum)) {
            result = 0;
            return true;
        }
        const uint32_t mask = TypeIsOneOf(id, {LibCBit, LibCBitStr}) ? 1 : 15;
        // This stays 0 if DataTypeMask does not fill it in, and then the mask is written. A Nibble
        // passed to CNibble has the right mask already and needs none, while a Byte of 0x5A gets
        // "& 0x0f" and becomes 0x0A.
        uint32_t own = 0;
        DataTypeMask(t, own);
        call.Put("VD_TYPECAST(uint8_t, ");
        if (own == mask || wanted == DtypeByte) {
            call.Gen(0, t);
        } else {
            call.Paren(0, t);
            call.Printf(" & 0x%02x", mask);
        }
        call.Put(")");
        return true;
    }
    switch (id) {
    case LibCBool:
        if (!call.Arg(0)) return true;
        // A Boolean or Byte passes as it is and the row's type stands. With callSiteFlag set, even
        // these go through VD_BOOL and the result becomes Boolean.
        if ((type == DtypeBool || type == DtypeByte) && !callSiteFlag) {
            call.Gen(0, type);
            return true;
        }
        call.Put("VD_BOOL(");
        call.Gen(0, DtypeByte);
        call.Put(")");
        result = DtypeBool;
        return true;
    case LibCStr: {
        if (!call.Arg(0)) return true;
        // Untyped numbers must get a type before the name is chosen, because the function is
        // picked by this type and the argument has to be generated in the same one.
        int32_t t = type == DtypeIntegral ? UntypedComputeType(call.Arg(0))
                    : type == DtypeReal   ? int32_t{DtypeSng}
                                          : type;
        const char* name = "";
        const char* suffix = "";
        if (t == DtypeBool) name = "vdBoolToString";
        if (TypeIsOneOf(t, {DtypeByte, DtypeBit, DtypeNibble})) name = "vdByteToString";
        if (t == DtypeInt) name = "vdIntToString";
        if (TypeIsOneOf(t, {DtypeUInt, DtypeEnumMbr, DtypeEnum})) name = "vdUintToString";
        if (t == DtypeLong) name = "vdLongToString";
        if (t == DtypeULong) name = "vdUlongToString";
        if (IsRealType(t)) {
            name = t == DtypeDoub && TargetDoubleType == DtypeDoub ? "vdDoubleToString"
                                                                   : "vdFloatToString";
            // Only the functions for reals take a precision, so this stays empty for all other
            // types.
            suffix = ", VD_DEF_PRECISION";
        }
        call.Printf("%s(", name);
        call.Gen(0, t);
        call.Printf("%s)", suffix);
        return true;
    }
    case LibCStrHex: {
        if (!call.Arg(0)) return true;
        const int32_t t = type == DtypeIntegral ? int32_t{DtypeLong}
                          : type == DtypeReal   ? int32_t{DtypeSng}
                                                : type;
        call.Put("vdCstrHex(");
        if (IsByteSizedType(t)) {
            call.Gen(0, t);
            call.Put(", 1)");
        } else if (IsWordSizedType(t)) {
            // The cast keeps a negative Integer from being widened with its sign: -1 is passed as
            // 0xFFFF. The number after the value is its size in bytes, here 2.
            if (TypeHasAttr(t, AttrSigned)) {
                call.Put("(uint16_t)");
                call.Paren(0, t);
            } else {
                call.Gen(0, t);
            }
            call.Put(", 2)");
        } else if (t == DtypeLong || t == DtypeULong) {
            call.Gen(0, t);
            call.Put(", 4)");
        } else if (IsRealType(t)) {
            // A Double is generated as a Single too, to match the four bytes announced to the
            // function.
            call.Put("vdFloatBytes(");
            call.Gen(0, DtypeSng);
            call.Put("), 4)");
        } else {
            Fault("unexpected built-in parameter type - %s");
        }
        return true;
    }
    case LibCType: call.Gen(0, DtypeUInt); return true;
    case LibCTypeStr: {
        ExprTerm* pattern = call.Const(1);
        if (!call.Arg(0) || !pattern || pattern->TermClass() != TermString) return true;
        const std::string text(pattern->Text() ? pattern->Text() : "",
                               size_t(pattern->TextLength()));
        // The argument takes the place of the first "$"; a later one stays in the text. Without
        // any, the pattern is put before the argument in parentheses: "a[$]" gives "a[x]", "foo"
        // gives "foo(x)", and an empty pattern leaves x alone.
        const size_t dollar = text.find('$');
        if (dollar != std::string::npos) {
            call.Put(text.substr(0, dollar).c_str());
            call.Gen(0, type);
            call.Put(text.substr(dollar + 1).c_str());
        } else {
            call.Put(text.c_str());
            if (!text.empty()) call.Put("(");
            call.Gen(0, type);
            if (!text.empty()) call.Put(")");
        }
        return true;
    }
    case LibFixB:
    case LibFixI:
    case LibFixUI:
    case LibFixUL:
    case LibFixL:
        if (!call.Arg(0)) return true;
        if (id == LibFixI) {
            call.Put("vdFixI(");
            call.Gen(0, DtypeSng);
            call.Put(")");
            return true;
        }
        if (id != LibFixL)
            call.Printf("(%s)", id == LibFixB    ? "uint8_t"
                                : id == LibFixI  ? "int16_t"
                                : id == LibFixUI ? "uint16_t"
                                                 : "uint32_t");
        // The cast to int32_t comes first and drops the fraction towards zero, -2.7 to -2. Casting
        // a negative float directly to an unsigned type would be undefined in C, while narrowing
        // the integer is not.
        call.Put("(int32_t)");
        call.Paren(0, DtypeSng);
        return true;
    case LibValueI:
    case LibValueL:
    case LibValueS:
        if (call.Count() < 2) return true;
        // The call becomes an assignment to argument 1. WriteTarget strips the "&" of a plain
        // variable, so the text reads "n = vdStrToWord(s, NULL)" when the third argument is left
        // out.
        WriteTarget(call.gen, call.Arg(1), call.out);
        call.Printf(" = %s(", id == LibValueI   ? "vdStrToWord"
                              : id == LibValueL ? "vdStrToDword"
                                                : "vdStrToFloat");
        call.Gen(0, DtypeStr);
        call.Put(", ");
        call.GenOr(2, DtypeRef, "NULL");
        call.Put(")");
        return true;
    default: return false;
    }
}

// ---- Shared forms ----

void LibFunc::EmitStrSet(CodeGen* gen, Code* out, ExprList* args, Expression* value) {
    // Writes a whole statement, semicolon included, or nothing if the output is not C or the list
    // or value is missing. Arguments 0 and 1 must be there; only the count may be left out.
    if (!WritesC(gen) || row->routineId != LibMidAssign || !args || !value) return;
    out->Append("vdStrSet(");
    args->GetExpr(0)->GenerateCode(gen, DtypeRef, out, 0);
    out->Append(", ");
    args->GetExpr(1)->GenerateCode(gen, DtypeInt, out, 0);
    out->Append(", ");
    if (Expression* count = args->GetExpr(2))
        count->GenerateCode(gen, DtypeInt, out, 0);
    else
        out->Append("VD_STR_MAX");
    out->Append(", ");
    value->GenerateCode(gen, DtypeStr, out, 0);
    out->Append(");");
}

// The argument must be a String expression, as FoldedStringText faults on anything else. When that
// gives a text, the number is worked out now and written as a constant; otherwise a runtime call
// is written.
void LibFunc::EmitCStrToNum(CodeGen* gen, Code* out, Expression* argument, int32_t wanted) {
    const char* text = FoldedStringText(argument);
    if (TypeHasAttr(wanted, AttrIntegral)) {
        if (text) {
            uint32_t value = 0;
            // The value starts at 0 and is cut to the wanted type before it is written, as the
            // cast does for a number read at run time.
            ParseIntPrefix(text, value, true, true);
            gen->EmitTypedConstant(DataTypeTruncate(wanted, value), wanted, out);
            return;
        }
        // UnsignedLong alone gets no cast. The same test at the end decides on the closing
        // parenthesis, so the two have to stay alike.
        if (wanted != DtypeULong) out->Printf("VD_TYPECAST(%s, ", DataTypeCName(wanted));
        // All types narrower than 32 bits share the Word function, and the cast around it reduces
        // the value to the wanted type.
        out->Append(TypeHasAttr(wanted, Attr32Bit) ? "vdStrToDword(" : "vdStrToWord(");
        argument->GenerateCode(gen, DtypeStr, out, 0);
        out->Append(", NULL)");
        if (wanted != DtypeULong) out->Append(")");
        return;
    }
    // A type that is neither integral nor real has no conversion from a String and ends in a
    // fault.
    if (!TypeHasAttr(wanted, AttrReal)) Fault("unexpected string conversion requested - %s");
    if (text) {
        double value = 0.0;
        ParseNumber(text, value);
        gen->EmitReal(value, out);
        return;
    }
    out->Append("vdStrToFloat(");
    argument->GenerateCode(gen, DtypeStr, out, 0);
    out->Append(", NULL)");
}

// A Debug.Print item of one of five routines goes to the console in one runtime call.
bool LibFunc::EmitDebugPrintItem(CodeGen* gen, Code* out, int32_t indent, ExprList* args) {
    // False means that nothing was written to out and the caller has to print the item in the
    // ordinary way. The call is built in a scratch buffer, so giving up halfway leaves out
    // unchanged.
    if (!WritesC(gen) || !args || !args->GetExpr(0)) return false;
    Expression* first = args->GetExpr(0);
    // The type has to be settled before it is read, because it selects the runtime function for
    // CStrHex.
    if (!first->IsChecked()) first->InferType(1);
    const int32_t type = first->DataType();
    Code text(out->codeType);
    CCall call(this, gen, args, &text, nullptr);
    switch (row->routineId) {
    case LibCStr: return DebugPrintSendCall(gen, out, indent, first);
    case LibCStrHex: {
        const int32_t t = type == DtypeIntegral ? int32_t{DtypeLong}
                          : type == DtypeReal   ? int32_t{DtypeSng}
                                                : type;
        // It stays null for a type that has no such function, such as a String, and the item is
        // then refused. A Byte gives "vdSendByteHex(".
        const char* width = nullptr;
        if (IsByteSizedType(t)) width = "Byte";
        if (IsWordSizedType(t)) width = "Word";
        if (t == DtypeLong || t == DtypeULong) width = "Dword";
        if (IsRealType(t))
            width = t == DtypeDoub && TargetDoubleType == DtypeDoub ? "Double" : "Float";
        if (!width) return false;
        text.Printf("vdSend%sHex(", width);
        call.Gen(0, t);
        break;
    }
    case LibChr:
        text.Append("vdSendByte(");
        call.Gen(0, DtypeByte);
        break;
    case LibFmt:
        text.Append("vdSendFloatVal(");
        call.Gen(0, DtypeSng);
        text.Append(", ");
        call.Gen(1, DtypeByte);
        break;
    case LibMakeString:
        text.Append("vdSendStrN((char *)");
        call.Gen(0, TargetAddrType);
        text.Append(", ");
        call.Gen(1, DtypeUInt);
        break;
    default: return false;
    }
    // Every case that breaks out of the switch has left its call open; the indentation, the
    // closing parenthesis and the end of the line are added here for all of them.
    gen->EmitIndent(uint32_t(indent), out);
    out->AppendCode(&text, 0);
    out->Append(");\n");
    return true;
}

// A call printed by Debug.Print: written at no indentation, which the statement gives.
bool LibFunc::EmitOutputCode(CodeGen* gen, Code* out, int32_t, ExprList* args) {
    return EmitDebugPrintItem(gen, out, 0, args);
}
