/*
 * Appends macro lines to a Code buffer, each one carrying on a definition that the caller has
 * opened. Numbers of every kind are first turned into 32 bits and then go through
 * EmitSetValueMacro, while requests and texts write their own line. The name is checked before
 * BeginLine runs, so a skipped value leaves no dangling continuation behind.
 */
#include "compiler/output/setvalue.h"

#include <cstring>
#include <string>

#include "compiler/core/code.h"

namespace {

bool HasName(const char* name) { return name != nullptr && name[0] != '\0'; }

// Every macro line continues the caller's "#define" line.
void BeginLine(Code* code) {
    code->Append(" \\\n");
    code->Indent(1);
}

}  // namespace

void EmitRequestMacro(Code* code, const char* name, bool isEntry, const char* prefix) {
    if (!HasName(name)) return;
    BeginLine(code);
    code->Printf("VD_REQUEST_%s(%s%s);", isEntry ? "ENTRY" : "SYM", prefix ? prefix : "", name);
}

void EmitSetValueMacro(Code* code, const char* name, uint32_t value, const char* valueFormat) {
    if (!HasName(name)) return;
    // The value format is the caller's, never user text; it is spliced into the line format.
    std::string format = "VD_SET_VALUE(%s, ";
    format += valueFormat ? valueFormat : "%u";
    format += ");";
    BeginLine(code);
    code->Printf(format.c_str(), name, value);
}

void EmitSetValue(Code* code, const char* name, uint32_t value, const char* valueFormat) {
    EmitSetValueMacro(code, name, value, valueFormat);
}

void EmitSetValueInt(Code* code, const char* name, int32_t value, const char* valueFormat) {
    // The cast keeps the bits, so -1 travels as 0xffffffff and "%d" prints it as -1 again.
    EmitSetValueMacro(code, name, static_cast<uint32_t>(value), valueFormat ? valueFormat : "%d");
}

void EmitSetValueReal(Code* code, const char* name, double value) {
    // Narrowing must come before the copy, which takes four bytes: 1.0 gives 0x3f800000, while a
    // double's own bits would not fit.
    float single = static_cast<float>(value);
    uint32_t bits;
    std::memcpy(&bits, &single, sizeof bits);
    EmitSetValueMacro(code, name, bits, "0x%08x");
}

void EmitSetValueText(Code* code, const char* name, const char* text) {
    if (!HasName(name)) return;
    BeginLine(code);
    code->Printf("VD_SET_VALUE(%s, %s);", name, text ? text : "");
}
