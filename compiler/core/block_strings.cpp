// The string pool of a scope: every distinct literal is kept once, as a StringConstant
// at its offset in the C string table, and written as that table.
#include <string>

#include "common/util/dtype.h"
#include "compiler/core/block.h"
#include "compiler/core/code.h"
#include "compiler/core/symtab.h"
#include "compiler/model/constant.h"
#include "compiler/target/codegen.h"

namespace {

// The name of the table in the generated C.
const char* const StringTableName = "vdStringTbl";
// A literal's length is one byte in the table.
constexpr uint32_t MaxPooledLength = 255;
constexpr uint32_t BytesPerLine = 16;

// "S" and the text, with a zero byte written as "\0" and a backslash doubled, so that
// the key is a C string and distinct texts get distinct keys.
std::string PoolKey(const char* text, uint32_t length) {
    std::string key = "S";
    for (uint32_t i = 0; i < length; i++) {
        if (text[i] == '\0')
            key += "\\0";
        else if (text[i] == '\\')
            key += "\\\\";
        else
            key += text[i];
    }
    return key;
}

// One entry: its comment (unprintable bytes as '.'), then the length byte and the text
// bytes, sixteen to a line.
void WriteTableEntry(Code* out, const StringConstant* entry) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(entry->Text());
    uint32_t length = static_cast<uint32_t>(entry->Length());
    out->Indent(1);
    out->Printf("// VD_STRTBL(%u) - \"", entry->TableOffset());
    for (uint32_t i = 0; i < length; i++)
        out->EmitByte(bytes[i] >= 32 && bytes[i] <= 126 ? bytes[i] : '.');
    out->Append("\"\n");
    out->Indent(1);
    out->Printf("0x%02x, ", length);
    for (uint32_t i = 0; i < length; i++) {
        if ((i + 1) % BytesPerLine == 0) {
            out->Append("\n");
            out->Indent(1);
        }
        out->Printf("0x%02x, ", bytes[i]);
    }
    out->Append("\n");
}

}  // namespace

StringConstant* Block::PoolString(const char* text, uint32_t length) {
    if (!text) text = "";
    if (length > MaxPooledLength) length = MaxPooledLength;
    std::string key = PoolKey(text, length);
    if (!stringPool) {
        stringPool = new SymTab(nullptr, SymTabLocal);
        stringPool->SetCaseSensitive(true);
    }
    if (Symbol* found = stringPool->Lookup(key.c_str())) return static_cast<StringConstant*>(found);
    auto* entry = new StringConstant(key.c_str(), this);
    entry->SetText(text, static_cast<int32_t>(length));
    entry->SetTableOffset(poolSize);
    poolSize += length + 1;
    stringPool->Add(entry);
    return entry;
}

void Block::EmitStringLiteral(CodeGen* gen, const char* text, Code* out, uint32_t length) {
    if (!out) return;
    if ((gen ? gen->IsC() : out->IsC()) || length > 1)
        PoolString(text, length)->EmitValue(gen, out, DtypeStr);
    else
        EmitVmStringLiteral(text, out, static_cast<int32_t>(length));
}

void Block::EmitStringAddress(CodeGen* gen, const char* text, Code* out, uint32_t length) {
    if (out && (gen ? gen->IsC() : out->IsC()))
        PoolString(text, length)->EmitValue(gen, out, DtypeRef);
}

void Block::WriteStringTable(Code* out, bool isPublic, bool definition) {
    if (!out || !stringPool || stringPool->Count() == 0) return;
    if (definition) out->Append("\n// string table\n");
    if (!isPublic)
        out->Append("static ");
    else if (!definition)
        out->Append("extern ");
    out->Printf("const char %s[]", StringTableName);
    if (!definition && !isPublic && CodeGenKind() == CodeTypeCpp)
        out->Printf(" VD_SET_NAME(%s)", StringTableName);
    if (TargetUsesProgMem()) out->Append(" VD_PROGMEM");
    if (definition) {
        out->Append(" =\n{\n");
        for (Symbol* s = stringPool->First(true); s; s = s->NextInTable())
            WriteTableEntry(out, static_cast<StringConstant*>(s));
        out->Append("}");
    }
    out->Append(";\n\n");
}

void Block::WriteStringTableTo(FILE* file, bool isPublic, bool definition) {
    if (!file) return;
    Code text(CodeTypeC);
    WriteStringTable(&text, isPublic, definition);
    text.Write(file, 0, text.Size());
}
