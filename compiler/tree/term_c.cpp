// Term C text: literals, the designators of variables and addresses, assignments, and
// the console output of String terms.
#include "compiler/tree/term.h"

#include "compiler/core/block.h"
#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/model/constant.h"
#include "compiler/model/variable.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/unary.h"

// ---- Values, designators and console output ----

// C only: a String term sends itself to the console.
bool ExprTerm::GenerateOutputCode(CodeGen* gen, Code* code, uint32_t) {
    if (!code->IsC() || dataType != DtypeStr) return false;
    switch (termClass) {
    case TermVarRef:
    case TermArrayRef:
    case TermParmRef:
    case TermRetValRef:
        code->Append("vdSendString(");
        GenerateCode(gen, DtypeStr, code, 0);
        code->Append(");\n");
        return true;
    case TermString:
        SendString(gen, code, value.text, static_cast<uint32_t>(textLength));
        return true;
    case TermProcRef: return CallOutputCode(gen, code);
    case TermConstRef: {
        ExprTerm* constant = ConstantText();
        if (!constant) return false;
        SendString(gen, code, constant->value.text, static_cast<uint32_t>(constant->textLength));
        return true;
    }
    default: return false;
    }
}

// A constant text goes to the console from program memory where the target keeps it
// there, through the string table when strings are pooled.
void ExprTerm::SendString(CodeGen* gen, Code* code, const char* text, uint32_t length) {
    if (!length) return;
    Code address(code->codeType);
    const bool progMem = EmitTextAddress(gen, &address, text, length);
    code->Printf("%s(", progMem ? "vdSendPStrN" : "vdSendStrN");
    code->AppendCode(&address, 0);
    code->Printf(", %u);\n", length);
}

// A constant carries the C type of its Vandrel type: a real context takes it in its own
// class, C converting it; an unsigned type writes its value. A negative constant of a
// signed type is "-" and its magnitude; the least value, whose magnitude the type cannot
// hold, is named.
void ExprTerm::WriteIntegralText(CodeGen* gen, int32_t type, Code* code) {
    if (IsRealType(type)) type = termClass;
    if (type == DtypeIntegral && negativeMark) type = DtypeLong;
    if (!negativeMark || (type != DtypeInt && type != DtypeLong)) {
        gen->EmitTypedConstant(value.word, type, code);
        return;
    }
    const uint32_t magnitude = DataTypeTruncate(type == DtypeInt ? DtypeUInt : DtypeULong,
                                                0u - value.word);
    // A value written negative that the type reads as positive (-3000000000 as a Long)
    // is that positive value.
    const uint32_t least = type == DtypeInt ? 0x8000u : 0x80000000u;
    if (magnitude >= least) {
        gen->EmitTypedConstant(value.word, type, code);
        return;
    }
    code->Append("-");
    gen->EmitTypedConstant(magnitude, type, code);
}

// Preliminary code of the variable's access makes the text a statement expression.
void ExprTerm::WriteVariableText(CodeGen* gen, Variable* variable, int32_t wanted,
                                 Code* preliminary, Code* code) {
    bool wrap = preliminary->Size() != 0;
    if (wrap) {
        code->Append("({");
        code->AppendCode(preliminary, 0);
        code->Append(" ");
    }
    variable->EmitStrDesc(gen, code, arguments, nullptr, wanted == DtypeRef);
    if (wrap) code->Append(";})");
}

// The address as a value of the address type, unless a reference is wanted.
void ExprTerm::WriteDataAddressText(CodeGen* gen, Variable* variable, int32_t wanted, Code* code) {
    if (wanted != DtypeRef) code->Printf("(%s)", DataTypeCName(TargetAddrType));
    variable->EmitStrDesc(gen, code, arguments, nullptr, true);
}

// The procedure's address as a number of the code address type: on AVR the word its code
// starts at in program memory, the form the tables of procedure addresses hold too.
void ExprTerm::WriteCodeAddressText(CodeGen* gen, int32_t wanted, Code* code) {
    auto* procedure = dynamic_cast<Procedure*>(symbol);
    if (!procedure) ThrowInternal("unsupported data type", line, GetModule());
    Code address(code->codeType);
    address.Printf("(%s)", DataTypeCName(dataType));
    procedure->EmitAddress(gen, &address, dataType);
    ConvertCode(this, gen, code, dataType, wanted, &address);
}

// ---- Assignments ----

void ExprTerm::AssignCode(CodeGen* gen, Code* code, Expression* assigned) {
    if (termClass == TermStrRoutine) return AssignStrRoutine(gen, code, assigned);
    Variable* variable = VariableOf();
    if (!variable)
        ThrowInternal("unsupported data type for assignment operation", line, GetModule());
    int32_t type = termClass == TermDataAddress ? DtypeRef : int32_t{dataType};
    variable->EmitStrAssign(gen, code, type, arguments, nullptr, assigned);
    CheckBounds();
}

void ExprTerm::AssignStringCode(CodeGen* gen, Code* code, Expression* assigned) {
    Variable* variable = termClass == TermDataAddress ? nullptr : VariableOf();
    if (!variable)
        ThrowInternal("unsupported data type for assignment operation", line, GetModule());
    if (variable->DataType() != DtypeStr)
        ThrowInternal("unsupported variable type for assignment", line, GetModule());
    AssignCode(gen, code, assigned);
}

// ---- Literals ----

// The C text of a constant.
void ExprTerm::FormatLiteral(CodeGen* gen, Code* code) {
    uint32_t word = value.word;
    switch (termClass) {
    case TermBoolean:
        if (code->codeType == CodeTypeCpp)
            code->Append(word ? "true" : "false");
        else
            code->Append(word ? "VD_TRUE" : "VD_FALSE");
        return;
    case TermByte:
    case TermBit:
    case TermNibble: code->Printf("%u", MaskedValue()); return;
    case TermUInteger:
    case TermEnumMember:
        if (negativeMark)
            code->Printf("%d", static_cast<int16_t>(word));
        else
            code->Printf("%u", word & 0xFFFF);
        return;
    case TermInteger: code->Printf("%d", static_cast<int16_t>(word)); return;
    case TermLong: code->Printf("%ld", static_cast<long>(static_cast<int32_t>(word))); return;
    case TermULong:
    case TermIntegral:
        if (negativeMark)
            code->Printf("%ld", static_cast<long>(static_cast<int32_t>(word)));
        else
            code->Printf("%lu", static_cast<unsigned long>(word));
        return;
    case TermString:
        gen->EmitStringLiteral(reinterpret_cast<const uint8_t*>(value.text),
                               static_cast<uint32_t>(textLength), code);
        return;
    default:
        if (IsRealValue(termClass)) gen->EmitReal(value.real, code);
    }
}
