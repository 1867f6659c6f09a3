// Program-memory items in C and C++ output: the definitions with their data, the reads
// through the runtime's program-memory functions and the writes of writable items.
#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "common/util/dtype.h"
#include "compiler/core/code.h"
#include "compiler/core/errlist.h"
#include "compiler/model/constant.h"
#include "compiler/model/progvar.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/codegen.h"
#include "compiler/tree/expression.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"

namespace {

// The word of the runtime's read function of a type and the cast its value needs; ""
// for an address (no function), null for a type that is not read at all.
const char* ReadWord(int32_t type, bool stringTable, const char*& cast) {
    // Stays null for the types whose value is used as the read function returns it. Integer and
    // Long set it, since they share the Word and Dword functions with the unsigned types.
    cast = nullptr;
    switch (type) {
    case DtypeBool:
    case DtypeByte: return "Byte";
    case DtypeInt: cast = DataTypeCName(type); return "Word";
    case DtypeUInt:
    case DtypeEnum: return "Word";
    case DtypeLong: cast = DataTypeCName(type); return "Dword";
    case DtypeULong: return "Dword";
    case DtypeSng: return "Float";
    // The item decides here, not the type alone: a String in a string table is read through its
    // table entry, other Strings directly.
    case DtypeStr: return stringTable ? "StringTbl" : "String";
    // "" and null lead to different results in ReadCallText: "" still writes the address, null
    // writes nothing at all.
    case DtypeRef:
    case DtypeStruct:
    case DtypeClass: return "";
    default: return nullptr;
    }
}

// The runtime's write function of a value type; null for a type that is not written.
const char* WriteFunction(int32_t type) {
    switch (type) {
    case DtypeBool:
    case DtypeByte: return "vdProgMemWriteByte";
    case DtypeInt:
    case DtypeUInt:
    case DtypeEnum: return "vdProgMemWriteWord";
    case DtypeLong:
    case DtypeULong: return "vdProgMemWriteDword";
    case DtypeSng: return "vdProgMemWriteFloat";
    case DtypeStr: return "vdProgMemWriteString";
    case DtypeStruct:
    case DtypeClass: ThrowInternal("unexpected assignment type");
    default: return nullptr;
    }
}

// True only for an offset that folds to a constant 0. An offset known only at run time gives
// false, so its text is kept in the output.
bool IsZero(Expression* offset) {
    ExprTerm* constant = offset->GetConstValue(DtypeAny);
    return constant && constant->Word() == 0;
}

// The offsets of a string table's strings in the C form, which always keeps the length
// byte and a 0 byte in front of each text.
std::vector<uint32_t> CStringOffsets(const std::vector<ProgString>& strings, uint32_t& size) {
    std::vector<uint32_t> offsets;
    size = 0;
    for (const ProgString& s : strings) {
        offsets.push_back(size);
        // Two bytes more than the text, for the length byte and the 0 byte. Texts of 3 and 5
        // characters get the offsets 0 and 5, and size ends at 12.
        size += s.length + 2;
    }
    return offsets;
}

}  // namespace

// ---- Reads ----

void ProgVar::ReadCallText(CodeGen* gen, Code* out, const char* address, int32_t type,
                           Expression* offset) {
    const char* cast = nullptr;
    const char* word = ReadWord(type, IsStringTable(), cast);
    // A type without a read form leaves out untouched, so the caller gets no text and no message
    // from here.
    if (!word) return;
    const bool progMem = TargetUsesProgMem();
    // Counts the parentheses left open, so that the loop at the end closes just as many. The cast
    // is not counted because it closes its own.
    int32_t opened = 0;
    if (cast) out->Printf("(%s)", cast);
    if (*word) {
        // A Word read becomes "vdProgMemReadWord(" on a target with program memory and
        // "vdMemReadWord(" on the others.
        out->Printf("vd%sMemRead%s(", progMem ? "Prog" : "", word);
        opened++;
    }
    if (progMem) {
        out->Append("VD_PROG_MEM(");
        opened++;
    }
    if (offset && !IsZero(offset)) {
        // The address is cast to a byte pointer before the offset is added; otherwise C would
        // scale the offset by the size of the item's element type.
        out->Printf("(%s *)(%s) + ", "uint8_t", address);
        offset->GenerateCode(gen, DtypeAny, out, 0);
    } else {
        out->Append(address);
    }
    while (opened-- > 0) out->Append(")");
}

void ProgVar::EmitMemberSuffix(CodeGen*, Code* out) {
    // The C object of a string table is a structure of vd_ptr and vd_chars. Its entries are the
    // pointers, so an address or index must go to vd_ptr.
    if (IsStringTable()) out->Append(".vd_ptr");
}

// The address of the data or of an element: a based item's base, the item itself, or an
// element of its C array. A String table's entries are one array whatever its dimensions.
void ProgVar::WriteAddressText(CodeGen* gen, Code* out, ExprList* indexes) {
    if (IsBased()) {
        WriteBaseText(gen, out);
        return;
    }
    // A scalar and an indexed element need the "&". The bare name of a whole array already is the
    // address of its first element in C.
    if (!dimensionCount || indexes) out->Append("&");
    const uint32_t start = out->Size();
    EmitCName(gen, out, 0);
    EmitMemberSuffix(gen, out);
    if (!dimensionCount || !indexes) return;
    if (IsStringTable()) {
        out->Append("[");
        // The unit is 1 because the text goes inside a C subscript, which scales by the pointer
        // size itself. EmitStrDesc passes the element size instead, for its byte pointer.
        WriteCElementOffset(gen, out, indexes, 1);
        out->Append("]");
    } else {
        WriteCElementRef(gen, out, start, indexes);
    }
}

void ProgVar::EmitStrDesc(CodeGen* gen, Code* out, ExprList* indexes, ExprTerm* offset, bool raw) {
    // The address is built in a buffer of its own, since ReadCallText has to put the function name
    // and parentheses around the finished text.
    if (!WritesC(gen)) return;
    Code address(CodeTypeC);
    // The raw address of a whole table is that of the structure itself, so the vd_ptr suffix which
    // WriteAddressText would add is left out.
    if (IsStringTable() && raw && !indexes) {
        address.Append("&");
        EmitCName(gen, &address, 0);
    } else if (initialized && !IsStringTable() && indexes) {
        // The data is written as words: an element is reached by its byte offset.
        address.Printf("(%s *)&", "uint8_t");
        // The byte offset is added after the cast, so it is not scaled. Entry 3 of an item (1 To
        // n) of 4-byte elements becomes "(uint8_t *)&name + 8".
        EmitCName(gen, &address, 0);
        address.Append(" + ");
        WriteCElementOffset(gen, &address, indexes, ElementSize());
    } else {
        WriteAddressText(gen, &address, indexes);
    }
    // A String table's entry is read as the String it points at.
    const char* text = address.Terminate(0);
    // Raw callers want only the address: EmitStrAssign puts its own VD_PROG_MEM around it and
    // passes it to a write function.
    if (raw)
        out->Append(text);
    else
        ReadCallText(gen, out, text, dataType, offset);
}

// Reads a value of the given type at a byte offset from the start of the item. With DtypeRef,
// ReadWord gives "", so only the address text comes out; EmitAssignAt builds its write target that
// way.
void ProgVar::EmitReadText(CodeGen* gen, Code* out, int32_t type, Expression* offset) {
    if (!WritesC(gen)) return;
    Code address(CodeTypeC);
    WriteAddressText(gen, &address, nullptr);
    ReadCallText(gen, out, address.Terminate(0), type, offset);
}

void ProgVar::Emit(CodeGen* gen, Code* out, bool addressOf) {
    if (!WritesC(gen)) return;
    if (addressOf) {
        out->Printf("(%s)", DataTypeCName(TargetAddrType));
        Variable::Emit(gen, out, true);
    } else if (dataType == DtypeStruct) {
        // A structure has no read function of its own, so the item is named as an ordinary
        // variable.
        Variable::Emit(gen, out, false);
    } else {
        EmitStrDesc(gen, out, nullptr, nullptr, false);
    }
}

// The offset of an element in the address type: a constant, else each index less its low
// bound, times the units between its neighbours (the first dimension varies fastest).
void ProgVar::WriteCElementOffset(CodeGen* gen, Code* out, ExprList* indexes, uint32_t unit) {
    uint32_t constant = 0;
    if (ConstIndexes(indexes, constant)) {
        // ConstIndexes gives a byte offset. Dividing by the element size turns it into an entry
        // number, which is then counted in the caller's unit: offset 8 with 4-byte elements is
        // entry 2, written as 2 for unit 1 and as 8 for unit 4.
        out->Printf("%u", constant / ElementSize() * unit);
        return;
    }
    const char* addressType = DataTypeCName(TargetAddrType);
    uint32_t stride = unit;
    ExprList* node = indexes;
    out->Append("(");
    for (uint32_t i = 0; i < dimensionCount && node; i++, node = node->Next()) {
        if (i) out->Append(" + ");
        out->Printf("((%s)(", addressType);
        if (Expression* index = node->GetExpression()) index->GenerateCode(gen, DtypeAny, out, 0);
        // Index and low bound are both cast to the address type, so that the difference and the
        // product do not depend on the type of the index expression.
        out->Printf(") - (%s)%d) * %u", addressType, LowBound(i), stride);
        // The stride of the next dimension is the size of all dimensions before it. For (1 To 3, 1
        // To 4) and unit 2 the strides are 2 and 6, so element (2, 3) lies at 1 * 2 + 2 * 6 = 14.
        stride *= static_cast<uint32_t>(HighBound(i) - LowBound(i) + 1);
    }
    out->Append(")");
}

// ---- Writes ----

// Flash writes need the runtime's writer linked in. A String is kept in place, cut to the
// capacity.
void ProgVar::WriteCall(CodeGen* gen, Code* out, const char* function, Code* target,
                        int32_t valueType, Expression* value, uint32_t capacity) {
    // Only a String needs the capacity; the other types are written in their own size.
    if (valueType == DtypeStr)
        WriteStringCall(gen, out, function, target, value, capacity);
    else
        WriteMemoryCall(gen, out, function, target, valueType, value);
    // The link symbol goes to the procedure the value belongs to, else to the one being generated.
    // Without either, none is noted.
    Procedure* procedure = value->GetProcedure() ? value->GetProcedure() : gen->currentProcedure;
    if (procedure) procedure->AddLinkSyms("pmWrite");
}

void ProgVar::EmitStrAssign(CodeGen* gen, Code* out, int32_t valueType, ExprList* indexes,
                            ExprTerm* offset, Expression* value) {
    const char* function = WriteFunction(valueType);
    // Checked before anything is appended, so a type that cannot be written leaves no half-written
    // call behind.
    if (!function || !WritesC(gen)) return;
    Code target(CodeTypeC);
    target.Append("VD_PROG_MEM(");
    EmitStrDesc(gen, &target, indexes, offset, true);
    target.Append(")");
    // The capacity is the room of one whole element counted from its start, hence the 0.
    WriteCall(gen, out, function, &target, valueType, value, StringRoom(ElementSize(), 0));
}

// A String member is cut to its own capacity, and never past the item's end.
void ProgVar::EmitAssignAt(CodeGen* gen, Code* out, int32_t valueType, Expression* value,
                           Expression* offset, uint32_t capacity) {
    const char* function = WriteFunction(valueType);
    if (!function || !WritesC(gen)) return;
    Code target(CodeTypeC);
    // DtypeRef asks for the address alone: no read function is wrapped around it, but the offset
    // is added and VD_PROG_MEM is put on where the target uses it.
    EmitReadText(gen, &target, DtypeRef, offset);
    // The room up to the item's end can be worked out here only from a constant start; otherwise
    // the capacity passed in stands.
    if (ExprTerm* start = offset->GetConstValue(DtypeAny))
        capacity = std::min(capacity, StringRoom(TotalSize(), start->Word()));
    WriteCall(gen, out, function, &target, valueType, value, capacity);
}

// ---- Definition ----

bool ProgVar::EmitCDefinition(int32_t level, CodeGen* gen, Code* out, uint32_t flags) {
    if (!gen || !out || !WritesC(gen)) return false;
    if (IsBased()) return ReferenceVar::EmitCDefinition(level, gen, out, flags);
    // Must come before any text is written: the string count, the size of vd_chars and the data
    // below are filled in by the generate-mode reading of the initializer.
    ReadForGenerate();
    const int32_t scope = ScopeClass();
    std::string words;
    // A class member is tested first and becomes extern or plain, not static. For the rest static
    // goes before extern, so a module-level item ignores DefExtern.
    if (GetClass()) {
        if (flags & (DefExtern | DefExternMember)) words = "extern ";
    } else if (scope == VisModule || (scope == VisLocal && storageClass == StorageStatic)) {
        words = "static ";
    } else if (flags & DefExtern) {
        words = "extern ";
    }
    // Program memory holds constant objects only (the AVR compiler refuses others there);
    // a writable item is written through the runtime at its address.
    words += "const ";
    const uint32_t indent = static_cast<uint32_t>(level);
    if (IsStringTable()) {
        // The structure type is written with the extern declaration or with a static item. A
        // public definition uses only the type's name and so relies on the declaration having come
        // first; a second typedef of the structure would clash.
        if ((flags & DefExtern) || words.rfind("static ", 0) == 0) {
            uint32_t charsSize = 0;
            CStringOffsets(strings, charsSize);
            gen->EmitIndent(indent, out);
            out->Append("typedef struct\n");
            gen->EmitIndent(indent, out);
            out->Append("{\n");
            gen->EmitIndent(indent + 1, out);
            // The order of the two members must match the order in which WriteCStringTable writes
            // their initializers: pointers first, then characters.
            out->Printf("const uint8_t *vd_ptr[%u];\n", static_cast<uint32_t>(strings.size()));
            gen->EmitIndent(indent + 1, out);
            out->Printf("const uint8_t vd_chars[%u];\n", charsSize);
            gen->EmitIndent(indent, out);
            out->Printf("} %s%s%s_StringTable;\n", ExternPrefix(), CPrefix(), Name());
        }
        gen->EmitIndent(indent, out);
        // The type name must be put together from the same parts as in the typedef above.
        out->Printf("%s%s%s%s_StringTable ", words.c_str(), ExternPrefix(), CPrefix(), Name());
        EmitCName(gen, out, 0);
    } else {
        gen->EmitIndent(indent, out);
        out->Append(words.c_str());
        // An item with an initializer is declared as an array of words whatever its element type,
        // because WriteCWords writes its data so. The empty "[]" lets the C compiler take the
        // length from the list.
        if (initialized)
            out->Append("uint16_t");
        else
            WriteCType(gen, out);
        out->Append(" ");
        EmitCName(gen, out, 0);
        if (initialized)
            out->Append("[]");
        else
            DimText(gen, out, true);
    }
    if (gen->mode == CodeTypeCpp && IsPrivate()) {
        out->Append(" VD_SET_NAME(");
        EmitCName(gen, out, 0);
        out->Append(")");
    }
    // The section attribute goes on the definition only; an extern declaration does without it.
    if (TargetUsesProgMem() && (flags & DefDefinition)) out->Append(" VD_PROGMEM");
    if (const char* attribute = StorageAttribute()) out->Printf(" %s", attribute);
    if (!IsReferenced()) out->Append(" VD_UNUSED");
    if (flags & DefDefinition) WriteCData(gen, out, level);
    out->Append(";\n");
    if (initialized && scope == VisModule && TargetIsAvr())
        EmitPublicName(gen, out, "__vv", 0, nullptr);
    return true;
}

void ProgVar::WriteCType(CodeGen* gen, Code* out) {
    char name[32];
    FixedStrTypeName(name, sizeof name, StringKind(), ElementSize());
    // An empty buffer after FixedStrTypeName means there is no such type name for this item, and
    // the general type text is used.
    if (*name)
        out->Append(name);
    else
        gen->EmitSymbolType(this, out, "", "");
}

void ProgVar::WriteCData(CodeGen* gen, Code* out, int32_t level) {
    bool nonZero = false;
    for (uint32_t i = 0; i < data.length && !nonZero; i++) nonZero = data.ByteAt(i) != 0;
    // The short form is left to items without an initializer. An initialized item is declared with
    // "[]", so even all-zero data must be written out in full to give the array its length.
    if (!initialized && !nonZero) {
        // A plain number takes "= 0", while arrays, Strings and structures need a braced list.
        const bool scalar = !dimensionCount && TypeHasAttr(dataType, AttrValue) &&
                            dataType != DtypeStr && dataType != DtypeStruct;
        out->Append(scalar ? " = 0" : " = {}");
        return;
    }
    const uint32_t indent = static_cast<uint32_t>(level);
    out->Append(" =\n");
    gen->EmitIndent(indent, out);
    out->Append("{\n");
    if (IsStringTable()) {
        WriteCStringTable(gen, out, level);
    } else if (initialized) {
        WriteCWords(gen, out, level);
    } else {
        for (uint32_t i = 0; i < data.length; i++) {
            // Eight bytes go on a line, and each byte but the last is followed by a comma: 10
            // bytes give a line of 8 and a line of 2.
            if (i % 8 == 0) gen->EmitIndent(indent + 1, out);
            out->Printf("0x%02x%s", data.ByteAt(i), i + 1 < data.length ? "," : "");
            out->Append(i % 8 == 7 || i + 1 == data.length ? "\n" : " ");
        }
    }
    gen->EmitIndent(indent, out);
    out->Append("}");
}

// The index of the strings, then the strings, each with its length and a 0 byte.
void ProgVar::WriteCStringTable(CodeGen* gen, Code* out, int32_t level) {
    const uint32_t indent = static_cast<uint32_t>(level) + 1;
    uint32_t charsSize = 0;
    // Taken from the same function that sized vd_chars in the typedef, so the pointers and the
    // array length agree.
    const std::vector<uint32_t> offsets = CStringOffsets(strings, charsSize);
    gen->EmitIndent(indent, out);
    out->Append("// string table index\n");
    gen->EmitIndent(indent, out);
    out->Append("{\n");
    for (size_t i = 0; i < strings.size(); i++) {
        gen->EmitIndent(indent + 1, out);
        // Each pointer refers into the vd_chars member of the very object being defined, which C
        // accepts as an address constant.
        EmitCName(gen, out, 0);
        out->Printf(".vd_chars + %u%s\n", offsets[i], i + 1 < strings.size() ? "," : "");
    }
    gen->EmitIndent(indent, out);
    out->Append("},\n");
    gen->EmitIndent(indent, out);
    out->Append("{\n");
    for (size_t i = 0; i < strings.size(); i++) {
        // WriteStringEntry ends without a comma or a line end, so the separator between two
        // strings is added here.
        if (i) out->Append(",\n\n");
        WriteStringEntry(gen, out, level, strings[i], offsets[i]);
    }
    out->Append("\n");
    gen->EmitIndent(indent, out);
    out->Append("}\n");
}

void ProgVar::WriteStringEntry(CodeGen* gen, Code* out, int32_t level, const ProgString& entry,
                               uint32_t cOffset) {
    const uint32_t indent = static_cast<uint32_t>(level) + 2;
    // The strings follow the entries, so a text lies at entriesSize plus its offset. The two-byte
    // form also has a length byte and a 0 byte before the text: with three 2-byte entries and
    // offset 5 the text starts at 6 + 5 + 2 = 13.
    const uint32_t text = entriesSize + entry.offset + (twoByte ? 2 : 0);
    gen->EmitIndent(indent, out);
    out->Printf("// %u - \"", cOffset);
    for (uint32_t i = 0; i < entry.length; i++) {
        const uint8_t c = data.ByteAt(text + i);
        // The text stands in a "//" comment of the output, where a line end among its characters
        // would cut the comment short; characters that do not print are shown as dots.
        out->Printf("%c", std::isprint(c) ? c : '.');
    }
    out->Append("\"\n");
    // The length fits one byte because the reader cuts an entry to 255 characters.
    std::vector<uint8_t> bytes{static_cast<uint8_t>(entry.length), 0};
    for (uint32_t i = 0; i < entry.length; i++) bytes.push_back(data.ByteAt(text + i));
    for (size_t i = 0; i < bytes.size(); i++) {
        if (i % 8 == 0) gen->EmitIndent(indent, out);
        out->Printf("0x%02x%s", bytes[i], i + 1 < bytes.size() ? "," : "");
        if (i + 1 < bytes.size()) out->Append(i % 8 == 7 ? "\n" : " ");
    }
}

// The data as 16-bit words, an address entry as the address of its symbol.
void ProgVar::WriteCWords(CodeGen* gen, Code* out, int32_t level) {
    const uint32_t indent = static_cast<uint32_t>(level) + 1;
    // Rounded up, so an odd last byte gets a word of its own: 5 bytes give 3 words, and the last
    // one is read from 1 byte only.
    const uint32_t words = (data.length + 1) / 2;
    for (uint32_t w = 0; w < words; w++) {
        gen->EmitIndent(indent, out);
        const ProgAddressEntry* entry = nullptr;
        // The offsets of address entries count bytes, so an entry with offset 6 belongs to word 3.
        for (const ProgAddressEntry& e : addressEntries)
            if (e.offset == 2 * w) entry = &e;
        if (entry && dynamic_cast<Constant*>(entry->symbol)) {
            static_cast<Constant*>(entry->symbol)->EmitValueText(gen, out, DtypeUInt);
        } else if (entry) {
            // The cast comes before any "+" that follows, so the offset added below counts bytes
            // and is not scaled by the symbol's type.
            out->Printf("(%s)&", "uint16_t");
            entry->symbol->EmitCName(gen, out, 0);
            auto* target = dynamic_cast<ProgVar*>(entry->symbol);
            if (entry->indexed && target && target->IsStringTable()) {
                uint32_t size = 0;
                const auto offsets = CStringOffsets(target->Strings(), size);
                // The element offset refers to the entries in the data, but the C form places its
                // strings differently. It is turned into a string number first: element 4 with
                // 2-byte entries is string 2, whose C offset is then looked up.
                const uint32_t n = entry->element / target->ElementSize();
                out->Printf(".vd_chars + %u", n < offsets.size() ? offsets[n] : 0);
            } else if (entry->indexed && entry->element) {
                out->Printf(" + %u", entry->element);
            }
        } else {
            out->Printf("0x%04x", data.ValueAt(2 * w, std::min<uint32_t>(2, data.length - 2 * w)));
        }
        out->Append(w + 1 < words ? ",\n" : "\n");
    }
}
