// Program-memory items: construction, the initializer source, the checks, the data
// buffer with the addresses it holds, placement and the constant elements.
#include "compiler/model/progvar.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/util/dtype.h"
#include "common/util/paths.h"
#include "common/util/strings.h"
#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/model/constant.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/device.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"

namespace {

// The program's string-table mode: set for two-byte entries.
bool twoByteStringTables = true;

// Capability queries a program-memory item refuses: it has no RAM address.
const int32_t QueryAddressable = 3;
const int32_t QueryAddressTaken = 4;
const int32_t QueryByReference = 5;

// The longest String a constant read of a table may give.
const uint32_t MaxConstStringLength = 6;

}  // namespace

ProgVar::ProgVar(const char* name, int32_t type, uint32_t attributes, Block* block)
    : ProgVar(name, type, attributes, nullptr, block) {}

// The base class takes the dimensions first, because Init reads dimensionCount to tell whether any
// were declared.
ProgVar::ProgVar(const char* name, int32_t type, uint32_t attributes, const DimRecord* dims,
                 Block* block)
    : ReferenceVar(name, dims, 0, block) {
    category = SymProgMem;
    Init(type, attributes);
}

ProgVar::~ProgVar() {
    // Both paths are heap strings owned by the item. The symbols in references and addressEntries
    // are only borrowed and are not freed here.
    std::free(sourcePath);
    std::free(givenPath);
}

void ProgVar::Init(int32_t type, uint32_t attributes) {
    table = (attributes & ProgAttrTable) != 0;
    initialized = (attributes & ProgAttrData) != 0;
    raw = (attributes & ProgAttrRaw) != 0;
    Compiler* compiler = GetCompiler();
    if (compiler) compiler->NoteProgMemItem();
    portPinEncoding = compiler && compiler->PortPinEncoding();
    // The mode is copied at construction, so a later SetStringTableMode affects only items made
    // after it, and one item's entries keep a single width.
    twoByte = twoByteStringTables;
    // Taken before the default dimension is set below, since afterwards an item declared without
    // dimensions could no longer be told apart.
    declaredDims = dimensionCount > 0;
    if (type == DtypeStrBounded) type = DtypeStr;
    SetDataType(type);
    // A String table holds entries; a program-memory String variable is a bounded
    // string, sized by its declared length.
    if (type == DtypeStr && initialized)
        SetElementSize(twoByte ? 2 : StrDescSize);
    else
        SetElementSize(DataTypeSize(type));
    if (initialized && !declaredDims) SetSingleDimension(1, 1, true);
    // The flag is set for plain variables as well as for writable tables and vectors, so it means
    // "writable item" only together with initialized.
    stateFlag = !initialized || (attributes & ProgAttrWritable);
    storageClass = StorageStatic;
}

void ProgVar::SetStringTableMode(int32_t mode) { twoByteStringTables = mode != 0; }

int32_t ProgVar::Kind() const { return SymProgMem; }
const char* ProgVar::KindName() const { return "Program Memory item"; }
// Only a plain String variable is a bounded string in place; for a String table the answer is 0,
// because its elements are entries that lead to the strings.
int32_t ProgVar::StringKind() const {
    return dataType == DtypeStr && !initialized ? DtypeStrBounded : 0;
}
int32_t ProgVar::AddressType() const { return DtypeLong; }
bool ProgVar::IsDirectlyNamed() const { return false; }
// Ignores the request, so the static class set in Init stays in force.
void ProgVar::SetStorageClass(int32_t) {}
bool ProgVar::CanAccess(CodeGen*, Code*, VarVersion*, bool) { return true; }
bool ProgVar::IsIntegral() const { return false; }
// Hands out the item's own buffer, not a copy: the caller may change the bytes but must not free
// them.
Code* ProgVar::CodeBuffer() const { return const_cast<Code*>(&data); }
uint32_t ProgVar::CodeSize() const { return data.length; }

bool ProgVar::QueryCapability(int32_t code) const {
    if (code == QueryAddressable || code == QueryAddressTaken || code == QueryByReference)
        return false;
    return Variable::QueryCapability(code);
}

uint32_t ProgVar::AccessSize(int32_t type) {
    switch (type) {
    case DtypeBool:
    case DtypeByte: return 1;
    case DtypeInt:
    case DtypeUInt:
    case DtypeRef:
    case DtypeEnum: return 2;
    case DtypeLong:
    case DtypeULong:
    case DtypeSng:
    case DtypeStr: return 4;
    // The size follows the target's double type: 8 bytes where that type has 8, otherwise 4, as
    // for a Single.
    case DtypeDoub: return DataTypeSize(TargetDoubleType) == 8 ? 8 : 4;
    default: ThrowInternal("unsupported Program Memory item type");
    }
}

// "PortPinEncoding:" with a number, On or Off.
void ProgVar::ParseAttributes(StringList* attributes) {
    static const char key[] = "PortPinEncoding:";
    const size_t keyLength = sizeof key - 1;
    // Walks from the end so that RemoveAt does not shift entries still to be visited. With
    // duplicates the one nearest the front wins: for "On" followed by "Off", Off is applied first
    // and On last. A null list skips the loop.
    for (int i = attributes ? attributes->Count() - 1 : -1; i >= 0; i--) {
        const char* text = attributes->GetAt(i);
        if (!text || CompareNoCaseN(text, key, keyLength) != 0) continue;
        OwnedStr value(StrDupN(text + keyLength));
        const char* word = TrimBoth(value.get());
        if (CompareNoCase(word, "On") == 0)
            portPinEncoding = true;
        else if (CompareNoCase(word, "Off") == 0)
            portPinEncoding = false;
        else if (std::atol(word) != 0)
            portPinEncoding = true;
        // A recognized attribute is taken out of the list, so the base class parses only what is
        // left.
        attributes->RemoveAt(i);
    }
    Variable::ParseAttributes(attributes);
}

// ---- Initializer source ----

void ProgVar::SetInitFile(const char* path, uint32_t offset, int32_t length) {
    std::free(sourcePath);
    std::free(givenPath);
    sourcePath = givenPath = nullptr;
    Module* module = GetModule();
    Compiler* compiler = GetCompiler();
    if (block && path && *path) {
        // The two paths can differ in state: when the search finds nothing, sourcePath is null
        // while givenPath keeps the name for the error messages.
        sourcePath = FindInPathList(module ? module->GetFilePath() : nullptr, path,
                                    compiler ? compiler->IncludePath() : nullptr);
        givenPath = StrDupN(path);
    }
    // Offset 0 stands for a whole data file, and its length is then stored as -1 whatever the
    // caller passed.
    inLine = offset != 0;
    sourceOffset = offset;
    sourceLength = inLine ? length : -1;
}

int32_t ProgVar::SetInitFileChecked(const char* path, uint32_t atLine) {
    // Testing givenPath rather than sourcePath makes a file that was named but not found count as
    // an initialization too.
    if (givenPath || read) {
        errors++;
        return Fail("Program Memory item \"%s\" is initialized more than once", Name());
    }
    if (!path) return 0;
    SetInitFile(path, 0, 0);
    if (sourcePath) return ParseInitializer(true);
    ErrorAt(atLine ? atLine : line, MsgError,
            "can't locate Program Memory initialization file \"%s\"", givenPath);
    return 1;
}

int32_t ProgVar::CheckInit() { return sourcePath && !read ? ParseInitializer(true) : 0; }

int32_t ProgVar::CheckAfterParse() { return CheckInit(); }

bool ProgVar::ReadForGenerate() {
    // The result is judged by the generated flag, not by the error count ParseInitializer answers.
    // Once the flag is set, further calls reuse the built data.
    if (initialized && !generated) ParseInitializer(false);
    return generated;
}

void ProgVar::EmitValue(CodeGen*, Code*, int32_t) {
    if (valueEmitted) return;
    // Set before the reading, so a call that comes back here meanwhile returns at once.
    valueEmitted = true;
    ReadForGenerate();
}

// ---- Checks ----

int32_t ProgVar::CheckDims() {
    // The dimensions are evaluated once; a repeated call answers 0 even if the first one found
    // errors, so they are not counted twice.
    if (dimsChecked) return 0;
    dimsChecked = true;
    return EvalDimensions();
}

int32_t ProgVar::Check() {
    if (CheckDone()) return 0;
    int32_t found = ReferenceVar::Check();
    if (!initialized) {
        // A plain variable has no initializer to read, so its buffer becomes TotalSize() zero
        // bytes, replacing whatever it held.
        data.Reset();
        data.FillBytes(0, TotalSize());
    } else if (!read && data.length == 0) {
        if (givenPath)
            found += Fail("can't locate Program Memory initialization file \"%s\"", givenPath);
        else
            found += Fail("Program Memory item \"%s\" has no initialization", Name());
    }
    Compiler* compiler = GetCompiler();
    Device* device = compiler ? compiler->GetDevice() : nullptr;
    // Targets other than AVR accept only read-only initialized items. The uninitialized case has
    // to be tested first, because its state flag is set as well.
    if (device && !TargetIsAvr()) {
        if (!initialized)
            found += Fail("this ProgMem type is not supported for the %s", device->name);
        else if (StateFlag())
            found += Fail("writable %s items are not supported for the %s",
                          table ? "table" : "vector", device->name);
    }
    return found;
}

int32_t ProgVar::CheckStructContent() {
    if (dataType != DtypeStruct) return 0;
    int32_t found = 0;
    if (AggregateFlag(AttrBit | AttrNibble))
        found += Fail("a ProgMem structure may not contain Bit or Nibble members");
    if (AggregateFlag(AttrStrKind42 | AttrStrFixed))
        found += Fail(
            "a ProgMem structure may not contain allocated or fixed-length string "
            "members");
    return found;
}

// ---- Uses ----

// The symbols whose addresses the data holds are used with the item; tables that hold
// each other's addresses are walked once.
void ProgVar::MarkUsed() {
    ReferenceVar::MarkUsed();
    // The base call above also runs when a cycle leads back here; only the walk is skipped. If A
    // and B hold each other's addresses, marking A runs A's base call twice and B's once.
    if (walking) return;
    walking = true;
    for (Symbol* s : references) s->MarkUsed();
    walking = false;
}

void ProgVar::MarkUnused() {
    ReferenceVar::MarkUnused();
    if (walking) return;
    walking = true;
    for (Symbol* s : references) s->MarkUnused();
    walking = false;
}

bool ProgVar::RaiseLevel(int16_t value) {
    // This test also ends cycles: the level is stored before the references are visited, so an
    // item reached again already has the value. A lower value changes nothing and is not passed
    // on.
    if (level >= value) return true;
    Symbol::RaiseLevel(value);
    level = value;
    for (Symbol* s : references) s->RaiseLevel(value);
    return true;
}

// A procedure whose address the data holds may be called through it: it lays out what
// its own statements use, as a called one does.
void ProgVar::Finish() {
    // There is no walking flag here: the finished test has to stop tables that refer to each
    // other, so it relies on the base call setting it before the walk.
    if (finished) return;
    Variable::Finish();
    for (Symbol* s : references) s->Finish();
}

// ---- Data buffer ----

void ProgVar::PushBytes(uint32_t value, uint32_t n) { data.EmitValue(value, n); }

void ProgVar::PushFixup(Symbol* symbol, uint32_t offset) {
    // The offset counts from the current end of the data: with 10 bytes present and offset 2, the
    // reference lies at byte 12.
    data.AddSymbolRef(symbol, data.length + offset, true);
}

void ProgVar::AppendData(Code* bytes) {
    if (bytes) data.AppendCode(bytes, 0);
}

// The check pass keeps the symbol (so that it is used with the item); the generate pass
// asks the symbol to tell the item its address, or writes an address already known.
void ProgVar::NoteAddressRef(Symbol* symbol, bool checkMode, bool indexed, uint32_t element) {
    // The check pass writes no data, and the generate pass adds nothing to references; the walks
    // over used symbols therefore depend on the check pass having run.
    if (checkMode) {
        references.push_back(symbol);
        symbol->MarkUsed();
        return;
    }
    const uint32_t at = data.length;
    addressEntries.push_back({symbol, at, indexed, element});
    // The element offset is written first because AddSize reads it back as the addend. An entry at
    // byte 6 with element 4, for a plain variable at address 300, ends up as 304. For C code the
    // symbol is noted even when its address is known.
    data.EmitValue(element, ElementSize());
    if (symbol->AddressKnown() && !IsCCodeType(CodeGenKind()))
        AddSize(symbol, at);
    else
        symbol->AttachNote(this, at);
}

// A noted symbol got its address: the element at the offset receives it.
void ProgVar::AddSize(Symbol* noted, uint32_t offset) {
    // Only integral elements can hold an address; a note for an item of another type leaves the
    // data untouched.
    if (!noted || !TypeHasAttr(dataType, AttrIntegral)) return;
    const uint32_t n = ElementSize();
    uint32_t value = 0;
    // A constant has no address to add: its folded value replaces the whole entry, or 0 when there
    // is none.
    if (auto* constant = dynamic_cast<Constant*>(noted)) {
        ExprTerm* term = constant->FoldedValue();
        value = term ? term->Word() : 0;
    } else if (dynamic_cast<Procedure*>(noted)) {
        value = noted->Address();
    } else if (auto* target = dynamic_cast<ProgVar*>(noted); target && target->IsStringTable()) {
        // The stored offset selects an entry, and the result is the address of its string. With
        // two-byte entries, offset 4 is entry 2; for a table at 200 with 6 bytes of entries and a
        // string offset of 9 the value is 200 + 6 + 9 = 215.
        const uint32_t entry = data.ValueAt(offset, n) / target->ElementSize();
        const auto& texts = target->Strings();
        value = target->Address() + target->EntriesSize() +
                (entry < texts.size() ? texts[entry].offset : 0);
    } else {
        value = data.ValueAt(offset, n) + noted->Address();
    }
    // The result overwrites the addend, so each entry may be resolved only once.
    data.PutValue(offset, value, n);
}

// The offsets of a string table's entries become the addresses of their strings.
void ProgVar::PlaceAt(uint32_t at) {
    if (IsStringTable()) {
        const uint32_t step = ElementSize();
        const uint32_t word = twoByte ? 0 : 2;
        // Three two-byte entries take 6 bytes, so a string offset of 5 in a table placed at 256
        // becomes 5 + 256 + 6 = 267. In the four-byte mode the word at byte 2 of the entry is
        // changed. The sum is made in place and needs entries that still hold offsets.
        for (uint32_t entry = 0; entry + step <= entriesSize; entry += step)
            data.PutWord(entry + word, data.WordAt(entry + word) + at + entriesSize);
    }
    SetAddress(at, false);
    data.SetBase(at);
}

// ---- Constant elements ----

bool ProgVar::ConstIndexes(ExprList* indexes, uint32_t& element) {
    element = 0;
    // An item without dimensions is constant only when no index is given; one with dimensions
    // needs an index list.
    if (!dimensionCount) return !indexes;
    if (!indexes) return false;
    std::unique_ptr<Expression> offset(BuildIndexExpr(indexes, 0));
    ExprTerm* constant = offset ? offset->GetConstValue(DtypeAny) : nullptr;
    if (!constant) return false;
    element = constant->Word();
    return true;
}

bool ProgVar::ConstElementAddress(ExprList* indexes, uint32_t& offset, uint32_t& size) {
    if (!ReadForGenerate() || !ConstIndexes(indexes, offset)) return false;
    size = ElementSize();
    // An element must lie wholly inside the built data, so an index past the end gives no
    // constant.
    if (offset + size > data.length) return false;
    if (!IsStringTable()) return true;
    // For a string table the result moves from the entry to its text. In the four-byte mode,
    // offset 8 is entry 2; with 12 bytes of entries and a string offset of 9 the text starts at
    // byte 21, and size becomes its length.
    const uint32_t entry = offset / size;
    if (entry >= strings.size()) return false;
    offset = entriesSize + strings[entry].offset + (twoByte ? 2 : 0);
    size = strings[entry].length;
    return true;
}

// An address entry's element is patched when its symbol is placed, which may come after
// the code that reads it.
bool ProgVar::HoldsAddress(uint32_t offset) const {
    for (const ProgAddressEntry& entry : addressEntries)
        if (entry.offset == offset) return true;
    return false;
}

// The value of a read-only element at constant indexes, as a new constant term.
ExprTerm* ProgVar::ConstElementValue(ExprList* indexes) {
    // A volatile or writable item may change at run time, so its initial value must not be folded
    // into the code.
    if (IsVolatile() || StateFlag()) return nullptr;
    uint32_t offset = 0;
    uint32_t size = 0;
    if (!ConstElementAddress(indexes, offset, size) || HoldsAddress(offset)) return nullptr;
    Block* scope = block;
    if (dataType == DtypeStr) {
        // A text of 6 characters still becomes a constant; one of 7 answers null, as do the other
        // refusals here.
        if (size > MaxConstStringLength) return nullptr;
        OwnedStr text(data.CopyString(offset, size));
        return ExprTerm::NewStringN(scope, text.get(), static_cast<int32_t>(size));
    }
    if (dataType == DtypeSng || dataType == DtypeDoub) {
        double real = 0;
        return data.SingleAt(offset, real) ? ExprTerm::NewConstant(scope, dataType, real) : nullptr;
    }
    uint32_t value = 0;
    if (!data.TypedValueAt(dataType, offset, value)) return nullptr;
    return ExprTerm::NewConstant(scope, dataType, static_cast<double>(value));
}
