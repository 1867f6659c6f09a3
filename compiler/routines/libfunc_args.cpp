// The arguments of a library call written by the row's argument forms: one letter per
// argument of the VM call or the C function, with constants the call does not supply
// ("#n") and defaults for arguments it leaves out ("/n"); and the pointer forms of C.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "compiler/core/code.h"
#include "common/util/strings.h"
#include "compiler/core/errlist.h"
#include "compiler/core/flagwords.h"
#include "compiler/core/module.h"
#include "compiler/routines/libfunc.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"
#include "compiler/tree/unary.h"

namespace {

// The type an argument form letter passes; 0 for an unknown letter.
int32_t FormLetterType(char letter) {
    switch (letter) {
    case 'a':
    case '@': return TargetAddrType;
    case 'S': return DtypeStr;
    case 'U': return DtypeULong;
    case 'b': return DtypeByte;
    case 'd': return DtypeDoub;
    case 'f': return TargetDoubleType;
    case 'i': return DtypeInt;
    case 'l': return DtypeLong;
    case 'p':
    case 'q':
    case 'r': return DtypeRef;
    case 's': return DtypeSng;
    case 'u': return DtypeUInt;
    case 'x': return DtypeBool;
    default: return 0;
    }
}

// "#n" or "/n" behind a letter: decimal, or hexadecimal after "x" or "X".
bool ReadFormConstant(const char*& p, uint32_t& value) {
    int base = 10;
    if (*p == 'x' || *p == 'X') {
        base = 16;
        p++;
    }
    if (!std::isxdigit(static_cast<unsigned char>(*p)) ||
        (base == 10 && !std::isdigit(static_cast<unsigned char>(*p))))
        return false;
    char* end = nullptr;
    value = uint32_t(std::strtoul(p, &end, base));
    p = end;
    return true;
}

bool IsNullParm(const ExprTerm* term) {
    Symbol* symbol = term ? term->GetSymbol() : nullptr;
    return symbol && symbol->Name() && std::strcmp(symbol->Name(), "!!NullParm") == 0;
}

}  // namespace

int32_t LibFunc::WriteArguments(CodeGen* gen, Code* out, int32_t resultCode, ExprList* args) {
    int32_t result = ResolveTypeCode(resultCode);
    const char* forms = row->argumentForms;
    if (!forms) return result;
    const bool cText = WritesC(gen);
    int32_t next = 0;
    int32_t written = 0;
    char firstLetter = 0;
    for (const char* p = forms; *p;) {
        const char letter = *p++;
        if (!firstLetter) firstLetter = letter;
        const int32_t type = FormLetterType(letter);
        if (!type) Fault("unexpected built-in parameter type - %s");
        bool hasConstant = false;
        bool supplied = false;
        uint32_t constant = 0;
        if (*p == '#' || *p == '/') {
            supplied = *p == '#';
            hasConstant = true;
            p++;
            if (!ReadFormConstant(p, constant))
                Fault("invalid default parameter format for system function %s");
        }
        Expression* argument = args ? args->GetExpr(next) : nullptr;
        if (hasConstant && (supplied || !argument)) {
            if (cText && written++) out->Append(", ");
            ExprTerm* value = ExprTerm::NewConstant(block, type, double(constant));
            value->GenerateCode(gen, type, out, 0);
            delete value;
            continue;
        }
        if (!argument) continue;
        next++;
        if (cText && written++) out->Append(", ");
        if (!cText)
            argument->GenerateCode(gen, type, out, 0);
        else if (letter == 'a')
            WriteVoidPointerArg(gen, out, argument);
        else if (letter == 'p')
            WritePointerArg(gen, out, argument, 0, false);
        else if (letter == 'q')
            WriteTypedPointerArg(gen, out, argument, "vdQueue_t", true);
        else
            argument->GenerateCode(gen, type, out, 0);
    }
    if (resultCode == ResultArg1) result = FormLetterType(firstLetter);
    return result;
}

// ---- Pointer forms of C ----

uint32_t SkipLeadingCast(const char* text, uint32_t position) {
    uint32_t p = position;
    if (text[p] != '(') return 0;
    p++;
    while (std::isalnum(static_cast<unsigned char>(text[p])) || text[p] == '_') p++;
    while (text[p] == ' ' || text[p] == '\t') p++;
    while (text[p] == '*') p++;
    return text[p] == ')' ? p + 1 : 0;
}

void LibFunc::WritePointerArg(CodeGen* gen, Code* out, Expression* argument, int32_t type,
                              bool cast) {
    WriteTypedPointerArg(gen, out, argument, type ? DataTypeCName(type) : "void", cast);
}

// "(void *)" and the argument's value as an address.
void LibFunc::WriteVoidPointerArg(CodeGen* gen, Code* out, Expression* argument) {
    out->Append("(void *)");
    argument->SetParenthesise(true);
    argument->GenerateCode(gen, TargetAddrType, out, 0);
}

// "(T *)" and the argument's address without the casts its own text begins with.
void LibFunc::WriteTypedPointerArg(CodeGen* gen, Code* out, Expression* argument,
                                   const char* castType, bool cast) {
    if (!gen || !out || !argument || !WritesC(gen)) return;
    auto* term = dynamic_cast<ExprTerm*>(argument);
    const int32_t termClass = term ? term->TermClass() : TermNone;
    Code text(out->codeType);
    if (termClass == TermDataAddress) {
        argument->GenerateCode(gen, DtypeRef, &text, 0);
        cast = true;
    } else if (termClass == TermVarRef || termClass == TermArrayRef || termClass == TermParmRef ||
               termClass == TermRetValRef) {
        argument->GenerateCode(gen, DtypeRef, &text, 0);
        cast = cast && !IsNullParm(term);
    } else {
        argument->SetParenthesise(true);
        argument->GenerateCode(gen, TargetAddrType, &text, 0);
        cast = true;
    }
    char* written = text.Terminate(0);
    uint32_t at = 0;
    while (uint32_t behind = SkipLeadingCast(written, at)) at = behind;
    if (cast && castType && *castType) {
        if (castType[0] == '(' || castType[0] == '*')
            out->Append(castType);
        else
            out->Printf("(%s *)", castType);
    }
    out->Append(written + at);
}

// The output argument as an lvalue: "&x" becomes "x", anything else "*" and the text.
void LibFunc::WriteTarget(CodeGen* gen, Expression* argument, Code* out) {
    Code text(out->codeType);
    argument->GenerateCode(gen, DtypeRef, &text, 0);
    char* written = text.Terminate(0);
    if (written[0] == '&')
        out->Append(written + 1);
    else
        out->Printf("*%s", written);
}

// The text of a String argument that a String-to-number conversion folds: its constant
// with leading white space skipped, when the module folds constants; else null.
const char* LibFunc::FoldedStringText(Expression* argument) const {
    if (!argument || argument->DataType() != DtypeStr)
        Fault("expression is missing or not the correct type - %s");
    Module* module = argument->GetModule();
    const bool folding = module && (module->OptionWord() & OptConstantFolding);
    ExprTerm* constant = folding ? argument->GetConstValue(DtypeAny) : nullptr;
    return constant && constant->TermClass() == TermString && constant->Text()
               ? SkipSpace(constant->Text())
               : nullptr;
}
