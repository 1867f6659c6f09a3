// C text of library calls: the runtime function of the row with the arguments by the
// row's argument forms, the routines whose C form differs, and the side records a call
// leaves for the native build (link symbols, system interrupt ids, firmware version).
#include <cstdio>
#include <cstring>

#include "common/util/numbers.h"
#include "common/util/strings.h"
#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/routines/libfunc.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"

namespace {

[[noreturn]] void Fault(const char* format, const char* name) {
    char message[160];
    std::snprintf(message, sizeof message, format, name);
    ThrowInternal(message);
}

}  // namespace

int32_t LibFunc::EmitCCall(CodeGen* gen, int32_t, Procedure* caller, ExprList* args, Code* out,
                           bool argsOnly) {
    if (!caller && args) caller = args->GetProcedure();
    if (caller && UsesPinTable(args)) caller->AddLinkSyms("pinTable");
    // NOT-BUILT: the C text of the routines whose form differs from the function of the
    // row (numbers, strings, conversions, communication, devices, timing, network); every
    // routine is written by its row.
    const bool closing = !argsOnly;
    if (closing) {
        if (!row->cName) Fault("missing code generator for %s", Name());
        out->Printf("%s(", row->cName);
    }
    const int32_t result = WriteArguments(gen, out, row->result, args);
    if (row->minimumFirmware) RequireVersion(row->minimumFirmware);
    if (closing) out->Append(")");
    if (caller && row->linkSymbol) caller->AddLinkSyms(row->linkSymbol);
    return result;
}

void LibFunc::EmitStrSet(CodeGen* gen, Code* out, ExprList* args, Expression* value) {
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

void LibFunc::EmitCStrToNum(CodeGen* gen, Code* out, Expression* argument, int32_t wanted) {
    if (!argument || argument->DataType() != DtypeStr)
        Fault("expression is missing or not the correct type - %s", Name());
    Module* module = argument->GetModule();
    const bool folding = module && (module->OptionWord() & OptConstantFolding);
    ExprTerm* constant = folding ? argument->GetConstValue(DtypeAny) : nullptr;
    const char* text = constant && constant->TermClass() == TermString && constant->Text()
                           ? SkipSpace(constant->Text())
                           : nullptr;
    if (TypeHasAttr(wanted, AttrIntegral)) {
        if (text) {
            uint32_t value = 0;
            ParseIntPrefix(text, value, true, true);
            gen->EmitTypedConstant(DataTypeTruncate(wanted, value), wanted, out);
            return;
        }
        if (wanted != DtypeULong) out->Printf("VD_TYPECAST(%s, ", DataTypeCName(wanted));
        out->Append(TypeHasAttr(wanted, Attr32Bit) ? "vdStrToDword(" : "vdStrToWord(");
        argument->GenerateCode(gen, DtypeStr, out, 0);
        out->Append(", NULL)");
        if (wanted != DtypeULong) out->Append(")");
        return;
    }
    if (!TypeHasAttr(wanted, AttrReal)) Fault("unexpected string conversion requested - %s", Name());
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

bool LibFunc::EmitDebugPrintItem(CodeGen*, Code*, int32_t, ExprList*) {
    // NOT-BUILT: console calls of CStr, CStrHex, Chr, Fmt and MakeString items; the caller
    // converts every item itself.
    return false;
}
