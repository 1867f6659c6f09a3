// Binary operator checks: the operand types each operator accepts, the messages of a
// mismatch, the comparison of structures and classes, and the type of the result.
#include "compiler/tree/binary.h"

#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/core/symbol.h"
#include "compiler/model/variable.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/unary.h"

// ---- Types ----

namespace {

// The text of a type for messages.
const char* NameOf(Expression* e) { return e->TypeName(0); }

// Symbol kinds whose structures can be compared: RAM variables, program-memory and
// persistent data.
bool ComparableKind(Symbol* symbol) {
    // A null symbol counts as not comparable, so callers need no null test of their own.
    return symbol && (symbol->Kind() == SymVariable || symbol->Kind() == SymProgMem ||
                      symbol->Kind() == SymPersistent);
}

}  // namespace

// The check of a structure or class comparison ("=", "<>"); answers the errors.
static int32_t CheckUserComparison(ExprBinary* node, int32_t type, bool report) {
    // Called for "=" and "<>" only, with the common type of the operands. The answer is 0 or 1
    // whatever report says: report silences the messages, not the count.
    const char* name = OperatorName(node->Operator());
    Expression* left = node->Left();
    Expression* right = node->Right();
    // The comparison runs over the memory of two variables, so both operands must be terms; the
    // result of an operator is refused here.
    if (left->Kind() != ExprKindTerm || right->Kind() != ExprKindTerm) {
        if (report)
            ReportExprError(node, MsgError, "operator %s type mismatch; left:%s, right:%s", name,
                            NameOf(left), NameOf(right));
        return 1;
    }
    Symbol* mine = left->GetSymbol();
    Symbol* theirs = right->GetSymbol();
    // SameVariable decides only between two comparable symbols. If either symbol is of another
    // kind, control goes on to the "not supported" message below, which fits that case better than
    // a type mismatch.
    if (ComparableKind(mine) && ComparableKind(theirs) && !left->SameVariable(type, right)) {
        Symbol* leftType = left->UserType();
        Symbol* rightType = right->UserType();
        // The user type's own name tells two structures apart; the general type name stands in
        // when an operand has no user type.
        if (report)
            ReportExprError(node, MsgError, "operator %s type mismatch; left: %s, right: %s", name,
                            leftType ? leftType->Name() : NameOf(left),
                            rightType ? rightType->Name() : NameOf(right));
        return 1;
    }
    const char* noun = type == DtypeStruct ? "structure" : "object";
    if (!ComparableKind(mine) || !ComparableKind(theirs)) {
        if (report) ReportExprError(node, MsgError, "this %s comparison is not supported", noun);
        return 1;
    }
    // Bytes past a string's length, and the address of an allocated one, take part.
    auto* variable = AsVariable(mine);
    // A warning only: the comparison still passes and 0 is answered. The left variable is asked
    // for both, since the operands have passed SameVariable above.
    if (report && (node->SavedWarningFlags() & WarnStructCompare) && variable &&
        variable->AggregateFlag(AttrStrKind42 | AttrStrBounded))
        ReportExprError(node, MsgWarning,
                        "%u|comparison of %ss containing allocated or bounded strings is not "
                        "recommended",
                        WarningNumber(WarnStructCompare), noun);
    return 0;
}

// Sets dataType from the operands' types, may turn op into a concatenation, and answers 0 or 1.
// The operands must have their types already. With an operand missing, dataType stays as it was.
int32_t ExprBinary::CheckOperands(bool report) {
    if (!left || !right) return 0;
    // One read of the option word serves every rule below.
    const uint32_t options = GetOptionFlags();
    // Word mode skips every operand rule, the change of "+" into a concatenation included: a
    // comparison gives DtypeBool, a sum gives DtypeUInt.
    if (options & OptWordMode) {
        dataType = IsComparisonOp(op) || BooleanLogic() ? int32_t{DtypeBool} : int32_t{DtypeUInt};
        return 0;
    }
    int32_t leftType = left->DataType(), rightType = right->DataType();
    int32_t type = TypeResult(leftType, rightType, false);
    // Taken before op can change below, so a message about a "+" that became a concatenation still
    // shows the operator as written.
    const char* name = OperatorName(op);
    // The operands' type names, asked for only by a message.
    auto leftName = [this] { return NameOf(left); };
    auto rightName = [this] { return NameOf(right); };
    // The one way out for a mismatch: the node's type becomes DtypeNull, and 1 is answered even
    // when report is false, so a silent check still counts the error.
    auto fail = [&](const char* format, auto... args) {
        dataType = DtypeNull;
        if (report) ReportExprError(this, MsgError, format, args...);
        return 1;
    };
    if (IsUserValueType(leftType) && leftType == rightType && op != OpEq && op != OpNe)
        return fail("operator %s cannot be used with structures", name);
    // Neither operand has a type to judge by, so dataType is left alone and no error is counted. A
    // single null operand goes on to the rules of its operator.
    if (leftType == DtypeNull && rightType == DtypeNull) return 0;
    // The change is permanent: code generation later sees OpConcat and joins strings instead of
    // adding. It must come before the switch, which picks the string rule by the new op.
    if (op == OpAdd && type == DtypeStr) op = OpConcat;
    // An untyped constant compared with a typed value takes the value's type.
    auto settleConstants = [&]() {
        // For example, an untyped DtypeIntegral constant on the left of a DtypeInt value is itself
        // set to DtypeInt.
        if (leftType == DtypeIntegral || leftType == DtypeReal) left->SetType(rightType);
        if (rightType == DtypeIntegral || rightType == DtypeReal) right->SetType(leftType);
    };
    // Both operands must be exactly DtypeULong; an untyped constant beside one does not set the
    // limit. It bars multiplication, remainder and integer division, while sums and differences
    // pass.
    bool basicxLimit = leftType == DtypeULong && rightType == DtypeULong &&
                       !(options & OptExtendedArithmetic) && LanguageMode() == LangBasicX;
    // Under OptStrict the bitwise operators refuse signed types: two DtypeInt operands pass
    // without the option and fail with it. Booleans pass either way.
    bool unsignedLogic = options & OptStrict;
    switch (op) {
    case OpEq:
    case OpNe:
        if (type == DtypeEnum) {
            if (!left->SameVariable(DtypeEnum, right))
                return fail("operator %s type mismatch; left:%s, right:%s", name, leftName(),
                            rightName());
            left->SetType(DtypeEnum);
            right->SetType(DtypeEnum);
        } else if (IsUserValueType(type)) {
            // The helper writes its own messages, so fail is not used here and dataType has to be
            // set to DtypeNull by hand.
            int32_t errors = CheckUserComparison(this, type, report);
            if (errors) dataType = DtypeNull;
            if (errors) return errors;
        } else if (type == DtypeNull) {
            return fail("operator %s type mismatch; left: %s, right: %s", name, leftName(),
                        rightName());
        } else {
            settleConstants();
        }
        dataType = DtypeBool;
        return 0;
    case OpGe:
    case OpLe:
    case OpLt:
    case OpGt:
        // Booleans can be tested for equality but have no order. Structures of one type were
        // already refused before the switch.
        if (type == DtypeNull || type == DtypeBool)
            return fail(
                "operator %s requires non-Boolean operands of the same type; left: %s, right: %s",
                name, leftName(), rightName());
        if (type == DtypeEnum) {
            left->SetType(DtypeEnum);
            right->SetType(DtypeEnum);
        } else {
            settleConstants();
        }
        dataType = DtypeBool;
        return 0;
    case OpAnd:
    case OpOr:
    case OpXor: {
        bool accepted = type == DtypeBool || type == DtypeUndefined ||
                        (unsignedLogic ? IsUnsignedType(type) : IsIntegralType(type));
        if (!accepted)
            return fail("operator %s requires %s or boolean operands", name,
                        unsignedLogic ? "unsigned" : "integral");
        dataType = type;
        return 0;
    }
    case OpConcat: {
        // Nothing is converted to a string: "a" & 5 fails because the constant is DtypeIntegral.
        // An operand of null or undefined type is let through.
        auto text = [](int32_t t) {
            return t == DtypeStr || t == DtypeUndefined || t == DtypeNull;
        };
        if (!text(leftType) || !text(rightType))
            return fail("operator %s requires two string operands", name);
        dataType = DtypeStr;
        return 0;
    }
    case OpMul:
    case OpMod:
        // Only the limit sets these two apart; after it they share the rule of sums and
        // differences.
        if (basicxLimit) return fail("operator %s is invalid for UnsignedLong operands", name);
        [[fallthrough]];
    case OpAdd:
    case OpSub:
        // Strings have no arithmetic: only "+" of them, a concatenation, passes.
        if (!IsNumericType(type) && type != DtypeUndefined && !(type == DtypeStr && op == OpConcat))
            return fail("operator %s type conflict;  left: %s, right: %s", name, leftName(),
                        rightName());
        dataType = type;
        return 0;
    case OpIntDiv:
        if (basicxLimit) return fail("operator %s is invalid for UnsignedLong operands", name);
        if (!IsIntegralType(type) && type != DtypeUndefined) {
            // Two integral operands without a common type get the message that names both types;
            // anything else is told that integral operands are needed.
            if (IsIntegralType(leftType) && IsIntegralType(rightType))
                return fail("operator %s type conflict;  left: %s, right: %s", name, leftName(),
                            rightName());
            return fail("operator %s requires two integral operands of the same type", name);
        }
        dataType = type;
        return 0;
    case OpDiv:
        if (!IsRealType(type) && type != DtypeUndefined)
            return fail("operator %s requires two Single operands", name);
        // The result is DtypeSng even when the common type is still undefined.
        dataType = DtypeSng;
        return 0;
    case OpPow: {
        auto open = [](int32_t t) { return t == DtypeUndefined || t == DtypeNull; };
        // In LangVandrel a power keeps the type of its left operand, so an integral base gives an
        // integral result. Elsewhere the base must be real, or still open, and the result is
        // DtypeSng.
        if (LanguageMode() == LangVandrel) {
            if (!IsNumericType(leftType) && !open(leftType))
                return fail("operator %s requires the left operand to be either integral or Single",
                            name);
            dataType = leftType;
            return 0;
        }
        if (!IsRealType(leftType) && !open(leftType))
            return fail("operator %s requires the left operand to be Single", name);
        if (!IsNumericType(rightType) && !open(rightType))
            return fail("%s requires the right operand to be numeric", name);
        dataType = DtypeSng;
        return 0;
    }
    // An operator without a rule above is reported as an internal error, not as a mistake in the
    // user's program.
    default:
        dataType = DtypeNull;
        if (report)
            ReportExprError(this, MsgInternal, "typecheck failed, binary operator \"%s\"", name);
        return 1;
    }
}

// Works out a provisional type and reports nothing itself: the count it answers comes from the
// operands alone. They go first because their types are read next.
int32_t ExprBinary::InferType(int32_t mode) {
    if (!left || !right) return 0;
    int32_t errors = left->InferType(mode) + right->InferType(mode);
    int32_t leftType = left->DataType(), rightType = right->DataType();
    // The default for every path that finds no fitting type, the early return below included; the
    // mismatch is left for CheckOperands to report.
    dataType = DtypeUndefined;
    bool open = leftType == DtypeNull || leftType == DtypeUndefined || rightType == DtypeNull ||
                rightType == DtypeUndefined;
    if ((IsUserValueType(leftType) && leftType == rightType && op != OpEq && op != OpNe) || open)
        return errors;
    int32_t type = TypeResult(leftType, rightType, true);
    bool numeric = IsNumericType(type) || type == DtypeUndefined;
    switch (op) {
    case OpEq:
    case OpNe:
    case OpGe:
    case OpLe:
    case OpLt:
    case OpGt: dataType = DtypeBool; break;
    case OpAnd:
    case OpOr:
    case OpXor:
        if (type == DtypeBool || IsIntegralType(type) || type == DtypeUndefined) dataType = type;
        break;
    case OpAdd:
        // Two strings give DtypeStr here but op stays OpAdd; CheckOperands makes it a
        // concatenation.
        if (numeric || type == DtypeStr) dataType = type;
        break;
    case OpSub:
    case OpMul:
    case OpMod:
        if (numeric) dataType = type;
        break;
    case OpConcat:
        if (leftType == DtypeStr && rightType == DtypeStr) dataType = DtypeStr;
        break;
    case OpIntDiv:
        if (IsIntegralType(type) || type == DtypeUndefined) dataType = type;
        break;
    // A type that is not real is passed on as it is; CheckOperands later refuses an integral one.
    case OpDiv: dataType = IsRealType(type) ? int32_t{DtypeSng} : type; break;
    case OpPow:
        // The left operand's type is taken in every language here; CheckOperands replaces it with
        // DtypeSng outside LangVandrel.
        if (IsNumericType(leftType) && IsNumericType(rightType)) dataType = leftType;
        break;
    default: break;
    }
    return errors;
}

int32_t ExprBinary::Check(int32_t mode, uint32_t flags) {
    // A node already checked answers 0, so its errors are not counted or reported twice.
    if (checked) return 0;
    int32_t errors = Expression::Check(mode, flags);
    int32_t operandErrors = 0;
    // The operands get mode 0, not the caller's mode: a request for an address concerns this
    // node's result, not the values it is computed from.
    if (left) operandErrors += left->Check(0, flags);
    if (right) operandErrors += right->Check(0, flags);
    // An operand that failed has said so; the type its fault left it says nothing more.
    errors += operandErrors + CheckOperands(operandErrors == 0);
    // Mode 2 asks for an address, which a computed value does not have. The message is held back
    // when other errors were found, so it never piles onto them.
    if (mode == 2 && errors == 0) {
        ReportExprError(this, MsgError, "cannot take the address of an expression");
        errors = 1;
    }
    return errors;
}
