/*
 * Implements the unary operator node of an expression tree, from type checks through folding and
 * rewriting to output as TQVM bytecode or C text. It also holds the conversion and code-choice
 * routines the node relies on: a table of opcodes for TQVM and a choice of cast or routine for C.
 * To generate code, a node gathers its folded constant, asks whether its operand can be computed,
 * then writes straight into the caller's buffer or fills side buffers and picks one. A node owns
 * its operand, so a rewrite must detach a subtree before it deletes the node above.
 */
#include "compiler/tree/unary.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/util/strings.h"
#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/binary.h"
#include "compiler/tree/ctext.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/querymemo.h"
#include "compiler/tree/term.h"

// ---- Conversions and the choice of code, shared by the operator nodes ----

namespace {
// The TQVM column of a source type in the conversion table.
enum VmSource {
    // The order from here to SrcReal is the column order of the rows in VmConversionStep, so a new
    // source needs an entry at the same position in each row. SrcNone has no column and must be
    // caught before a row is indexed.
    SrcByte,
    SrcInt,
    SrcLong,
    SrcUInt,
    SrcAddr,
    SrcEnum,
    SrcULong,
    SrcUntyped,
    SrcReal,
    SrcNone
};

// Types with the same machine form share a column: a Bit or Nibble converts like a Byte, and the
// three real types count as one. A type without a column, Boolean among them, gives SrcNone.
VmSource VmSourceOf(int32_t type) {
    switch (type) {
    case DtypeByte:
    case DtypeBit:
    case DtypeNibble: return SrcByte;
    case DtypeInt: return SrcInt;
    case DtypeLong: return SrcLong;
    case DtypeUInt: return SrcUInt;
    case DtypeRef: return SrcAddr;
    case DtypeEnumMbr:
    case DtypeEnum: return SrcEnum;
    case DtypeULong: return SrcULong;
    case DtypeIntegral: return SrcUntyped;
    case DtypeSng:
    case DtypeDoub:
    case DtypeReal: return SrcReal;
    default: return SrcNone;
    }
}

// Opcodes converting to a target row; 0 converts without code, -1 has no conversion,
// and a value above 0xFF is a system call (254 and the low byte).
constexpr int32_t None = 0, Fail = -1;
// Bit 8 marks the system call: Sys(3) is 0x103, which is above 0xFF, so EmitVmConversion emits
// SCALL with the low byte 3.
constexpr int32_t Sys(int32_t n) { return 0x100 | n; }

// The target picks the row and the source the column: Int to Byte reads byteRow[SrcInt], which is
// DROP_B. Only the step is looked up here; EmitVmConversion writes it.
int32_t VmConversionStep(int32_t from, int32_t to) {
    static const int32_t byteRow[] = {None,   DROP_B, CVTB_D, DROP_B, Fail,
                                      DROP_B, CVTB_D, CVTB_D, Sys(3)};
    static const int32_t intRow[] = {CVTI_B, None,   CVTI_L, None,  None,
                                     None,   CVTI_L, CVTI_L, Sys(6)};
    static const int32_t longRow[] = {CVTL_B, CVTL_I, None, CVTD_W, CVTD_W,
                                      CVTD_W, None,   None, Sys(7)};
    static const int32_t uintRow[] = {CVTW_B, None,   CVTW_D, None,  None,
                                      None,   CVTW_D, CVTW_D, Sys(6)};
    static const int32_t ulongRow[] = {CVTD_B, CVTD_W, None, CVTD_W, CVTD_W,
                                       CVTD_W, None,   None, Sys(7)};
    static const int32_t untypedRow[] = {CVTD_B, CVTD_W, None, CVTD_W, CVTD_W,
                                         CVTD_W, Fail,   None, Sys(7)};
    static const int32_t realRow[] = {CVTF_B, CVTF_I, CVTF_L, CVTF_W, Fail,
                                      Fail,   CVTF_D, CVTF_D, None};
    if (from == to) return None;
    // These targets come before the column lookup, because they also accept or refuse sources that
    // have no column: a Boolean to DtypeAny needs no code, although VmSourceOf answers SrcNone for
    // it.
    switch (to) {
    case DtypeRef:
    case DtypeAny:
    case 37:
    case 38:
    case 39: return None;
    // The table reaches a Bit or Nibble from a Byte alone; EmitVmConversion first brings wider
    // integral values down to a Byte.
    case DtypeBit: return from == DtypeByte ? MASK_T : Fail;
    case DtypeNibble: return from == DtypeByte ? MASK_N : Fail;
    default: break;
    }
    VmSource source = VmSourceOf(from);
    // SrcNone is one past the last column, so it must not be used as an index into the rows.
    if (source == SrcNone) return Fail;
    switch (to) {
    case DtypeByte: return byteRow[source];
    case DtypeInt: return intRow[source];
    case DtypeLong: return longRow[source];
    case DtypeUInt:
    case DtypeEnumMbr:
    case DtypeEnum: return uintRow[source];
    case DtypeULong: return ulongRow[source];
    case DtypeIntegral: return untypedRow[source];
    case DtypeSng:
    case DtypeDoub:
    case DtypeReal: return realRow[source];
    default: return Fail;
    }
}

// Appends the instructions that convert a value whose code is already written. False means that no
// conversion exists; the instructions of a first step may have been written by then.
bool EmitVmConversion(Code* code, int32_t from, int32_t to) {
    // A truth value (a byte of 0 or all ones) counts as the number 1 or 0.
    if (from == DtypeBool && to != DtypeBool && TypeHasAttr(to, AttrIntegral)) {
        // MASK_T turns the byte 0xFF into 1 and leaves 0 as it is. From here on the value is an
        // ordinary Byte and takes the Byte column, which a Boolean does not have.
        code->EmitByte(MASK_T);
        from = DtypeByte;
    }
    // A Bit or Nibble keeps the low bits of the low byte of a wider value.
    if ((to == DtypeBit || to == DtypeNibble) && from != to && from != DtypeByte &&
        from != DtypeBool && TypeHasAttr(from, AttrIntegral)) {
        // An Int to a Nibble thus takes two steps: DROP_B from this call and MASK_N from the table
        // below. The recursion goes one level deep, since its target is Byte.
        if (!EmitVmConversion(code, from, DtypeByte)) return false;
        from = DtypeByte;
    }
    int32_t step = VmConversionStep(from, to);
    if (step == Fail) return false;
    if (step > 0xFF)
        code->EmitOpByte(SCALL, static_cast<uint32_t>(step & 0xFF));
    else if (step != None)
        code->EmitByte(static_cast<uint8_t>(step));
    return true;
}

bool OneOf(int32_t type, std::initializer_list<int32_t> types) {
    for (int32_t t : types)
        if (t == type) return true;
    return false;
}

// The C type a cast to the target names.
const char* CastName(int32_t to) {
    if (to == DtypeIntegral) to = DtypeULong;
    if (to == DtypeReal) to = DtypeDoub;
    return DataTypeCName(to);
}

// The routine that turns a real into an integral target; null for no real source.
const char* RealRoutine(int32_t from, int32_t to) {
    // Null sends CConversionForm on to its lists for sources that are not real.
    if (!OneOf(from, {DtypeSng, DtypeDoub, DtypeReal})) return nullptr;
    // The double routines are used only where a Double has eight bytes; with a smaller Double, as
    // with a Single source, the float routines take the value.
    bool wide = from != DtypeSng && DataTypeSize(DtypeDoub) == 8;
    if (OneOf(to, {DtypeByte, DtypeChar, DtypeSChar}))
        return wide ? "vdDoubToByte(" : "vdFloatToByte(";
    return wide ? "vdDoubToLong(" : "vdFloatToLong(";
}

// CNone writes the operand unchanged, CCast encloses it behind a cast, CRoutine places it in a
// call whose opening text is handed over, and CFail means that there is no conversion.
enum CForm { CNone, CCast, CRoutine, CFail };

// The form of a C conversion and, for a routine, its opening text.
CForm CConversionForm(int32_t from, int32_t to, const char*& routine) {
    // The routine text has a meaning only with the result CRoutine: some paths below set it and
    // still return CFail.
    if (from == DtypeAny || from == to || OneOf(to, {DtypeRef, DtypeAny, 37, 38, 39})) return CNone;
    // A truth value (a byte of 0 or all ones) counts as the number 1 or 0, as in TQVM code.
    if (from == DtypeBool && TypeHasAttr(to, AttrIntegral)) {
        routine = "VD_BIT_VAL(";
        return CRoutine;
    }
    switch (to) {
    case DtypeBool:
        routine = "VD_BOOL(";
        return TypeHasAttr(from, AttrIntegral | AttrReal | AttrEnum) ? CRoutine : CFail;
    case DtypeBit:
    case DtypeNibble:
        routine = CSubByteValueName(to);
        return from == DtypeByte ? CRoutine : CFail;
    case DtypeSng:
    case DtypeDoub:
    case DtypeReal:
        // Real targets must be settled before RealRoutine is asked, as it finds a routine by the
        // source alone: Single to Double would get a routine there and then end as CFail, because
        // Double is not among the integral targets.
        if (OneOf(from, {DtypeSng, DtypeDoub, DtypeReal})) return CNone;
        return OneOf(from, {2, 3, 4, 5, 6, 10, 11, 31, 67, 68}) ? CCast : CFail;
    default: break;
    }
    routine = RealRoutine(from, to);
    if (routine) {
        return OneOf(to, {DtypeByte, DtypeChar, DtypeSChar, DtypeInt, DtypeLong, DtypeUInt,
                          DtypeEnumMbr, DtypeEnum, DtypeULong, DtypeIntegral})
                   ? CRoutine
                   : CFail;
    }
    // Real sources have left by now. In each group a source from the first list is written as it
    // is, one from the second gets a cast, and one in neither fails.
    switch (to) {
    case DtypeByte:
    case DtypeChar:
    case DtypeSChar:
        if (OneOf(from, {10, 11, 31})) return CNone;
        return OneOf(from, {2, 3, 4, 5, 6, 18, 19, 67, 68}) ? CCast : CFail;
    case DtypeInt:
        if (OneOf(from, {5, 18, 19})) return CNone;
        return OneOf(from, {0, 1, 2, 4, 6, 10, 11, 14}) ? CCast : CFail;
    // Between Long and UnsignedLong the bits stay, but the C type changes: the operation
    // that takes the value must divide, shift and compare it with the sign it has here.
    case DtypeLong:
        if (from == DtypeIntegral) return CNone;
        return OneOf(from, {2, 3, 5, 6, 10, 11, 14, 18, 19}) ? CCast : CFail;
    case DtypeUInt:
    case DtypeEnumMbr:
    case DtypeEnum:
        if (OneOf(from, {3, 5, 18, 19})) return CNone;
        return OneOf(from, {0, 1, 2, 4, 6, 10, 11, 14, 67, 68}) ? CCast : CFail;
    case DtypeULong:
    case DtypeIntegral:
        if (OneOf(from, {6, 31}) || (to == DtypeIntegral && from == DtypeLong)) return CNone;
        return OneOf(from, {2, 3, 4, 5, 10, 11, 14, 18, 19, 67, 68}) ? CCast : CFail;
    default: return CFail;
    }
}

// Writes the operand's text inside its conversion. When there is none, the operand is still
// written bare and the caller learns of it from the result.
bool EmitCConversion(Code* code, int32_t from, int32_t to, Code* operand) {
    const char* routine = nullptr;
    CForm form = CConversionForm(from, to, routine);
    if (form == CCast) code->Printf("(%s)(", CastName(to));
    // The integral routines answer a Long: the target's cast comes first.
    if (form == CRoutine && std::strstr(routine, "ToLong")) code->Printf("(%s)", CastName(to));
    // The routine text ends with its own opening parenthesis, which the last Append closes. With
    // eight-byte doubles, Double to Int gives the cast to the Int type, "vdDoubToLong(", the
    // operand and ")".
    if (form == CRoutine) code->Append(routine);
    if (operand) code->AppendCode(operand, 0);
    if (form == CCast || form == CRoutine) code->Append(")");
    return form != CFail;
}
}  // namespace

// TQVM converts after the operand's code, while C encloses the operand's text, so the two back
// ends place the operand differently. For TQVM a null operand means that the value's code already
// stands in the buffer.
bool EmitTypeConversion(CodeGen*, Code* code, int32_t from, int32_t to, Code* operand) {
    if (!code->IsC()) {
        if (operand) code->AppendCode(operand, 0);
        return EmitVmConversion(code, from, to);
    }
    return EmitCConversion(code, from, to, operand);
}

// A conversion that does not exist is reported at the expression as an internal error, and the
// operand's code stays in the buffer.
void ConvertCode(const Expression* expression, CodeGen* gen, Code* code, int32_t from, int32_t to,
                 Code* operand) {
    if (!EmitTypeConversion(gen, code, from, to, operand))
        ReportExprError(expression, MsgInternal, "unexpected type conversion requested");
}

// Writes the code of the folded value. False, with the output untouched, means that folding is
// switched off or that the expression has no constant value.
bool GenerateConstantCode(Expression* expression, CodeGen* gen, int32_t wanted, Code* out) {
    if (!(expression->GetOptionFlags() & OptConstantFolding)) return false;
    ExprTerm* value = expression->GetConstValue(wanted);
    if (!value) return false;
    // The folded value reports at the expression's line.
    if (!value->Line()) value->SetLine(expression->Line());
    value->GenerateCode(gen, wanted, out, 0);
    return true;
}

// Appends one of the candidate buffers, where an empty buffer means that this way was not
// possible. C prefers the computed text unless CTakesComputed refuses it; for TQVM the
// expression's SelectCode makes the choice. With nothing to choose from, an internal error is
// reported and the buffer stays as it was.
void ChooseCode(Expression* expression, int32_t wanted, Code* code, Code* computed, Code* constant,
                Code* reduced) {
    bool none = !computed->Size() && !constant->Size() && !(reduced && reduced->Size());
    if (none) {
        ReportExprError(expression, MsgInternal, "no means to generate code for expression");
    } else if (code->IsC()) {
        Code* chosen = computed->Size() && CTakesComputed(expression, wanted, constant)
                           ? computed
                           : constant;
        code->AppendCode(chosen, 0);
        // The mark belongs to the text, so it moves along with the chosen buffer.
        code->resultMark = chosen->resultMark;
    } else {
        expression->SelectCode(wanted, code, computed, constant, reduced);
    }
}

// Tells whether a node over this operand may write directly into its caller's buffer. Strings and
// user value types are refused whatever the node's kind, hence the test on the type comes first.
bool IsPlainOperand(Expression* e) {
    if (e->DataType() == DtypeStr || IsUserValueType(e->DataType())) return false;
    const int32_t kind = e->Kind();
    // An operator node writes in place only over plain operands, and otherwise builds its
    // code in buffers of its own.
    if (kind == ExprKindBinary || kind == ExprKindUnary) return true;
    if (kind != ExprKindTerm) return false;
    auto* term = static_cast<ExprTerm*>(e);
    switch (term->TermClass()) {
    case TermVarRef:
    case TermParmRef:
    // A reference that carries arguments does not count as plain.
    case TermRetValRef: return !term->Arguments();
    case TermConstRef:
    case TermEnumMember: return true;
    // Literals are plain except for strings; a class that is no literal and not listed above is
    // refused.
    default: return IsLiteralClass(term->TermClass()) && term->TermClass() != TermString;
    }
}

// A value that overflows a real is stored as 0.0 on both back ends: C takes the folded
// constant rather than computing it.
bool CTakesComputed(Expression* expression, int32_t wanted, Code* constant) {
    ExprTerm* folded = constant->Size() ? expression->GetConstValue(wanted) : nullptr;
    return !folded || !folded->IsInvalidReal();
}

// Runs the generator on the caller's buffer and takes a grown length as the sign that it wrote
// something, so the generator must append and not shorten the buffer. If the length is unchanged,
// the constant is the fallback, and without one an internal error is reported.
void GenerateInPlace(Expression* expression, Code* code, Code* constant,
                     const std::function<void()>& generate) {
    const uint32_t start = code->length;
    const int32_t mark = code->resultMark;
    code->resultMark = 3;
    generate();
    if (code->length != start) return;
    // Nothing was generated, so the mark set for the generator is taken back before the constant
    // brings its own.
    code->resultMark = mark;
    if (constant->Size()) {
        code->AppendCode(constant, 0);
        code->resultMark = constant->resultMark;
        return;
    }
    ReportExprError(expression, MsgInternal, "no means to generate code for expression");
}

// Puts the replacement in the node's place and simplifies it again, because the new form may allow
// further rewriting. The replacement must already be detached, as deleting the node deletes what
// it still owns. The caller has to go on with the returned pointer.
Expression* ReplaceNode(Expression* node, Expression* replacement, int32_t wanted) {
    // Attributes, line and statement are read from the node, so they must be copied before it is
    // deleted below.
    replacement->CopyAttributes(node);
    // Nodes built for the replacement report at the node's place.
    replacement->SetLine(node->Line());
    replacement->SetStatement(node->GetStatement());
    node->ReleaseRefs();
    delete node;
    return SimplifyExpr(replacement, wanted);
}

// Replaces the two untyped number types by concrete ones: integers become UnsignedLong and reals
// Single. ExprUnary::GenerateVm makes its own choice and computes untyped integers as Long.
int32_t VmType(int32_t type) {
    if (type == DtypeIntegral) return DtypeULong;
    return type == DtypeReal ? int32_t{DtypeSng} : type;
}

// The size in bytes of a value in TQVM code. A type not listed gives 0, for which BySize finds no
// opcode.
uint32_t VmWidth(int32_t type) {
    switch (type) {
    case DtypeBool:
    case DtypeByte:
    case DtypeBit:
    case DtypeNibble: return 1;
    case DtypeInt:
    case DtypeUInt:
    case DtypeEnumMbr:
    case DtypeEnum:
    case DtypeStr: return 2;
    case DtypeLong:
    case DtypeULong:
    case DtypeIntegral:
    case DtypeSng:
    case DtypeReal: return 4;
    case DtypeDoub: return DataTypeSize(DtypeDoub);
    default: return 0;
    }
}

// ---- ExprUnary ----

namespace {
bool IsConversion(int32_t op) { return op >= OpConvFirst && op <= OpConvLast; }

// Operators that only pass their operand on: kept parentheses, comparison codes and
// unary plus.
bool PassesValue(int32_t op) { return IsComparisonOp(op) || op == OpParen; }

// The fixed result type of a conversion, else 0.
int32_t ConversionType(int32_t op) {
    switch (op) {
    case 20: return DtypeLong;
    case 22: return DtypeByte;
    case 24: return DtypeULong;
    case 21:
    case 23:
    case 25: return DtypeUInt;
    // Callers test the result as a truth value, so an operator without a fixed type falls through
    // to the type of its operand.
    default: return DtypeNull;
    }
}

// The type an operand of a logical operator needs: integral, or unsigned in the
// unsigned-logic mode; Boolean and Undefined always do.
bool LogicOperand(int32_t type, bool unsignedLogic) {
    if (type == DtypeBool || type == DtypeUndefined) return true;
    return unsignedLogic ? TypeHasAttr(type, AttrIntegral) && TypeHasAttr(type, AttrUnsigned)
                         : TypeHasAttr(type, AttrIntegral);
}
}  // namespace

// Takes ownership of the operand. Without one the operator becomes 0, so that no known operator is
// left with nothing to work on.
ExprUnary::ExprUnary(int32_t op, Expression* operand, Block* block, int32_t type)
    : Expression(block, type), op(operand ? op : 0), operand(operand) {
    // This check sets the node's type without reporting; errors are reported when Check runs it
    // again. An operand that has no type yet leaves the type passed in by the caller.
    if (operand && operand->DataType() != DtypeNull) CheckOperand(false);
}

// The operand is cloned as well, because both nodes delete their operand and must not share one.
ExprUnary::ExprUnary(const ExprUnary& other)
    : Expression(other),
      op(other.op),
      operand(other.operand ? other.operand->Clone(true) : nullptr) {}

ExprUnary::~ExprUnary() { delete operand; }

int32_t ExprUnary::Kind() const { return ExprKindUnary; }

Expression* ExprUnary::Clone(bool keepRefs) const { return CopyOf(*this, keepRefs); }

// The fixed types win over the wanted one: a conversion or a test has the same result type
// wherever it is used. The base class decides for the other operators.
int32_t ExprUnary::GetType(int32_t wanted, bool fixOperands) {
    if (int32_t type = ConversionType(op)) return type;
    if (op == OpNonZero) return DtypeBool;
    return Expression::GetType(wanted, fixOperands);
}

// Hands the operand over to the caller, who owns it from then on. The pointer is cleared so that
// the destructor does not delete the subtree, which is what lets ReplaceNode remove the node
// afterwards.
Expression* ExprUnary::TakeOperand() {
    // The node is about to change, so what is remembered about it is dropped first.
    ForgetNode(this);
    Expression* taken = operand;
    operand = nullptr;
    return taken;
}

// The node folds through its operand: a dropped cache drops that answer too.
void ExprUnary::DropConstCache() {
    Expression::DropConstCache();
    foldedFlag = false;
}

int32_t ExprUnary::Operator() const { return op; }

// The operator rules place a unary node as they place a binary one (SetPlaceWhole), so
// that a chain through unary nodes is placed a node at a time too.
bool ExprUnary::HoldsPlaces() const { return true; }

// Two nodes are the same when operator and operand agree; result types are not compared. A node
// without an operand equals nothing, not even itself.
bool ExprUnary::SameAs(Expression* other) {
    if (!other || other->Kind() != ExprKindUnary || other->Operator() != op) return false;
    Expression* theirs = static_cast<ExprUnary*>(other)->operand;
    return operand && theirs && operand->SameAs(theirs);
}

// Built from just the parts that SameAs compares, so that equal nodes get equal keys. Whatever is
// added here must also be compared there, or equal nodes could get different keys.
uint64_t ExprUnary::SameAsKey() const {
    const uint64_t key = MixKey(ExprKindUnary, static_cast<uint64_t>(op));
    return operand ? MixKey(key, operand->SameAsKey()) : key;
}

// Matches a bare reference by the identity of its symbol. A term with arguments does not match,
// since it stands for more than the variable itself.
bool NamesVariable(Expression* e, Symbol* variable) {
    return e && variable && e->Kind() == ExprKindTerm && e->GetSymbol() == variable &&
           static_cast<ExprTerm*>(e)->ArgCount() == 0;
}

// Looks at the direct operand only: a parenthesis node between the operator and the variable makes
// the answer false.
bool ExprUnary::IsIncrementOf(Symbol* variable) {
    return op == OpIncrement && NamesVariable(operand, variable);
}

bool ExprUnary::IsDecrementOf(Symbol* variable) {
    return op == OpDecrement && NamesVariable(operand, variable);
}

// "Not" and parentheses leave a Boolean as Boolean: the consumer's use reaches the operand.
void ExprUnary::SetBoolValue(bool flag) {
    Expression::SetBoolValue(flag);
    if (operand && (op == OpNot || op == OpParen)) operand->SetBoolValue(flag);
}

ExprOperands ExprUnary::GetOperands() const { return {operand}; }

// ---- Types ----

int32_t ExprUnary::CheckOperand(bool report) {
    int32_t type = operand ? operand->DataType() : DtypeNull;
    // The nodes the compiler builds have their result types whatever the operand.
    dataType = op == OpNonZero ? DtypeBool : ConversionType(op) ? ConversionType(op) : type;
    // An operand whose type is not known yet is let through, as are nodes without a module and
    // nodes in the LangPBasic mode.
    if (!GetModule() || LanguageMode() == LangPBasic || type == DtypeNull ||
        type == DtypeUndefined || PassesValue(op))
        return 0;
    const char* name = OperatorName(op);
    const char* message = nullptr;
    switch (op) {
    case OpNot:
        // The strict option narrows Not: a signed integral operand passes without it and is
        // refused with it, while a Boolean passes in both modes.
        if (GetOptionFlags() & OptStrict) {
            if (!LogicOperand(type, true))
                message = "operator NOT requires an unsigned or Boolean operand";
        } else if (!LogicOperand(type, false)) {
            message = "operator NOT requires an integral or Boolean operand";
        }
        break;
    case OpAdd:
    case OpSub:
        if (!IsNumericType(type)) message = "operator %s requires a numeric operand";
        break;
    case 24:
        if (!LogicOperand(type, false))
            message = "operator %s requires a numeric or boolean operand";
        break;
    case OpIncrement:
    case OpDecrement:
    case OpNonZero: break;
    default:
        // The numbered conversions other than 24 accept an operand of whatever type; an operator
        // that is unknown here ends as an internal error.
        if (!IsConversion(op)) {
            dataType = DtypeNull;
            if (report)
                ReportExprError(this, MsgInternal, "typecheck failed, unary operator \"%s\"", name);
            return 1;
        }
    }
    if (message) {
        // DtypeNull marks the node as having no valid type, even when the check is silent.
        dataType = DtypeNull;
        if (report) ReportExprError(this, MsgError, message, name);
        return 1;
    }
    return 0;
}

// Works out the type without judging it: the errors returned are those of the operand, and an
// operand that does not fit makes this node DtypeUndefined, where CheckOperand would set DtypeNull
// and count an error. The strict rule for Not is not applied here.
int32_t ExprUnary::InferType(int32_t mode) {
    if (!operand) return 0;
    int32_t errors = operand->InferType(mode);
    int32_t type = operand->DataType();
    bool known = type != DtypeNull && type != DtypeUndefined;
    bool accepted =
        known && (PassesValue(op) || op == OpIncrement || op == OpDecrement || IsConversion(op) ||
                  op == OpNonZero || (op == OpNot && LogicOperand(type, false)) ||
                  ((op == OpAdd || op == OpSub) && IsNumericType(type)));
    dataType = !accepted            ? DtypeUndefined
               : op == OpNonZero    ? DtypeBool
               : ConversionType(op) ? ConversionType(op)
                                    : type;
    return errors;
}

// Checks the node and what lies below it. A node already marked as checked returns 0, so that its
// errors are not counted or reported twice.
int32_t ExprUnary::Check(int32_t mode, uint32_t flags) {
    if (checked) return 0;
    int32_t errors = Expression::Check(mode, flags);
    // The operand is checked with mode 0 even when this node has mode 2: the address is asked of
    // the whole expression, not of its operand.
    if (operand) errors += operand->Check(0, flags);
    errors += CheckOperand(true);
    // The address error is added only when nothing else is wrong, to keep it from following
    // another message about the same expression.
    if (mode == 2 && errors == 0) {
        ReportExprError(this, MsgError, "cannot take the address of an expression");
        errors = 1;
    }
    return errors;
}

// ---- Queries the operand answers ----

bool ExprUnary::IsStringValue() { return dataType == DtypeStr; }

// Query 0 is passed down to the operand; other queries are answered with false.
bool ExprUnary::QueryCapability(int32_t query, int32_t flag) {
    return query == 0 && operand && operand->QueryCapability(query, flag);
}

// The operator needs no preparation of its own, so the operand's answer is the node's.
bool ExprUnary::PrepareCode(CodeGen* gen, Code* code, int32_t wanted) {
    return !operand || operand->PrepareCode(gen, code, wanted);
}

void ExprUnary::Reorder(int32_t wanted) {
    if (operand) operand->Reorder(wanted);
}

// ---- Constant values ----

bool ExprUnary::Fold(int32_t wanted, int32_t mode) {
    if (foldedFlag && !mode) return true;
    if (!(GetOptionFlags() & OptConstantFolding) || !operand) return false;
    bool folds = operand->Fold(wanted, mode);
    if (folds && !mode) foldedFlag = true;
    return folds;
}

// Builds the term as an UnsignedLong and then relabels it. The class number also serves as the
// data type, so the caller must pass a class for which both agree. The word is cut to that type at
// the end, which lets callers hand in results of 32-bit arithmetic.
ExprTerm* NewIntegralTerm(Block* block, int32_t termClass, uint32_t word) {
    ExprTerm* term = ExprTerm::NewUnsignedLong(block, word);
    term->SetTermClass(termClass);
    term->SetType(termClass);
    term->SetWord(DataTypeTruncate(termClass, word));
    return term;
}

// A value an operation computes is a Long even where it folds, so that a variable in
// its place gives the same: only a number written is taken unsigned.
bool IsNonNegativeConst(Expression* e) {
    if (!e || e->Kind() != ExprKindTerm) return false;
    const int32_t termClass = static_cast<ExprTerm*>(e)->TermClass();
    if (!IsLiteralClass(termClass) && termClass != TermConstRef) return false;
    // The sign mark is tested apart from the number, so a literal that carries the mark is
    // refused.
    ExprTerm* value = e->GetConstValue(DtypeAny);
    return value && IsIntegralValue(value->TermClass()) && !value->NegativeMark() &&
           value->IntegralNumber() >= 0;
}

// Long unless the value is a written constant that does not fit one: 2147483647 stays Long,
// 2147483648 becomes UnsignedLong.
int32_t UntypedComputeType(Expression* e) {
    ExprTerm* value = IsNonNegativeConst(e) ? e->GetConstValue(DtypeAny) : nullptr;
    return value && value->IntegralNumber() > 0x7FFFFFFF ? DtypeULong : DtypeLong;
}

// Both operands must be non-negative constants for an unsigned operation; with 1 and a variable
// the pair is computed as Long.
int32_t UntypedPairType(Expression* a, Expression* b) {
    return IsNonNegativeConst(a) && IsNonNegativeConst(b) ? DtypeULong : DtypeLong;
}

// Stores a negative result as its magnitude with a sign mark. The word 0xFFFFFFFE is -2 as a Long,
// so the term gets 0 - 0xFFFFFFFE = 2 and is then negated. The subtraction is unsigned, so
// 0x80000000 gives itself without overflow.
ExprTerm* NewUntypedResult(Block* block, uint32_t word) {
    const bool negative = static_cast<int32_t>(word) < 0;
    ExprTerm* term = NewIntegralTerm(block, TermIntegral, negative ? 0u - word : word);
    if (negative) term->NegateConst();
    return term;
}

namespace {

// A real truncated toward zero; 0 where it has no 32-bit integral value.
uint32_t Truncated(double real) {
    // The bounds keep the cast to 64 bits defined. They are written as a negated range test so
    // that a NaN, which fails both comparisons, also gives 0.
    if (!(real > -4.3e9 && real < 4.3e9)) return 0;
    // The way through a signed 64-bit value keeps negative numbers: -1.5 becomes -1 and then the
    // word 0xFFFFFFFF.
    return static_cast<uint32_t>(static_cast<int64_t>(real));
}

// As a number, true is all ones here: operator 24 gives 0xFFFFFFFF. Other operators than this and
// Not do not fold for a Boolean.
ExprTerm* ApplyToBoolean(int32_t op, const ExprTerm* value, Block* block) {
    bool truth = value->Word() != 0;
    if (op == OpNot) return ExprTerm::NewBoolean(block, !truth);
    if (op == 24) return NewIntegralTerm(block, TermULong, truth ? 0xFFFFFFFF : 0);
    return nullptr;
}

// Computes on the unsigned 32-bit word, where wrapping is defined, and leaves it to
// NewIntegralTerm to cut the result to the class of the value: a Byte 255 plus one is 256 and
// becomes 0.
ExprTerm* ApplyToIntegral(int32_t op, const ExprTerm* value, Block* block) {
    int32_t c = value->TermClass();
    uint32_t word = value->Word();
    switch (op) {
    case OpNot: return NewIntegralTerm(block, c, ~word);
    case OpSub: return NewIntegralTerm(block, c, 0u - word);
    case OpIncrement: return NewIntegralTerm(block, c, word + 1);
    case OpDecrement: return NewIntegralTerm(block, c, word - 1);
    case OpNonZero: return ExprTerm::NewBoolean(block, word != 0);
    case 23:
    case 25: return NewIntegralTerm(block, TermUInteger, word & 0xFFFF);
    case 24: return NewIntegralTerm(block, TermULong, word);
    default: return nullptr;
    }
}

// Negation keeps the real class, and the three conversions go through Truncated. Increment,
// decrement and the test against zero return null, so they do not fold for a real.
ExprTerm* ApplyToReal(int32_t op, const ExprTerm* value, Block* block) {
    double real = value->Real();
    switch (op) {
    case OpSub: return ExprTerm::NewConstant(block, value->TermClass(), -real);
    case 20: return NewIntegralTerm(block, TermLong, Truncated(real));
    case 21: return NewIntegralTerm(block, TermUInteger, Truncated(real));
    case 22: return NewIntegralTerm(block, TermByte, Truncated(real));
    default: return nullptr;
    }
}
}  // namespace

// The value of the operator applied to the constant, as a new term without a sign
// mark (but for an untyped integer, whose value is a Long, marked when negative, so that
// "-2 < 0" compares as signed); null when the operator does not fold for the value's
// class.
static ExprTerm* ApplyUnary(int32_t op, const ExprTerm* value, Block* block) {
    int32_t c = value->TermClass();
    // The value is copied whole, whatever its class, so a sign mark it carries stays.
    if (PassesValue(op) || op == OpAdd) return new ExprTerm(*value);
    if (c == TermBoolean) return ApplyToBoolean(op, value, block);
    if (IsIntegralValue(c)) {
        ExprTerm* result = ApplyToIntegral(op, value, block);
        // Only an untyped value that stays untyped needs the sign mark. Negating an untyped 2
        // gives the word 0xFFFFFFFE, which NewUntypedResult turns into a marked 2; a Boolean or an
        // UnsignedLong result is returned as it is.
        if (!result || c != TermIntegral || result->TermClass() != TermIntegral) return result;
        ExprTerm* untyped = NewUntypedResult(block, result->Word());
        delete result;
        return untyped;
    }
    if (IsRealValue(c)) return ApplyToReal(op, value, block);
    return nullptr;
}

// Replaces the operand's value on the stack by the operator's result. The popped value belongs to
// this method and is deleted here; when the operator does not fold, nothing is pushed in its
// place.
bool ExprUnary::Evaluate(ValueStack* stack, int32_t mode, int32_t wanted) {
    // The cached constant holds for mode 0 only; another mode evaluates the operand anew.
    if (ExprTerm* cached = mode ? nullptr : CachedConstant()) {
        stack->PushCopy(cached, false);
        return true;
    }
    // The wanted type reaches the operand only where operand and result share a type. A conversion
    // or a test sets its own result type, so its operand is evaluated in whatever type it has.
    bool passesWanted = PassesValue(op) || op == OpNot || op == OpAdd || op == OpSub ||
                        op == OpIncrement || op == OpDecrement;
    if (!operand || !operand->Evaluate(stack, mode, passesWanted ? wanted : DtypeAny)) return false;
    ExprTerm* value = stack->Pop();
    ExprTerm* result = value ? ApplyUnary(op, value, block) : nullptr;
    delete value;
    if (!result) return false;
    stack->Push(result);
    return true;
}

// ---- Rewriting ----

namespace {
bool IsUnaryOf(Expression* e, int32_t op) {
    return e && e->Kind() == ExprKindUnary && e->Operator() == op;
}

bool IsComparison(Expression* e) {
    return e && e->Kind() == ExprKindBinary && IsComparisonOp(e->Operator());
}

// The operator that a node of this operator undoes.
int32_t Undoing(int32_t op) {
    switch (op) {
    case OpNot: return OpNot;
    case OpSub: return OpSub;
    case OpIncrement: return OpDecrement;
    case OpDecrement: return OpIncrement;
    default: return 0;
    }
}
}  // namespace

// Simplifies from the operand upwards and returns the node to use from then on, which may be
// another one, with this node deleted. The order matters: reordering, then folding, then the
// operand, and last the identities, which look at the operand in its simplified form.
Expression* ExprUnary::Simplify(ExprUnary* node, int32_t wanted) {
    // Read before anything else, because the note that a parent has already reordered this node
    // would otherwise still be pending when the operand is simplified.
    const bool trusted = ExprBinary::TakeReordered(node);
    if (!node->operand) return node;
    uint32_t options = node->GetOptionFlags();
    const bool ordered = (options & OptExpressionOrder) != 0;
    if (ordered && !trusted) node->operand->Reorder(wanted);
    // A node with a constant value is left standing: its code comes from the folded value, so the
    // operand needs no simplifying and its references are released.
    if ((options & OptConstantFolding) && node->GetConstValue(wanted)) {
        node->ReleaseRefs();
        return node;
    }
    // A test against zero yields a Boolean whatever it tests, so the operand is simplified for its
    // own type and not for the wanted one.
    int32_t operandWanted = node->op == OpNonZero ? node->operand->DataType() : wanted;
    Expression* const operand = node->operand;
    // Reorder on this node's operand has covered the operand itself, and this note spares it a
    // second pass. The note is cleared right after the call, so that it cannot be taken for a
    // later node.
    ExprBinary::HandOverReordered(ordered ? operand : nullptr);
    node->operand = SimplifyExpr(node->operand, operandWanted);
    ExprBinary::HandOverReordered(nullptr);
    // Nothing changed below: simplifying the node again would change nothing.
    const bool settled = ordered && node->operand == operand &&
                         StaysSimplified(operand, operandWanted);
    if (!(options & OptUseIdentities)) {
        if (settled) SimplifiedNodes::KeepSimplified(node, wanted);
        return node;
    }
    Expression* inner = node->operand;
    Expression* replacement = nullptr;
    if (node->op == OpAdd) {
        replacement = node->TakeOperand();
    } else if ((node->op == OpNot && IsComparison(inner)) ||
               (node->op == OpSub && inner->Kind() == ExprKindBinary &&
                inner->Operator() == OpSub)) {
        // The inner node takes over the outer operator, so that -(a - b) becomes b - a and the
        // negation can go. Its cached constant belongs to the form before the change and must be
        // dropped.
        inner->Invert();
        inner->DropConstCache();
        replacement = node->TakeOperand();
    } else if (Undoing(node->op) && IsUnaryOf(inner, Undoing(node->op))) {
        // Takes the operand from two levels down. The emptied inner node still belongs to this one
        // and is deleted along with it in ReplaceNode.
        replacement = static_cast<ExprUnary*>(inner)->TakeOperand();
    }
    if (replacement) return ReplaceNode(node, replacement, wanted);
    if (settled) SimplifiedNodes::KeepSimplified(node, wanted);
    return node;
}

// ---- Code ----

uint8_t SubByteMaskOpcode(int32_t type) {
    if (type == DtypeBit) return MASK_T;
    return type == DtypeNibble ? MASK_N : 0;
}

namespace {

// The opcode of a one-byte, word or double-word form; 0 for any other width.
uint8_t BySize(uint32_t width, uint8_t byteForm, uint8_t wordForm, uint8_t longForm) {
    // Returns 0 for widths without a form; increment, decrement and the zero test take that as an
    // unexpected type.
    switch (width) {
    case 1: return byteForm;
    case 2: return wordForm;
    case 4: return longForm;
    default: return 0;
    }
}

bool IsSubByte(int32_t type) { return type == DtypeBit || type == DtypeNibble; }

// A prefix operator and the C text that writeOperand writes after it; a negative
// constant is enclosed, so that no "--" is written. The operand is written in place: a
// chain of n prefixes is not copied n times.
void WritePrefixed(Code* text, const char* prefix, const std::function<void()>& writeOperand) {
    text->Append(prefix);
    const uint32_t start = text->length;
    writeOperand();
    // The length is compared first, since with no text written there is no character at the start
    // position. A negated -5 comes out as "-(-5)".
    if (text->length == start || text->data[start] != '-') return;
    Code open(text->codeType);
    open.Append("(");
    text->Insert(&open, start);
    text->Append(")");
}
}  // namespace

// Collects the ways to produce the value and picks one. Writing in place spares a copy at each
// level of a nested expression; side buffers are needed when candidates have to be compared.
void ExprUnary::GenerateCode(CodeGen* gen, int32_t wanted, Code* code, uint32_t flags) {
    Code constant(code->codeType);
    Code computed(code->codeType);
    GenerateConstantCode(this, gen, wanted, &constant);
    // This buffer is thrown away: only the answer whether the operand can be generated counts.
    Code probe(code->codeType);
    const bool computable = !operand || operand->PrepareCode(gen, &probe, wanted);
    // TQVM code goes in place only without a constant, because with one SelectCode has to see both
    // candidates. C needs no such comparison, as CTakesComputed has already decided.
    const bool inPlace = code->IsC() ? CTakesComputed(this, wanted, &constant)
                                     : !constant.Size() && WritesInPlace();
    if (computable && inPlace) {
        GenerateInPlace(this, code, &constant, [&] {
            if (code->IsC())
                GenerateC(gen, wanted, flags, code);
            else
                GenerateVm(gen, code, wanted);
        });
        return;
    }
    // An operand that cannot be generated leaves the computed buffer empty, and ChooseCode is left
    // with the constant.
    if (computable) {
        if (!code->IsC())
            GenerateVm(gen, &computed, wanted);
        else
            GenerateC(gen, wanted, flags, &computed);
    }
    ChooseCode(this, wanted, code, &computed, &constant, nullptr);
}

bool ExprUnary::WritesInPlace() const {
    return operand && DataType() != DtypeStr && IsPlainOperand(operand);
}

// The type in which the operand's value is produced for TQVM code; word mode computes
// integral operands as words.
static int32_t VmOperandType(int32_t op, Expression* operand, bool wordMode) {
    // These operators have opcodes with a fixed source, so the operand must arrive in exactly that
    // type: the CVTL_F of operator 20 needs a Single.
    switch (op) {
    case 20:
    case 21:
    case 22: return DtypeSng;
    case 23: return DtypeByte;
    case 25: return DtypeULong;
    default: break;
    }
    int32_t type = operand->DataType();
    if (wordMode && IsIntegralType(type)) return DtypeUInt;
    if (type == DtypeIntegral) return DtypeLong;
    return type == DtypeReal ? DtypeSng : type;
}

// Writes the operand's code first and the operator's opcode after it, then converts from the type
// of the result to the wanted one.
void ExprUnary::GenerateVm(CodeGen* gen, Code* code, int32_t wanted) {
    if (!operand) ThrowInternal("unexpected unary operator", line, GetModule());
    int32_t operandType = VmOperandType(op, operand, WordMode());
    operand->GenerateCode(gen, operandType, code, 0);
    int32_t type = GetType(wanted, false);
    if (type == DtypeIntegral) type = DtypeLong;
    if (type == DtypeReal) type = DtypeSng;
    uint32_t width = VmWidth(type);
    switch (op) {
    case OpNot:
        if (!IsIntegralType(type) && type != DtypeBool)
            ThrowInternal("unexpected type for Not operator", line, GetModule());
        code->EmitByte(BySize(width, COM_B, COM_W, COM_D));
        // The complement works on the whole byte, so the bits above the type must go: for a Nibble
        // 5, COM_B gives 0xFA and MASK_N leaves 0xA.
        if (IsSubByte(type)) code->EmitByte(SubByteMaskOpcode(type));
        break;
    case OpSub:
        // Modulo 2 a Bit is its own negative: 0 stays 0 and -1 is 1 again, so no instruction is
        // needed.
        if (type == DtypeBit) break;
        if (IsIntegralType(type) && width == 1)
            code->EmitByte(NEG_B);
        else if (type == DtypeInt || type == DtypeUInt)
            code->EmitByte(NEG_I);
        else if (type == DtypeLong || type == DtypeULong)
            code->EmitByte(NEG_L);
        else if (type == DtypeSng || type == DtypeDoub)
            code->EmitByte(NEG_F);
        else
            ThrowInternal("unexpected type for negation operator", line, GetModule());
        // Negating a Nibble 3 gives 0xFD as a byte, of which 0xD is kept.
        if (type == DtypeNibble) code->EmitByte(MASK_N);
        break;
    case 20: code->EmitByte(CVTL_F); break;
    case 21: code->EmitByte(CVTW_F); break;
    case 22: code->EmitByte(CVTB_F); break;
    case 23: code->EmitByte(CVTW_B); break;
    case 25: code->EmitByte(CVTW_D); break;
    case OpIncrement:
    case OpDecrement: {
        bool up = op == OpIncrement;
        uint8_t opcode =
            up ? BySize(width, INC_B, INC_W, INC_D) : BySize(width, DEC_B, DEC_W, DEC_D);
        if (!IsIntegralType(type) || !opcode)
            ThrowInternal(up ? "unexpected type for increment operator"
                             : "unexpected type for decrement operator",
                          line, GetModule());
        code->EmitByte(opcode);
        // A Nibble 15 plus one is 0x10, which the mask wraps to 0.
        if (IsSubByte(type)) code->EmitByte(SubByteMaskOpcode(type));
        break;
    }
    case OpNonZero: {
        // The opcode follows the width of the operand, not of the result: the result is a Boolean
        // whatever was tested.
        uint8_t opcode = IsIntegralType(operandType) || operandType == DtypeEnum
                             ? BySize(VmWidth(operandType), CVTX_B, CVTX_W, CVTX_D)
                             : 0;
        if (!opcode) ThrowInternal("unexpected type for test operator", line, GetModule());
        code->EmitByte(opcode);
        break;
    }
    default:
        if (!PassesValue(op) && op != OpAdd)
            ThrowInternal("unexpected unary operator", line, GetModule());
    }
    // The value is already in the buffer, so no operand is passed and only the converting
    // instructions are added.
    if (wanted != DtypeAny) ConvertCode(this, gen, code, type, wanted, nullptr);
}

// Not, negation, one more and one less of an integral type, computed in the type's
// width; a Bit or Nibble computes as a Byte and keeps its bits.
void ExprUnary::GenerateCArith(CodeGen* gen, int32_t type, uint32_t flags, Code* text) {
    // The text returned opens a call that cuts the result to the type's bits; it stands around the
    // whole operation, so the parenthesis is closed after the operand and its operator.
    if (const char* keep = CSubByteValueName(type)) {
        // The operand as its own type: the bits it holds, as TQVM code reads them.
        operand->SetParenthesise(true);
        text->Append(keep);
        WriteCArithOperator(text, [&] { operand->GenerateCode(gen, type, text, 0); });
        text->Append(")");
        return;
    }
    // One more and one less both count as an addition when wrapping is judged.
    const CArith kind = op == OpNot ? CArithCom : op == OpSub ? CArithNeg : CArithAdd;
    const bool wrap = CWraps(type, kind) || (flags & CodeWrapped);
    // The operand of a complement keeps its type's range unless the result is cut.
    const bool modular = kind != CArithCom || CLeavesRange(type, kind) || (flags & CodeModular);
    // What surrounds this operation limits what the operand must deliver. The low bits of a
    // complement, a negation or a step by one depend on the same low bits of the operand, so a cut
    // of the result covers the operand too.
    const uint32_t operandFlags = wrap ? CodeWrapped : modular ? CodeModular : 0;
    // OpenCArith may write an opening text, and its answer tells whether a parenthesis is left to
    // close at the end.
    const bool closing = OpenCArith(text, type, kind, flags, parenthesise);
    WriteCArithOperator(text,
                        [&] { GenerateCArithOperand(gen, operand, type, operandFlags, text); });
    if (closing) text->Append(")");
}

// The operator around the operand's text that writeOperand writes: a prefix, or the step
// after it.
void ExprUnary::WriteCArithOperator(Code* text, const std::function<void()>& writeOperand) const {
    if (op == OpNot || op == OpSub) {
        WritePrefixed(text, op == OpNot ? "~" : "-", writeOperand);
    } else {
        writeOperand();
        text->Append(op == OpIncrement ? " + 1" : " - 1");
    }
}

// Writes the C text in the type in which TQVM code would compute the value, then converts it when
// another type is wanted. The operand is asked to enclose itself, because a prefix, a cast or a
// step would otherwise bind to just a part of it.
void ExprUnary::GenerateC(CodeGen* gen, int32_t wanted, uint32_t flags, Code* code) {
    if (!operand) ThrowInternal("unexpected unary operator", line, GetModule());
    operand->SetParenthesise(true);
    // The type the value is computed in: the node's own, as TQVM code computes it.
    int32_t type = GetType(wanted, false);
    if (type == DtypeIntegral) type = DtypeLong;
    if (type == DtypeReal) type = DtypeSng;
    const bool arith = op == OpNot || op == OpSub || op == OpIncrement || op == OpDecrement;
    const bool converts = op >= 20 && op <= 25 && op != 24;
    // The type of the text written, converted to the wanted one when they differ.
    const int32_t from = arith       ? type
                         : converts  ? ConversionType(op)
                         : op == OpNonZero ? int32_t{DtypeBool}
                                           : wanted;
    // Text of the wanted type goes straight into the buffer: a chain of n operators is
    // then written once, not copied n times.
    const bool converted = wanted != DtypeAny && from != wanted;
    Code text(code->codeType);
    // Text that still needs a conversion goes to a side buffer, because a C cast or call has to be
    // written in front of it.
    Code* out = converted ? &text : code;
    const char* signedNot = op == OpNot ? CSignedNotName(type) : nullptr;
    if (signedNot) {
        out->Printf("%s(", signedNot);
        operand->GenerateCode(gen, type, out, 0);
        // The remaining arithmetic is split here: the complement of a Byte goes to vdNot8 below,
        // and types outside the C integer arithmetic, such as reals, use the plain operators of
        // the switch.
        out->Append(")");
    } else if (arith && IsCArithType(type) && !(op == OpNot && type == DtypeByte)) {
        if (op == OpSub && type == DtypeBit)
            operand->GenerateCode(gen, type, out, 0);
        else
            GenerateCArith(gen, type, flags, out);
    } else {
        switch (op) {
        case OpNot:
            // Not over a test for nonzero is written as one inverted test of the value itself, so
            // the inner node's own text is left out.
            if (IsUnaryOf(operand, OpNonZero)) {
                Expression* tested = static_cast<ExprUnary*>(operand)->operand;
                out->Append("VD_INV_BOOL(");
                tested->GenerateCode(gen, DtypeAny, out, 0);
            } else {
                // The complement of a Boolean is only the other Boolean for VD_TRUE.
                if (operand->DataType() == DtypeBool) operand->SetBoolValue(true);
                out->Append("vdNot8(");
                operand->GenerateCode(gen, type, out, 0);
            }
            out->Append(")");
            break;
        case OpSub:
            WritePrefixed(out, "-", [&] { operand->GenerateCode(gen, type, out, 0); });
            break;
        case 20:
        case 21:
        case 22:
        case 23:
        case 25:
            // The cast names the operator's fixed result type, and the operand is generated in the
            // source type that VmOperandType also uses for the same operator.
            out->Printf("(%s)", DataTypeCName(from));
            operand->GenerateCode(gen,
                                  op == 23   ? DtypeByte
                                  : op == 25 ? DtypeULong
                                             : DtypeSng,
                                  out, 0);
            break;
        case OpIncrement:
        case OpDecrement:
            // The step is a binary expression in C, so it is enclosed when the surrounding text
            // asked for it.
            if (parenthesise) out->Append("(");
            operand->GenerateCode(gen, type, out, 0);
            out->Append(op == OpIncrement ? " + 1" : " - 1");
            if (parenthesise) out->Append(")");
            break;
        case OpNonZero: {
            int32_t tested = operand->DataType();
            // Where the consumer needs a Boolean value, VD_BOOL produces one. Otherwise the tested
            // value itself is enough, because C takes a nonzero number as true.
            if (booleanValueFlag)
                out->Append("VD_BOOL(");
            else
                operand->SetParenthesise(true);
            operand->GenerateCode(gen, IsIntegralType(tested) ? tested : DtypeBool, out, 0);
            if (booleanValueFlag) out->Append(")");
            break;
        }
        default:
            if (!PassesValue(op) && op != OpAdd)
                ThrowInternal("unexpected unary operator", line, GetModule());
            // The operand stands in for this node, so it receives the wanted type and the caller's
            // flags unchanged.
            operand->GenerateCode(gen, wanted, out, flags);
        }
    }
    if (converted) ConvertCode(this, gen, code, from, wanted, &text);
}

// ---- Dump text ----

char* ExprUnary::ToString(char* text, uint32_t flags) {
    // Appends the node to the caller's text and returns the position for the next append, so the
    // buffer must have room for the whole expression. With brackets the operator's name and each
    // parenthesis node show; without them parentheses are left out, and a step is written after
    // the operand, as in "x + 1".
    const char* name = OperatorName(op);
    bool brackets = flags & DumpBrackets;
    if (brackets)
        text = op == OpParen ? StrAppendN(text, "(")
                             : StrAppendN(StrAppendN(StrAppendN(text, " "), name), " [");
    else if (op == OpNot)
        text = StrAppendN(text, "Not ");
    else if (op != OpParen && op != OpIncrement && op != OpDecrement)
        text = StrAppendN(text, name);
    text = operand ? operand->ToString(text, flags) : StrAppendN(text, "<null>");
    if (brackets) return StrAppendN(text, op == OpParen ? ")" : "]");
    if (op == OpIncrement) return StrAppendN(text, " + 1");
    return op == OpDecrement ? StrAppendN(text, " - 1") : text;
}
