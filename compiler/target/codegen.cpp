// Code generators: literals and names as C and C++ text.
#include "compiler/target/codegen.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/util/numbers.h"
#include "compiler/core/code.h"
#include "compiler/core/block.h"
#include "compiler/core/symbol.h"
#include "compiler/model/usertype.h"

namespace {

// Data type codes the literal writer tells apart.
enum : int32_t {
    kByte = 2,
    kInteger = 3,
    kLong = 4,
    kUnsignedInteger = 5,
    kUnsignedLong = 6,
    kBit = 10,
    kNibble = 11,
    kEnumMember = 18,
    kEnum = 19,
    kUntypedInteger = 31,
    kChar = 67,
    kSignedChar = 68,
};

// Real classes of ClassifyReal that C cannot spell as a literal.
bool IsSpecialReal(double value) {
    int kind = ClassifyReal(value) & 7;
    return kind == 3 || kind == 4 || kind == 5;
}

// Whether C reads the text back as the same single-precision value.
bool ReadsBackAs(const char* text, float value) {
    return static_cast<float>(std::strtod(text, nullptr)) == value;
}

// The fewest significant digits (nine always suffice) that give the single-precision value
// back, as a floating literal.
void ShortestSingleText(float value, char* text, size_t size) {
    for (int digits = 7; digits <= 9; digits++) {
        std::snprintf(text, size, "%.*g", digits, static_cast<double>(value));
        if (ReadsBackAs(text, value)) break;
    }
    if (!std::strpbrk(text, ".e")) std::strncat(text, ".0", size - std::strlen(text) - 1);
}

bool IsHexDigit(uint8_t byte) {
    return (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'f') ||
           (byte >= 'A' && byte <= 'F');
}

// An untyped integer constant takes the smallest unsigned type that holds it.
int32_t UntypedIntegerType(uint32_t value) {
    if (value <= 0xFF) return kByte;
    if (value <= 0xFFFF) return kUnsignedInteger;
    return kUnsignedLong;
}

}  // namespace

CodeGen::CodeGen(uint32_t mode) : mode(mode) {}

CodeGen::~CodeGen() = default;

uint32_t CodeGen::SetMode(uint32_t) { return mode; }
void CodeGen::EmitSymbolType(Symbol*, Code*, const char*, const char*) {}
void CodeGen::EmitSymbolName(Symbol*, Code*, const char*, const char*) {}
void CodeGen::EmitReal(double, Code*) {}
void CodeGen::EmitFormatted(uint32_t, const char*, Code*, bool) {}
void CodeGen::EmitInteger(uint32_t, bool, Code*, bool) {}
void CodeGen::EmitTypedConstant(uint32_t, int32_t, Code*) {}
void CodeGen::EmitBoolean(bool, Code*) {}
void CodeGen::EmitFloatBits(double, Code*) {}
void CodeGen::EmitString(const uint8_t*, uint32_t, Code*) {}
void CodeGen::EmitStringLiteral(const uint8_t*, uint32_t, Code*) {}
void CodeGen::EmitIndent(uint32_t, Code*) {}

uint32_t Native_CodeGen::SetMode(uint32_t codeType) {
    if (IsCCodeType(codeType)) mode = codeType;
    return mode;
}

void Native_CodeGen::EmitSymbolType(Symbol* symbol, Code* code, const char* prefix,
                                    const char* suffix) {
    if (!symbol || !code) return;
    code->Append(prefix);
    symbol->EmitCType(this, code);
    code->Append(suffix);
}

void Native_CodeGen::EmitSymbolName(Symbol* symbol, Code* code, const char* prefix,
                                    const char* suffix) {
    if (!symbol || !code) return;
    code->Append(prefix);
    symbol->EmitCName(this, code, 0);
    code->Append(suffix);
}

// The program computes in single precision: the usual seven digits where they give the
// value back, more where they would change it (a folded factor such as pi / 180).
void Native_CodeGen::EmitReal(double value, Code* code) {
    if (!code) return;
    if (IsSpecialReal(value)) value = 0.0;
    char text[RealTextSize];
    FormatReal(value, RealGeneralForm, text);
    const float single = static_cast<float>(value);
    if (!ReadsBackAs(text, single)) ShortestSingleText(single, text, sizeof text);
    code->Append(text);
}

// The format is the caller's own and formats one 32-bit value.
void Native_CodeGen::EmitFormatted(uint32_t value, const char* format, Code* code,
                                   bool longSuffix) {
    if (!code) return;
    code->Printf(format, value);
    if (longSuffix) code->Append("L");
}

void Native_CodeGen::EmitInteger(uint32_t value, bool isSigned, Code* code, bool longSuffix) {
    if (!code) return;
    int32_t signedValue = static_cast<int32_t>(value);
    uint32_t magnitude = value;
    if (isSigned) {
        code->Printf("%" PRId32, signedValue);
        if (signedValue < 0) magnitude = 0u - value;
    } else {
        code->Printf("%" PRIu32, value);
    }
    if (longSuffix && (magnitude & 0xFFFF0000u)) code->Append("L");
}

void Native_CodeGen::EmitTypedConstant(uint32_t value, int32_t dataType, Code* code) {
    if (!code) return;
    if (dataType == kUntypedInteger) dataType = UntypedIntegerType(value);
    switch (dataType) {
    case kByte:
    case kBit:
    case kNibble:
    case kChar:
    case kSignedChar: code->Printf("%" PRIu32, value & 0xFF); break;
    // The least value of a signed type has no magnitude of its type: it is named.
    case kInteger:
        if ((value & 0xFFFF) == 0x8000)
            code->Append("INT16_MIN");
        else
            code->Printf("%" PRId32,
                         static_cast<int32_t>(value & 0x8000 ? value | 0xFFFF8000u : value & 0xFFFF));
        break;
    case kLong:
        if (value == 0x80000000u)
            code->Append("INT32_MIN");
        else
            code->Printf("%" PRId32 "L", static_cast<int32_t>(value));
        break;
    case kUnsignedInteger:
    case kEnumMember:
    case kEnum:
        // A word above C's 16-bit int stays unsigned.
        code->Printf("%" PRIu32 "%s", value & 0xFFFF, (value & 0xFFFF) > 0x7FFF ? "U" : "");
        break;
    default: code->Printf("%" PRIu32 "UL", value);
    }
}

void Native_CodeGen::EmitBoolean(bool flag, Code* code) {
    if (!code) return;
    if (mode == CodeTypeCpp)
        code->Append(flag ? "true" : "false");
    else
        code->Append(flag ? "VD_TRUE" : "VD_FALSE");
}

void Native_CodeGen::EmitFloatBits(double value, Code* code) {
    if (!code) return;
    float single = static_cast<float>(value);
    uint32_t bits;
    std::memcpy(&bits, &single, sizeof bits);
    code->Printf("0x%08" PRIx32, bits);
}

void Native_CodeGen::EmitString(const uint8_t* bytes, uint32_t length, Code* code) {
    if (!code) return;
    code->Append("VD_STRING(");
    EmitStringLiteral(bytes, length, code);
    code->Printf(", %" PRIu32 ")", length);
}

// A hex escape in C takes every hex digit that follows it, so a literal that
// continues with a hex digit is closed and reopened behind the escape. A
// question mark behind another is escaped, so that the strict C++ mode of the
// native build never reads a trigraph ("??=" as "#").
void Native_CodeGen::EmitStringLiteral(const uint8_t* bytes, uint32_t length, Code* code) {
    if (!code) return;
    code->EmitByte('"');
    bool afterEscape = false;
    for (uint32_t i = 0; bytes && i < length; i++) {
        uint8_t byte = bytes[i];
        if (byte < 32 || byte >= 127) {
            code->Printf("\\x%02x", byte);
            afterEscape = true;
            continue;
        }
        if (afterEscape && IsHexDigit(byte)) code->Append("\" \"");
        afterEscape = false;
        bool trigraphMark = byte == '?' && i > 0 && bytes[i - 1] == '?';
        if (byte == '"' || byte == '\\' || trigraphMark) code->EmitByte('\\');
        code->EmitByte(byte);
    }
    code->EmitByte('"');
}

void Native_CodeGen::EmitIndent(uint32_t count, Code* code) {
    if (code) code->Indent(count);
}

uint32_t TQVM_CodeGen::SetMode(uint32_t codeType) {
    if (codeType == CodeTypeVm) mode = CodeTypeVm;
    return mode;
}

// ---- Pending type declarations ----

void CodeGen::QueueTypeDecl(UserType* type) {
    if (!type || !queuedTypes.insert(type).second) return;
    if (neededTypes.count(type))
        type->InsertBeforeDependents(&symbols);
    else
        symbols.Add(type);
    type->AddNeededTypes(neededTypes);
}

void CodeGen::WriteTypeDecls(Code* code) {
    for (int32_t i = 0; i < symbols.Count(); i++) {
        auto* type = static_cast<Symbol*>(symbols.At(i));
        uint32_t flags = type->ScopeClass() == VisPublic ? DefExtern : DefExternMember;
        if (type->Kind() == SymClass) flags |= 0x10;
        type->EmitCDefinition(0, this, code, flags);
    }
    symbols.Clear();
    queuedTypes.clear();
    neededTypes.clear();
}
