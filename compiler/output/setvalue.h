// Request and value-setting macro lines of the native build's system definitions.
// Each line continues the "#define" line the caller wrote before it: it begins with
// " \\\n" and one tab. A null or empty name writes nothing.
#pragma once

#include <cstdint>

class Code;

// "VD_REQUEST_ENTRY(<prefix><name>);" or "VD_REQUEST_SYM(<prefix><name>);".
void EmitRequestMacro(Code* code, const char* name, bool isEntry, const char* prefix = nullptr);

// "VD_SET_VALUE(<name>, <value>);" with the value written by valueFormat ("%u" when
// null). The format takes one 32-bit value: "%u", "%d", "0x%04x" and the like.
void EmitSetValueMacro(Code* code, const char* name, uint32_t value,
                       const char* valueFormat = nullptr);
void EmitSetValue(Code* code, const char* name, uint32_t value, const char* valueFormat = nullptr);
// A signed or Boolean value; "%d" when no format is given.
void EmitSetValueInt(Code* code, const char* name, int32_t value,
                     const char* valueFormat = nullptr);
// The bits of the value as an IEEE single, "0x%08x".
void EmitSetValueReal(Code* code, const char* name, double value);
// "VD_SET_VALUE(<name>, <text>);" with the text as it stands.
void EmitSetValueText(Code* code, const char* name, const char* text);
