// String variables: their C names and types, their library declaration lines, their
// definitions (a Static local is kept at module level), and the code that initialises
// them at start-up or procedure entry and frees allocated strings at procedure exit.
#include "compiler/model/strings.h"

#include <cstdlib>
#include <cstring>

#include "common/util/dtype.h"
#include "compiler/core/block.h"
#include "compiler/core/code.h"
#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/output/vminstr.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/expression.h"
#include "compiler/tree/term.h"

// A Static local string belongs to its procedure but lives at module level, where the
// module's start-up code initialises it.
static int32_t CheckStringVariable(Variable* variable, Block* block) {
    if (variable->CheckDone()) return 0;
    if (block && block->GetProcedure() && variable->StorageClass() == StorageStatic) {
        variable->SetHoistedStatic(true);
        if (Module* module = block->GetModule()) module->AddInitVariable(variable);
    }
    return variable->Variable::Check();
}

// A hoisted Static local is defined by its static definition at module level.
static bool DefineStringVariable(Variable* variable, bool hoisted, int32_t level, CodeGen* gen,
                                 Code* out, uint32_t mode) {
    if (hoisted && !(mode & DefExtern)) return false;
    return variable->Variable::EmitCDefinition(level, gen, out, mode);
}

static bool WriteStaticDefinition(Variable* variable, bool hoisted, CodeGen* gen, Code* out,
                                  const char* type) {
    if (!hoisted || !out) return false;
    out->Printf("static %s ", type);
    variable->EmitCName(gen, out, 0);
    variable->DimText(gen, out, true);
    out->Append(";\n");
    return true;
}

// ---- In-place strings ----

BXString::BXString(const char* name, int32_t kind, Block* block)
    : BXString(name, nullptr, kind, block) {}

BXString::BXString(const char* name, const DimRecord* dims, int32_t kind, Block* block)
    : Variable(name, dims, DtypeStr, block), stringKind(kind) {}

int32_t BXString::StringKind() const { return stringKind; }
bool BXString::IsIntegral() const { return false; }

uint32_t BXString::Length() const { return elementSize >= 2 ? elementSize - 2 : 0; }

// The run-time library works on the descriptor at the start of the variable.
void BXString::Emit(CodeGen* gen, Code* out, bool addressOf) {
    if (!WritesC(gen)) return;
    out->Append(addressOf ? "(vdString_t *)" : "vdStrDesc((vdString_t *)");
    Variable::Emit(gen, out, true);
    if (!addressOf) out->Append(")");
}

void BXString::EmitStrDesc(CodeGen* gen, Code* out, ExprList* indexes, ExprTerm*, bool asAddress) {
    out->Append(asAddress ? "(vdString_t *)&" : "vdStrDesc((vdString_t *)&");
    const uint32_t start = out->Size();
    EmitCName(gen, out, 0);
    if (indexes) WriteCElementRef(gen, out, start, indexes);
    if (!asAddress) out->Append(")");
}

void BXString::EmitCType(CodeGen*, Code* out) {
    char name[32];
    FixedStrTypeName(name, sizeof name, stringKind, elementSize);
    Compiler* compiler = GetCompiler();
    if (!compiler || !compiler->FindCType(name)) ThrowInternal("missing registered data type");
    out->Append(name);
}

void BXString::StrCast(CodeGen* gen, Code* out) {
    if (WritesC(gen)) out->Append("(vdString_t *)");
}

// Static storage is set up at start-up, frame-based storage at procedure entry.
void BXString::EmitInit(CodeGen* gen, Code* out) {
    if (!IsFrameBased()) EmitInitCode(gen, out, false);
}

void BXString::EmitClear(CodeGen* gen, Code* out) {
    if (IsFrameBased()) EmitInitCode(gen, out, true);
}

void BXString::WriteDeclaration(CodeGen* gen, FILE* file, const char* typeFormat) {
    char type[32];
    std::snprintf(type, sizeof type, typeFormat, Length());
    WriteDeclarationLine(gen, file, type);
}

// ---- Bounded strings ----

BoundedStr::BoundedStr(const char* name, Block* block) : BXString(name, StrKindBounded, block) {}

BoundedStr::BoundedStr(const char* name, const DimRecord* dims, Block* block)
    : BXString(name, dims, StrKindBounded, block) {}

void BoundedStr::EmitDeclaration(CodeGen* gen, FILE* file) {
    WriteDeclaration(gen, file, "BoundedString(%u)");
}

// In the TQVM static memory starts empty, which is an empty bounded string: only a
// frame-based string, or a value, needs code. In C every bounded string is set up with
// its capacity, static ones too, so that no copy into it can run past its end.
void BoundedStr::EmitInitCode(CodeGen* gen, Code* out, bool frame) {
    if (dataType != DtypeStr || HasExternalCName() || !gen || !out) return;
    if (WritesC(gen)) {
        if (!IsReferenced()) return;
        gen->EmitIndent(1, out);
        if (dimensionCount) {
            out->Append("vdStrInitN((vdString_t *)");
            EmitCName(gen, out, 0);
            out->Printf(", VD_BX_STR, %u, %u);\n", elementSize, elementCount);
            return;
        }
        out->Printf("vdStrInit%s((vdString_t *)&", initValue ? "Str" : "");
        EmitCName(gen, out, 0);
        out->Printf(", VD_BX_STR_N(%u)", Length());
        if (initValue) {
            out->Append(", ");
            initValue->GenerateCode(gen, DtypeStr, out, 0);
        }
        out->Append(");\n");
        return;
    }
    if (!frame && (dimensionCount || !initValue)) return;
    if (!AddressKnown()) return;
    if (dimensionCount) {
        out->EmitOpWord(PSHR_A, Address());
        out->EmitOpWord(PSHI_W, totalSize);
        out->EmitOpByte(PSHI_B, 0);
        out->EmitOpByte(SCALL, SC_MEMSET);
        return;
    }
    if (frame) out->EmitOpWord(INITR_BX_STR, Address());
    if (initValue) {
        initValue->GenerateCode(gen, DtypeStr, out, 0);
        EmitVmStoreElement(gen, DtypeStr, out, nullptr, 0);
    }
}

// ---- Fixed-length strings ----

FixedStr::FixedStr(const char* name, Block* block) : BXString(name, StrKindFixed, block) {}

FixedStr::FixedStr(const char* name, const DimRecord* dims, Block* block)
    : BXString(name, dims, StrKindFixed, block) {}

void FixedStr::EmitDeclaration(CodeGen* gen, FILE* file) {
    WriteDeclaration(gen, file, "String*%u");
}

int32_t FixedStr::Check() { return CheckStringVariable(this, block); }

bool FixedStr::EmitCDefinition(int32_t level, CodeGen* gen, Code* out, uint32_t mode) {
    return DefineStringVariable(this, hoistedStatic, level, gen, out, mode);
}

bool FixedStr::EmitStaticDefinition(int32_t, CodeGen* gen, Code* out, uint32_t) {
    char type[32];
    std::snprintf(type, sizeof type, "vdString%u_t", Length());
    return WriteStaticDefinition(this, hoistedStatic, gen, out, type);
}

// A fixed string always holds its N characters: every one is set up, blank.
void FixedStr::EmitInitCode(CodeGen* gen, Code* out, bool frame) {
    if (dataType != DtypeStr || HasExternalCName() || !gen || !out) return;
    if (WritesC(gen)) {
        if (!IsReferenced()) return;
        gen->EmitIndent(1, out);
        if (dimensionCount) {
            out->Append("vdStrInitFixedN((vdString_t *)");
            EmitCName(gen, out, 0);
            out->Printf(", %u, %u);\n", elementSize, elementCount);
            return;
        }
        out->Append("vdStrInitFixed((vdString_t *)&");
        EmitCName(gen, out, 0);
        out->Printf(", %u);\n", Length());
        if (initValue) {
            gen->EmitIndent(1, out);
            EmitStrAssign(gen, out, DtypeStr, nullptr, nullptr, initValue);
            out->Append("\n");
        }
        return;
    }
    if (!AddressKnown()) return;
    // Each element of an array is a string of its own.
    const uint32_t count = dimensionCount ? elementCount : 1;
    for (uint32_t i = 0; i < count; i++) {
        out->EmitOpByte(PSHI_B, Length());
        out->EmitOpWord(frame ? INITR_BX_FSTR : INIT_BX_FSTR, Address() + i * elementSize);
    }
    if (initValue) {
        initValue->GenerateCode(gen, DtypeStr, out, 0);
        EmitVmStoreElement(gen, DtypeStr, out, nullptr, 0);
    }
}

Expression* InPlaceLiteral(Variable* variable, Expression* term, uint32_t n, bool pad) {
    if (!term || term->Kind() != ExprKindTerm) return variable->Variable::TypedLiteral(term);
    auto* constant = static_cast<ExprTerm*>(term);
    const char* text = constant->Text();
    const uint32_t length = text ? static_cast<uint32_t>(constant->TextLength()) : 0;
    if (text && (length == n || (!pad && length < n))) return term;
    const uint32_t size = pad ? n : (length < n ? length : n);
    char* adjusted = static_cast<char*>(std::malloc(size + 1));
    std::memset(adjusted, ' ', size);
    if (text) std::memcpy(adjusted, text, length < size ? length : size);
    adjusted[size] = '\0';
    ExprTerm* result = ExprTerm::NewStringN(term->GetBlock(), adjusted, static_cast<int32_t>(size));
    std::free(adjusted);
    return result;
}

// A constant typed to the string is blank-padded or cut to exactly N characters.
Expression* FixedStr::TypedLiteral(Expression* term) {
    return InPlaceLiteral(this, term, Length(), true);
}

// A constant typed to the string keeps at most N characters.
Expression* BoundedStr::TypedLiteral(Expression* term) {
    return InPlaceLiteral(this, term, Length(), false);
}

// ---- Allocated strings ----

AllocStr::AllocStr(const char* name, Block* block) : AllocStr(name, nullptr, block) {}

AllocStr::AllocStr(const char* name, const DimRecord* dims, Block* block)
    : Variable(name, dims, DtypeStr, block) {
    SetElementSize(StrDescSize);
}

bool AllocStr::IsIntegral() const { return false; }

int32_t AllocStr::Check() { return CheckStringVariable(this, block); }

bool AllocStr::EmitCDefinition(int32_t level, CodeGen* gen, Code* out, uint32_t mode) {
    return DefineStringVariable(this, hoistedStatic, level, gen, out, mode);
}

bool AllocStr::EmitStaticDefinition(int32_t, CodeGen* gen, Code* out, uint32_t) {
    return WriteStaticDefinition(this, hoistedStatic, gen, out, "vdString_t");
}

void AllocStr::EmitInit(CodeGen* gen, Code* out) {
    if (!IsFrameBased() && !(flags & VarByRef)) EmitInitCode(gen, out, false);
}

void AllocStr::EmitClear(CodeGen* gen, Code* out) {
    if (IsFrameBased() && !(flags & VarByRef) && !stringTemp) EmitInitCode(gen, out, true);
}

// The name under which the initialisation and freeing code reach the descriptor.
void AllocStr::WriteCodeName(CodeGen* gen, Code* out) {
    const char* alt = rareVar.Read().altName;
    if (!alt) {
        EmitCName(gen, out, 0);
        return;
    }
    out->Printf("%s%s%s", ExternPrefix(), CPrefix(), alt);
}

void AllocStr::EmitInitCode(CodeGen* gen, Code* out, bool frame) {
    if (HasExternalCName() || !gen || !out) return;
    if (WritesC(gen)) {
        if (!IsReferenced()) return;
        const char* cast = StateFlag() ? "" : "(vdString_t *)";
        gen->EmitIndent(1, out);
        if (dimensionCount) {
            out->Printf("vdStrInitN(%s", cast);
            WriteCodeName(gen, out);
            out->Printf(", VD_AN_STR, sizeof(vdString_t), %u);\n", elementCount);
            return;
        }
        out->Printf("vdStrInit%s(%s&", initValue ? "Str" : "", cast);
        WriteCodeName(gen, out);
        out->Printf(", %s", stringType == StrTypeReturn ? "VD_TMP_STR" : "VD_AN_STR");
        if (initValue) {
            out->Append(", ");
            initValue->GenerateCode(gen, DtypeStr, out, 0);
        }
        out->Append(");\n");
        return;
    }
    if (!AddressKnown()) return;
    if (dimensionCount) {
        out->EmitOpWord(PSHI_W, elementCount);
        out->EmitOpWord(frame ? INITR_AN_STRN : INIT_AN_STRN, Address());
    } else {
        out->EmitOpWord(frame ? INITR_AN_STR : INIT_AN_STR, Address());
    }
    if (initValue) {
        initValue->GenerateCode(gen, DtypeStr, out, 0);
        EmitVmStoreElement(gen, DtypeStr, out, nullptr, 0);
    }
}

// A frame-based allocated string gives its characters back when the procedure ends.
void AllocStr::EmitDestroy(CodeGen* gen, Code* out) {
    if (!IsFrameBased() || HasExternalCName() || stringTemp || (flags & VarByRef) || !gen || !out)
        return;
    if (WritesC(gen)) {
        if (!IsReferenced()) return;
        gen->EmitIndent(1, out);
        if (dimensionCount) {
            out->Append("vdStrFreeN(");
            WriteCodeName(gen, out);
            out->Printf(", %u);\n", elementCount);
        } else {
            out->Append("vdStrFree(&");
            WriteCodeName(gen, out);
            out->Append(");\n");
        }
        return;
    }
    if (!AddressKnown()) return;
    if (dimensionCount) {
        out->EmitOpWord(PSHI_W, elementCount);
        out->EmitOpWord(FREER_STRN, Address());
    } else {
        out->EmitOpWord(FREER_STR, Address());
    }
}
