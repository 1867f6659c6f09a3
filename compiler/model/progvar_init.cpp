// The initializers of program-memory items: raw binary data files, and the text form
// shared by data files and in-line lists, read in check mode (messages, dimensions) and
// in generate mode (the data and its string tables).
#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "common/util/dtype.h"
#include "common/util/files.h"
#include "common/util/numbers.h"
#include "common/util/strings.h"
#include "compiler/core/compiler.h"
#include "compiler/core/errlist.h"
#include "compiler/core/module.h"
#include "compiler/driver/predefined.h"
#include "compiler/front/constlist.h"
#include "compiler/model/constant.h"
#include "compiler/model/progvar.h"
#include "compiler/routines/procedure.h"
#include "compiler/tree/exprlist.h"
#include "compiler/tree/term.h"

namespace {

// A text line is read in pieces of at most this many characters.
const size_t MaxPiece = 1023;
const uint32_t MaxNameLength = 256;
// The longest text whose length still fits the single length byte that Store writes.
const size_t MaxEntryLength = 255;
// Raw data is appended in pieces of this size.
const size_t RawPiece = 100;

// A carriage return counts as a blank, so lines ending in CR LF read the same as lines ending in
// LF.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
// An apostrophe starts a comment, so the values of a line stop there as they do at its end.
bool AtLineEnd(char c) { return c == '\n' || c == '\''; }

const char* SkipBlanks(const char* p) {
    while (IsBlank(*p)) p++;
    return p;
}

// Types whose values take signs: the integral and real types.
bool IsNumericType(int32_t type) {
    switch (type) {
    case DtypeByte:
    case DtypeInt:
    case DtypeLong:
    case DtypeUInt:
    case DtypeULong:
    case DtypeSng:
    case DtypeDoub:
    case DtypeBit:
    case DtypeNibble: return true;
    default: return false;
    }
}

bool IsRealType(int32_t type) { return type == DtypeSng || type == DtypeDoub; }

// A constant term's integer, sign-extended from its type's width.
uint32_t IntegerOf(const ExprTerm* term) {
    // Sign extension keeps a negative Integer constant negative in a wider item: 0xFFFF becomes
    // 0xFFFFFFFF, which is still -1 in a Long.
    if (term->DataType() == DtypeInt)
        return static_cast<uint32_t>(static_cast<int16_t>(term->Word()));
    return term->Word();
}

double RealOf(const ExprTerm* term) {
    if (IsRealValue(term->TermClass()) || IsRealType(term->DataType())) return term->Real();
    // The integer passes through a signed type before it becomes a double; without that step, -1
    // would turn into 4294967295.
    if (TypeHasAttr(term->DataType(), AttrSigned)) return static_cast<int32_t>(IntegerOf(term));
    return term->Word();
}

// The bytes of a file; false when it does not open.
bool ReadWholeFile(const char* path, std::string& content) {
    // Opened in binary mode so that positions count bytes of the file, as the source offset and
    // length of an in-line list do.
    FILE* file = OpenRegularFile(path, "rb");
    if (!file) return false;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, n);
    std::fclose(file);
    return true;
}

}  // namespace

// One reading of an item's initializer.
class ProgInitReader {
public:
    // An object serves a single reading: its counters start at 0 and are not reset between calls
    // of Read.
    ProgInitReader(ProgVar& item, bool checkMode);
    int32_t Read();

private:
    // One value of the data: an integer, a real, or the text of a String entry.
    struct Value {
        // The signs written before the value are not in here yet; Store applies them when it
        // writes the data.
        uint32_t integer = 0;
        // The whole number as written, before its signs: the integer without its cut.
        int64_t number = 0;
        double real = 0;
        std::string text;
        bool isReal = false;
        // Set when the digits do not fit 32 bits. The integer is cut by then, so CheckRange goes
        // by this flag and not by the number.
        bool past32Bits = false;
    };

    int32_t ReadRaw();
    void ReadText(const std::string& content);
    void ReadLine(const char* text, uint32_t column);
    // Reads one value or String entry at the cursor; false ends the line.
    bool ReadValue();
    bool ReadStringEntry();
    // Sets stored when the name was an address that is already recorded, so that the caller does
    // not store a second entry for it.
    bool ReadName(Value& value, bool& stored);
    bool ReadIndexList(Symbol* symbol, bool& indexed, uint32_t& element);
    bool NotConstant(const char* at);
    bool ReadNumber(Value& value);
    bool ParseWhole(Value& value, int radix, const char* separators);
    bool ReadQuoted(std::string& text);
    void Store(const Value& value, bool negative);
    void CheckRange(const Value& value, bool negative, int32_t type);
    bool DataRangeOn() const;
    void StoreAddress(Symbol* symbol, bool indexed, uint32_t element);
    void EndLine();
    void CheckRowLength();
    // Whether a dimension of count entries fits its bounds; refused with the limit when not.
    bool FitsBound(uint32_t count, const char* what);
    void SetDimensions();
    void FinishData();

    // A message of the reading (check mode only): an error counts one, a note (a warning)
    // none.
    void Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Note(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Report(int32_t severity, const char* format, va_list args);
    // lineColumn is the column of the first character in lineText: a piece that starts in column
    // 13 has its fifth character in column 17.
    uint32_t Column(const char* at) const {
        return lineColumn + static_cast<uint32_t>(at - lineText);
    }
    unsigned long LineNumber() const { return lineNumber; }
    const char* File() const { return item.sourcePath; }

    ProgVar& item;
    bool check;
    Compiler* compiler;
    Module* module;
    int32_t errors = 0;
    // The type that named constants and addresses are matched against. It starts as the item's
    // type.
    int32_t checkType;
    // Counts values and addresses alike. It also is the key of item.indexOffsets, so check mode
    // and generate mode must count the same entries in the same order.
    uint32_t entries = 0;
    // Lines that are blank or hold only a comment are not counted.
    uint32_t rows = 0;
    uint32_t firstRowEntries = 0;
    bool anyRow = false;
    // The line being read.
    unsigned long lineNumber = 0;
    // Points into the piece held by ReadText, so it is valid only while ReadLine runs.
    const char* lineText = nullptr;
    uint32_t lineColumn = 1;
    // The cursor shared by the reading methods: each one starts at it and leaves it behind what it
    // has taken.
    const char* p = nullptr;
    // Where the value being read starts, with its signs.
    const char* valueAt = nullptr;
    uint32_t lineEntries = 0;
    // Keeps CheckRowLength quiet on a line that already has an error, as its entries were not all
    // read.
    bool lineFailed = false;
};

ProgInitReader::ProgInitReader(ProgVar& item, bool checkMode)
    : item(item),
      check(checkMode),
      compiler(item.GetCompiler()),
      module(item.GetModule()),
      checkType(item.DataType()) {}

void ProgInitReader::Fail(const char* format, ...) {
    // Counted in generate mode too, although Report prints nothing then, so a failed reading
    // returns an error in both modes.
    errors++;
    lineFailed = true;
    va_list args;
    va_start(args, format);
    Report(MsgError, format, args);
    va_end(args);
}

// Leaves errors and lineFailed alone, so the reading goes on and its result is not changed.
void ProgInitReader::Note(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Report(MsgWarning, format, args);
    va_end(args);
}

void ProgInitReader::Report(int32_t severity, const char* format, va_list args) {
    if (!check) return;
    char text[1200];
    std::vsnprintf(text, sizeof text, format, args);
    // The finished text is passed as an argument and not as the format, since a file name or
    // symbol in it may contain "%".
    item.Error(severity, "%s", text);
}

int32_t ProgInitReader::Read() {
    // Each refusal in this method returns an error in both modes but prints its message in check
    // mode only, so that it appears once.
    if (item.inLine && item.LanguageMode() != LangVandrel) {
        if (check)
            item.Error(MsgError,
                       "in-line initializers are only supported in Vandrel "
                       "language mode");
        return 1;
    }
    if (item.inLine && item.raw && check)
        item.Error(MsgWarning, "the \"raw\" attribute has no effect with in-line initializers");
    // ParseInitializer sets item.read after a reading, so a check that finds it set belongs to a
    // second initializer of the same item.
    if (check && item.read) {
        item.Error(MsgError, "Program Memory item \"%s\" is initialized more than once",
                   item.Name());
        return 1;
    }
    if (!item.sourcePath) {
        if (check)
            item.Error(MsgInternal, "missing initialization file for Program Memory item \"%s\"",
                       item.Name());
        return 1;
    }
    // Only a data file can be raw; an in-line list with that attribute is still read as text.
    if (item.raw && !item.inLine) return ReadRaw();
    std::string content;
    if (!ReadWholeFile(item.sourcePath, content)) {
        if (check)
            item.Error(MsgError, "can't open Program Memory initialization file \"%s\" for reading",
                       item.sourcePath);
        return 1;
    }
    ReadText(content);
    // "No data" is said only when no other error explains the missing entries, but the result is
    // at least 1 either way.
    if (entries == 0) {
        if (check && errors == 0)
            item.Error(MsgError, "initializer for Program Memory item \"%s\" contains no data",
                       item.Name());
        return errors ? errors : 1;
    }
    // After an error the counts may be too low, so neither dimensions nor data are made from them.
    if (errors) return errors;
    if (check)
        SetDimensions();
    else
        FinishData();
    return errors;
}

// ---- Raw data ----

int32_t ProgInitReader::ReadRaw() {
    FILE* file = OpenRegularFile(item.sourcePath, "rb");
    if (!file) {
        if (check)
            item.Error(MsgError, "can't open Program Memory initialization file \"%s\" for reading",
                       item.sourcePath);
        return 1;
    }
    std::fseek(file, 0, SEEK_END);
    const long length = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    // A failed length query gives a negative number; it is taken as 0 and reported below as a file
    // with no data.
    const uint32_t size = length > 0 ? static_cast<uint32_t>(length) : 0;
    // Generate mode copies the bytes as they stand. The file is judged in check mode, which needs
    // only its size and not its content.
    if (!check) {
        char piece[RawPiece];
        size_t n;
        while ((n = std::fread(piece, 1, sizeof piece, file)) > 0)
            item.data.AppendBytes(piece, static_cast<uint32_t>(n));
        std::fclose(file);
        item.SetTotalSize(item.data.length);
        return 0;
    }
    std::fclose(file);
    const uint32_t elementSize = item.ElementSize();
    auto fail = [&](const char* text) {
        item.Error(MsgError, "%s", text);
        return 1;
    };
    if (size == 0) {
        item.Error(MsgError, "initializer for Program Memory item \"%s\" contains no data",
                   item.Name());
        return 1;
    }
    // The test for 0 comes first, as the remainder of a division by 0 is undefined. A file of 10
    // bytes fails for 4-byte elements, since 2 bytes are left over.
    if (elementSize == 0 || size % elementSize)
        return fail(
            "the size of the raw data file must be an integral multiple of the data "
            "element size");
    // Without declared dimensions the file's size gives them: 12 bytes of 2-byte elements become
    // (1 To 6). A table cannot be sized so, because raw bytes do not show where a row ends.
    if (!item.declaredDims) {
        if (item.table) return fail("the dimensions must be given for a raw data table");
        if (!FitsBound(size / elementSize, "entries")) return 1;
        item.SetSingleDimension(1, static_cast<int32_t>(size / elementSize), true);
        return 0;
    }
    item.SetAllLowBounds(1);
    if (int32_t found = item.CheckDims()) return found;
    if (item.DimensionCount() > 2)
        return fail("initialized Program Memory data items are limited to two dimensions");
    for (uint32_t i = 0; i < item.DimensionCount(); i++)
        if (item.LowBound(i) != 1)
            return fail("the low bound of initialized Program Memory array dimensions must be 1");
    if (!item.table && item.DimensionCount() > 1)
        item.SetSingleDimension(1, item.HighBound(0), true);
    // Multiplied in 64 bits, because a 32-bit product could wrap round and match by chance: 4 *
    // 0x40000001 would come out as 4.
    if (static_cast<uint64_t>(elementSize) * item.ElementCount() != size)
        return fail("the size of the raw data file does not match the specified dimensions");
    return 0;
}

// ---- Text data ----

// The source line by line, as pieces of at most 1023 characters, each counted as a line;
// an in-line list counts only its bytes, with the line numbers of its module. A byte-order
// mark that starts the file is no text of it.
void ProgInitReader::ReadText(const std::string& content) {
    const size_t size = content.size();
    const size_t begin = item.inLine ? item.sourceOffset : 0;
    size_t end = size;
    // A negative source length sets no limit, and the list then runs to the end of the content.
    if (item.inLine && item.sourceLength >= 0)
        end = std::min(size, begin + static_cast<size_t>(item.sourceLength));
    // Starts at the top of the file for an in-line list too: the lines before the list are passed
    // over but counted, which gives the messages the module's line numbers.
    for (size_t at = Utf8MarkLength(content.data(), size); at < size && at < end;) {
        size_t stop = std::min(size, at + MaxPiece);
        const void* newline = std::memchr(content.data() + at, '\n', stop - at);
        // The piece includes its newline, so the next one begins with the first character of the
        // next line.
        if (newline) stop = static_cast<const char*>(newline) - content.data() + 1;
        lineNumber++;
        if (stop > begin) {
            // The first and last pieces of an in-line list are cut to its bytes. With a line that
            // starts at 100 and a list that begins at 112, the piece starts in column 13.
            const size_t first = std::max(at, begin);
            std::string piece = content.substr(first, std::min(stop, end) - first);
            // A piece cut by its length or by the end of the list gets a newline, since the
            // methods below look for one to know where to stop.
            if (piece.empty() || piece.back() != '\n') piece += '\n';
            ReadLine(piece.c_str(), static_cast<uint32_t>(first - at + 1));
        }
        at = stop;
    }
}

void ProgInitReader::ReadLine(const char* text, uint32_t column) {
    lineText = text;
    lineColumn = column;
    p = SkipBlanks(text);
    // Leaves before the row is counted, so blank and comment lines do not add to a table's rows.
    if (AtLineEnd(*p)) return;
    rows++;
    lineEntries = 0;
    lineFailed = false;
    while (ReadValue()) {
        p = SkipBlanks(p);
        // The comma is optional, as blanks alone separate values too. One at the end of the line
        // is accepted, because ReadValue then finds the line end and stops.
        if (*p == ',') p = SkipBlanks(p + 1);
    }
    if (!lineFailed) CheckRowLength();
}

// Every line of a table has as many entries as its first.
void ProgInitReader::CheckRowLength() {
    if (!item.table) return;
    // The first line that was read without an error sets the length that the later ones are
    // measured against.
    if (!anyRow) {
        anyRow = true;
        firstRowEntries = lineEntries;
        return;
    }
    if (lineEntries == firstRowEntries) return;
    Fail("file \"%s\", line %lu, has %u entr%s, expected %u", File(), LineNumber(), lineEntries,
         lineEntries == 1 ? "y" : "ies", firstRowEntries);
}

// Anything the values cannot start with ends the line: silently after the entries of a
// table line, else as an error (the first of the reading only).
void ProgInitReader::EndLine() {
    // Nothing is lost by the silence: if the line stopped too early, CheckRowLength finds it
    // shorter than the first.
    if (item.table && lineEntries > 0) return;
    if (errors == 0)
        Fail("expected Program Memory item, file \"%s\", line %lu, column %u", File(), LineNumber(),
             Column(p));
    else
        lineFailed = true;
}

bool ProgInitReader::ReadValue() {
    p = SkipBlanks(p);
    if (AtLineEnd(*p)) return false;
    valueAt = p;
    // String items go their own way before the signs are looked at, because "+" joins the parts of
    // a String entry.
    if (item.DataType() == DtypeStr) return ReadStringEntry();
    bool negative = false;
    bool signs = false;
    if (IsNumericType(item.DataType())) {
        // Signs may repeat and have blanks between them, and each "-" turns the result round: "-
        // -5" is 5 and "+ -5" is -5.
        while (*p == '+' || *p == '-' || IsBlank(*p)) {
            if (*p != ' ' && *p != '\t' && *p != '\r') signs = true;
            if (*p == '-') negative = !negative;
            p++;
        }
        if (signs && *p == '\'') {
            Note("file \"%s\", line %lu, column %u: expected a value preceding comment", File(),
                 LineNumber(), Column(p));
            // The warning alone does not end the matter: EndLine decides whether the missing value
            // is an error or just the end of a table line.
            EndLine();
            return false;
        }
    }
    // A blank and "_" end the values of the line.
    if (*p == '_' && p > lineText && IsBlank(p[-1]) &&
        !(compiler && compiler->IsNameCharOrAlnum(static_cast<unsigned char>(p[1]), 1))) {
        // Reached only when "_" follows a blank and no name character comes after it, so a name
        // such as "_x" is not taken for the end of the values.
        p = SkipBlanks(p + 1);
        if (!AtLineEnd(*p) && !(item.table && lineEntries > 0))
            Fail("expected Program Memory item, file \"%s\", line %lu, column %u", File(),
                 LineNumber(), Column(p));
        return false;
    }
    Value value;
    bool stored = false;
    // "@" counts as the start of a name only with a name character right behind it. Without a
    // compiler object no names are recognised.
    const bool nameStart =
        compiler &&
        (compiler->IsNameChar(static_cast<unsigned char>(*p), nullptr) ||
         (*p == '@' && compiler->IsNameChar(static_cast<unsigned char>(p[1]), nullptr)));
    if (nameStart) {
        if (!ReadName(value, stored)) return false;
    } else if (ReadNumber(value)) {
    } else if (*p == '"' && !signs) {
        std::string text;
        if (!ReadQuoted(text)) return false;
        checkType = DtypeByte;
        // In an item that is not a String, a quoted text stands for one entry per character: "AB"
        // stores 65 and 66, and an empty text stores nothing while the line goes on.
        for (unsigned char c : text) {
            Value character;
            character.integer = c;
            character.number = c;
            Store(character, false);
        }
        return true;
    } else {
        EndLine();
        return false;
    }
    // An address has been recorded by ReadName already; storing it again would shift every later
    // entry by one.
    if (!stored) Store(value, negative);
    return true;
}

// A String entry: quoted texts, numbers (one character each) and String constants,
// joined by "+".
bool ProgInitReader::ReadStringEntry() {
    const char* entryAt = p;
    std::string entry;
    // One part of the entry is read per turn, and a "+" behind it asks for another: "AB" + 13 + 10
    // makes a single entry of 4 characters.
    for (bool first = true;; first = false) {
        Value value;
        bool stored = false;
        const bool nameStart =
            compiler && compiler->IsNameChar(static_cast<unsigned char>(*p), nullptr);
        valueAt = p;
        if (*p == '"') {
            if (!ReadQuoted(value.text)) return false;
        } else if (nameStart) {
            if (!ReadName(value, stored)) return false;
        } else if (ReadNumber(value)) {
            // The number becomes one character, so it is checked as a Byte. 300 draws the warning
            // and leaves its low 8 bits, 44.
            CheckRange(value, false, DtypeByte);
            value.text.assign(1, static_cast<char>(value.integer));
        } else {
            if (first || !lineFailed)
                Fail("expected quoted string, file \"%s\", line %lu, column %u", File(),
                     LineNumber(), Column(p));
            return false;
        }
        entry += value.text;
        // Looks ahead without moving the cursor, which stays right behind the last part when no
        // "+" follows.
        const char* next = SkipBlanks(p);
        if (*next != '+') break;
        p = SkipBlanks(next + 1);
    }
    // The text is cut whether or not the warning is switched on, because Store keeps its length in
    // one byte.
    if (entry.size() > MaxEntryLength) {
        if (DataRangeOn())
            Note("%u|file \"%s\", line %lu, column %u: %zu %s", WarningNumber(WarnDataRange),
                 File(), LineNumber(), Column(entryAt), MaxEntryLength, StringLengthText);
        entry.resize(MaxEntryLength);
    }
    Value value;
    value.text = entry;
    Store(value, false);
    return true;
}

// A name: a constant's value, or with "@" (or a CodeAddress or DataAddress suffix) the
// address of a procedure or variable.
bool ProgInitReader::ReadName(Value& value, bool& stored) {
    const char* at = p;
    const bool address = *p == '@';
    if (address) p++;
    const size_t remaining = std::strlen(p);
    // The name is taken together with its dots: they serve the lookup of dotted names and may also
    // lead to an address suffix.
    const uint32_t length =
        compiler->NameLength(MaxNameLength, p, static_cast<uint32_t>(remaining), nullptr, ".");
    std::string name(p, length);
    p += length;
    Block* scope = item.GetBlock();
    Symbol* symbol = scope ? scope->FindSymbol(name.c_str(), nullptr, LookupDotted, 4) : nullptr;
    auto* constant = dynamic_cast<Constant*>(symbol);
    bool suffixAddress = false;
    // The suffix is tried only when the name as a whole is unknown, so a symbol that really has
    // the dotted name wins. What stands before the last dot must be a procedure for the one suffix
    // and a variable for the other.
    if (!symbol && module) {
        const size_t dot = name.rfind('.');
        const char* suffix = dot == std::string::npos ? nullptr : name.c_str() + dot;
        const int32_t language = item.LanguageMode();
        Symbol* base = nullptr;
        if (suffix) base = scope->FindSymbol(name.substr(0, dot).c_str(), nullptr, LookupDotted, 4);
        if (base && Module::IsAddressSuffix(suffix, '&', language) &&
            dynamic_cast<Procedure*>(base))
            symbol = base;
        else if (base && Module::IsAddressSuffix(suffix, '%', language) &&
                 AsVariable(base))
            symbol = base;
        suffixAddress = symbol != nullptr;
    }
    if (!symbol) {
        Fail("file \"%s\", line %lu, column %u: use of undefined constant \"%s\"", File(),
             LineNumber(), Column(at), name.c_str());
        return false;
    }
    if (constant && address) {
        Fail(
            "file \"%s\", line %lu, column %u: invalid use of the \"address of\" operator with a "
            "constant \"%s\"",
            File(), LineNumber(), Column(at), name.c_str());
        return false;
    }
    if (constant) {
        // Generate mode meets the same names again, so the use is noted in check mode only.
        if (check) constant->MarkUsed();
        ExprTerm* term = constant->FoldedValue();
        // A constant without a folded value is matched by its declared type.
        const int32_t type = term ? term->DataType() : constant->DataType();
        if (!TypeMatches(checkType, type)) {
            Fail("file \"%s\", line %lu, column %u: type mismatch, constant \"%s\"", File(),
                 LineNumber(), Column(at), name.c_str());
            return false;
        }
        // The kinds are tried in order: a pin gets the number that the item's encoding gives it,
        // then the item's type picks text, real or integer. Text is copied by its length, so 0
        // characters stay in it, and a negative length counts as 0.
        if (dynamic_cast<PinConstant*>(constant))
            value.integer = compiler->PinFromNameAs(constant->Name(), item.PortPinEncoding());
        else if (term && item.DataType() == DtypeStr)
            value.text.assign(term->Text() ? term->Text() : "",
                              static_cast<size_t>(std::max<int32_t>(term->TextLength(), 0)));
        else if (term && IsRealType(item.DataType()))
            value.real = RealOf(term), value.isReal = true;
        else if (term)
            value.integer = IntegerOf(term), value.number = term->IntegralNumber();
        return true;
    }
    const bool codeOrData = dynamic_cast<Procedure*>(symbol) || AsVariable(symbol);
    // The bare name of a procedure or variable is refused; its address has to be asked for with
    // "@" or a suffix.
    if (!codeOrData || !(address || suffixAddress)) {
        Fail("file \"%s\", line %lu, column %u: identifier \"%s\" is not a constant", File(),
             LineNumber(), Column(at), name.c_str());
        return false;
    }
    // An address needs an integral type of 16 or 32 bits, so a Byte or a Single cannot take one.
    if (!TypeHasAttr(checkType, Attr16Bit | Attr32Bit) || !TypeHasAttr(checkType, AttrIntegral)) {
        Fail("file \"%s\", line %lu, column %u: type size mismatch, symbol \"%s\"", File(),
             LineNumber(), Column(at), name.c_str());
        return false;
    }
    bool indexed = false;
    uint32_t element = 0;
    // The list is recognised only when "(" follows the name directly, without a blank.
    if (*p == '(' && !ReadIndexList(symbol, indexed, element)) return false;
    StoreAddress(symbol, indexed, element);
    stored = true;
    return true;
}

// "(indexes)" after an address: in check mode the element's constant byte offset, kept
// by entry number for the generate mode.
// An index list whose element offset is not a constant.
bool ProgInitReader::NotConstant(const char* at) {
    Fail("index list must contain only constant expressions, file \"%s\", line %lu, column %u",
         File(), LineNumber(), Column(at));
    return false;
}

bool ProgInitReader::ReadIndexList(Symbol* symbol, bool& indexed, uint32_t& element) {
    const char* at = p;
    // The list ends at the first ")", which has to stand on the same line.
    const char* close = std::strchr(p, ')');
    const char* lineEnd = std::strchr(p, '\n');
    if (!close || (lineEnd && close > lineEnd)) {
        EndLine();
        return false;
    }
    // The cursor passes the list in both modes, so generate mode can go on behind it without
    // parsing the indexes again.
    p = close + 1;
    indexed = true;
    if (!check) {
        // The offset was worked out in check mode and filed under the same entry number, which
        // entries still holds here because it is raised only in StoreAddress.
        element = item.indexOffsets[entries];
        return true;
    }
    auto* variable = AsVariable(symbol);
    if (!variable) {
        Fail("index list can only be used with array type, file \"%s\", line %lu, column %u",
             File(), LineNumber(), Column(at));
        return false;
    }
    std::string text(at, close + 1);
    std::unique_ptr<ExprList> indexes(ParseInitializerList(compiler, module, &item, text.c_str()));
    // An index without a constant value is left out of the list: the list is short.
    const auto written = 1 + std::count(text.begin(), text.end(), ',');
    // One comma means two indexes: for "(2, 3)" the list must hold 2, and a shorter one had an
    // index without a constant value.
    if (!indexes || indexes->Count() != written) return NotConstant(at);
    // The initializer is read before the module's symbols are checked: the array's
    // dimensions are evaluated by its own check, once.
    int32_t found = variable->Check();
    if (!found) found = variable->CheckIndexing(item.GetBlock(), item.Line(), indexes.get(), 0);
    if (found) {
        // The number found is added without a message from here, and the line is marked so that
        // its length is not checked as well.
        errors += found;
        lineFailed = true;
        return false;
    }
    // Built only after the indexes have passed their check; the expression must fold to a
    // constant, since the data needs a fixed byte offset.
    std::unique_ptr<Expression> offset(variable->BuildIndexExpr(indexes.get(), 0));
    ExprTerm* constant = offset ? offset->GetConstValue(DtypeAny) : nullptr;
    if (!constant) return NotConstant(at);
    element = constant->Word();
    item.indexOffsets[entries] = element;
    return true;
}

// "&H" or "0x" and hexadecimal digits, "&B" or "&X" and binary digits ("_" between
// them), a real number for a Single item, else decimal digits.
bool ProgInitReader::ReadNumber(Value& value) {
    // A digit must follow the prefix before the cursor moves. When the test fails the cursor
    // stays, so the caller can try the other forms at the same place.
    const bool hex =
        (p[0] == '&' && (p[1] == 'H' || p[1] == 'h') &&
         std::isxdigit(static_cast<unsigned char>(p[2]))) ||
        (p[0] == '0' && p[1] == 'x' && std::isxdigit(static_cast<unsigned char>(p[2])));
    // p[1] is tested for 0 first because strchr also finds the 0 that ends its string.
    // "&B1010_0101" passes here and gives 165.
    const bool binary =
        p[0] == '&' && p[1] && std::strchr("BbXx", p[1]) && (p[2] == '0' || p[2] == '1');
    if (hex || binary) {
        p += 2;
        return ParseWhole(value, hex ? 16 : 2, binary ? "_" : nullptr);
    }
    // Comes after the two prefixed forms, so a real item accepts hexadecimal and binary numbers
    // too; Store turns those integers into reals.
    if (IsRealType(item.DataType())) {
        if (!std::isdigit(static_cast<unsigned char>(*p)) && *p != '.') return false;
        value.isReal = ParseNumber(p, value.real);
        return value.isReal;
    }
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    return ParseWhole(value, 10, nullptr);
}

bool ProgInitReader::ParseWhole(Value& value, int radix, const char* separators) {
    const bool parsed = ParseDigits(p, value.integer, radix, separators, &value.past32Bits);
    // Widened from the unsigned integer, so 4000000000 stays positive here and can be negated
    // without overflow.
    value.number = value.integer;
    return parsed;
}

// A quoted text; two quotes in a row stand for one.
bool ProgInitReader::ReadQuoted(std::string& text) {
    const char* at = p;
    for (const char* q = p + 1; *q && *q != '\n'; q++) {
        if (*q != '"') {
            text += *q;
            continue;
        }
        // Looks one character ahead to tell a doubled quote from the closing one: "a""b" gives a,
        // one quote and b.
        if (q[1] == '"') {
            text += '"';
            q++;
            continue;
        }
        // Moved only on success; an unclosed text leaves the cursor at the opening quote, where
        // the message points.
        p = q + 1;
        return true;
    }
    Fail("missing closing quote, file \"%s\", line %lu, column %u", File(), LineNumber(),
         Column(at));
    return false;
}

// ---- The data ----

void ProgInitReader::Store(const Value& value, bool negative) {
    // Counted before the mode is looked at, so both modes give an entry the same number.
    entries++;
    lineEntries++;
    // The integer range applies neither to texts nor to reals, so both are left out.
    if (check && !value.isReal && item.DataType() != DtypeStr)
        CheckRange(value, negative, item.DataType());
    if (check) return;
    Code& data = item.data;
    const uint32_t size = item.ElementSize();
    if (item.DataType() == DtypeStr) {
        const uint32_t length = static_cast<uint32_t>(value.text.size());
        Code& area = item.stringArea;
        // The offset is noted before anything is added to the area, so it points at what is
        // written next for this string.
        item.strings.push_back({area.length, length});
        // A two-byte entry holds only the offset, and the length byte and a 0 byte go in front of
        // the text. The other form keeps the length in its 4-byte entry and the bare text in the
        // area. For "abc" and "hello" the offsets are 0 and 5 in the first form, 0 and 3 in the
        // second.
        if (item.twoByte) {
            data.EmitValue(area.length, 2);
            area.EmitValue(length, 1);
            area.EmitValue(0, 1);
        } else {
            data.EmitValue(length, 1);
            data.EmitValue(0xE2, 1);
            data.EmitValue(area.length, 2);
        }
        area.AppendBytes(value.text.data(), length);
        return;
    }
    if (IsRealType(item.DataType())) {
        // A number written in hexadecimal or binary arrives here as an integer and is converted.
        double real = value.isReal ? value.real : static_cast<double>(value.integer);
        if (negative) real = -real;
        data.EmitReal(real);
        if (size == 8) data.EmitValue(0, 4);
        return;
    }
    // Unsigned negation wraps round by definition and gives the two's complement: 5 becomes
    // 0xFFFFFFFB, whose low two bytes, 0xFFFB, are -5 as an Integer.
    const uint32_t integer = negative ? 0u - value.integer : value.integer;
    data.EmitValue(integer, size);
}

bool ProgInitReader::DataRangeOn() const {
    // Without a module there is no warning word to ask, and the warning counts as off.
    return module && (module->WarningWord() & WarnDataRange);
}

// A whole number that the item's type cannot hold is cut to fit: said as an assignment's
// value would be, with where it stands.
void ProgInitReader::CheckRange(const Value& value, bool negative, int32_t type) {
    if (!DataRangeOn()) return;
    // The sign is applied before the test and in 64 bits, so 32768 and -32768 are judged
    // separately for an Integer, which holds only the second.
    if (!value.past32Bits && TypeHoldsInteger(type, negative ? -value.number : value.number))
        return;
    Note("%u|file \"%s\", line %lu, column %u: %s", WarningNumber(WarnDataRange), File(),
         LineNumber(), Column(valueAt), DataRangeText);
}

void ProgInitReader::StoreAddress(Symbol* symbol, bool indexed, uint32_t element) {
    // Recorded in both modes, with the mode passed along. It then counts as an entry like any
    // stored value, which keeps row lengths, dimensions and entry numbers in step.
    item.NoteAddressRef(symbol, check, indexed, element);
    entries++;
    lineEntries++;
}

// A vector of n values is (1 To n); a table of r lines of c entries (1 To c, 1 To r).
void ProgInitReader::SetDimensions() {
    if (item.raw && !item.inLine) return;
    if (!item.table) {
        if (FitsBound(entries, "entries"))
            item.SetSingleDimension(1, static_cast<int32_t>(entries), true);
        return;
    }
    // The first count that is too large ends the test, so only one message appears.
    if (!FitsBound(firstRowEntries, "entries in a row") || !FitsBound(rows, "rows")) return;
    DimRecord dims;
    dims.count = 2;
    dims.lowBounds[0].number = 1;
    // The entries of a line form the first dimension because that one varies fastest: the data
    // lies in the order of the lines, and WriteCElementOffset steps through it the same way.
    dims.highBounds[0].number = static_cast<int32_t>(firstRowEntries);
    dims.lowBounds[1].number = 1;
    dims.highBounds[1].number = static_cast<int32_t>(rows);
    item.CopyDimRecord(&dims);
    // The sizes depend on the bounds, so they are worked out again once the new dimensions are in
    // place.
    item.ComputeSizes();
}

bool ProgInitReader::FitsBound(uint32_t count, const char* what) {
    // Compared as unsigned, before a caller casts the count to a signed bound, so a huge count
    // cannot pass as a negative one.
    if (count <= static_cast<uint32_t>(MaxArrayBound)) return true;
    errors++;
    // Goes to the item directly and not through Report, which is possible because the callers run
    // in check mode only.
    item.Error(MsgError, "initializer for Program Memory item \"%s\" has %u %s, more than the limit of %d",
               item.Name(), count, what, MaxArrayBound);
    return false;
}

// A string table's strings follow its entries.
void ProgInitReader::FinishData() {
    if (item.DataType() == DtypeStr) {
        // Must be taken before the strings are appended: it marks where the entries end, and
        // WriteStringEntry adds it to each string's offset. Three two-byte entries give 6.
        item.entriesSize = item.data.length;
        item.data.AppendCode(&item.stringArea, 0);
    }
    // Taken last, so that the size covers the entries and the strings behind them.
    item.SetTotalSize(item.data.length);
}

// ---- ProgVar ----

int32_t ProgVar::ParseInitializer(bool checkMode) {
    // Generate mode fills the data once; a later call, or one after errors, returns the earlier
    // result and does not append the data again.
    if (!checkMode && (errors || generated)) return errors;
    // An item without a type cannot be read, and it stays marked as unread.
    if (dataType == DtypeUndefined) return 0;
    // Generate mode relies on the check having run, for the messages, the dimensions and the index
    // offsets, so it runs the check itself if nobody has.
    if (!checkMode && !read) {
        if (int32_t found = ParseInitializer(true)) return found;
    }
    ProgInitReader reader(*this, checkMode);
    errors = reader.Read();
    // Set only after Read returns, because Read in check mode takes a set flag as a sign of a
    // second initializer.
    read = true;
    if (!checkMode) generated = true;
    return errors;
}
