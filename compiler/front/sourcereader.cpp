#include "compiler/front/sourcereader.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "common/util/files.h"
#include "common/util/strings.h"
#include "compiler/core/symtab.h"
#include "compiler/driver/argsource.h"
#include "compiler/front/parserbase.h"
#include "compiler/model/constant.h"

namespace {

bool IsBlankOrTab(int c) { return c == ' ' || c == '\t'; }

// Blanks, tabs and the joined-line mark.
bool IsLineSpace(int c) { return IsBlankOrTab(c) || c == '\r'; }

int FoldCase(int c) { return std::toupper(static_cast<unsigned char>(c)); }

}  // namespace

// ---- Conditional frames ----

bool ConditionalFrame::Switch(int32_t newState, bool value) {
    if (state != CondOpenedByIfDef && state != CondOpenedByIf && state != CondAfterElseIf)
        return false;
    state = newState;
    active = value && !taken;
    if (active) taken = true;
    return true;
}

// ---- Opening and closing ----

SourceReader::~SourceReader() { Close(); }

// A reader that is reset forgets everything it held, so nothing it owned leaks.
void SourceReader::Reset(int32_t newMode) {
    KeepClientTokenText();
    Close();
    mode = newMode;
    isOpen = rawMode = ownsFile = false;
    echoStream = stdout;
    storage.assign(LineCapacity + 1, 0);
    line = storage.data();
    lineNumber = 0;
    lineOffset = 0;
    inputNext = inputEnd = 0;
    pathLength = length = cursor = 0;
    language = 0;
    traceFlags = 0;
    client = nullptr;
    quiet = eofDelivered = endCounted = false;
    braceStart = braceLength = 0;
}

void SourceReader::Open(const char* text, FILE* stream, int32_t newMode) {
    Reset(newMode);
    if (!text || !*text) return;
    if (stream) {
        file = stream;
    } else {
        // A FIFO or a device would block the read, a directory read as empty.
        file = OpenRegularFile(text, "rb");
        ownsFile = file != nullptr;
    }
    const size_t size = std::strlen(text);
    path = StrDupN(text);
    pathLength = static_cast<uint16_t>(size + 1 > 0xFFFF ? 0xFFFF : size + 1);
    isOpen = file != nullptr;
    // A stream handed over may be read from part way; the count starts where it stands.
    const long start = file ? std::ftell(file) : 0;
    filePosition = start < 0 ? 0 : static_cast<uint32_t>(start);
    if (start == 0) SkipByteOrderMark();
}

// Editors may start a UTF-8 file with a byte-order mark: it is no text of the source.
void SourceReader::SkipByteOrderMark() {
    if (!file || !Refill()) return;
    const size_t mark = Utf8MarkLength(input.data(), inputEnd);
    inputNext = mark;
    filePosition += static_cast<uint32_t>(mark);
}

void SourceReader::OpenString(const char* text, int32_t size, int32_t newMode) {
    Reset(newMode);
    if (!text) return;
    if (size < 0) size = static_cast<int32_t>(std::strlen(text));
    if (size > LineCapacity) size = LineCapacity;
    std::memcpy(line, text, static_cast<size_t>(size));
    line[size] = 0;
    length = static_cast<uint16_t>(size);
    isOpen = true;
}

void SourceReader::Close() {
    // A stream of the caller is left where the reader stopped, not where it read ahead to.
    if (file && !ownsFile && inputNext < inputEnd)
        std::fseek(file, static_cast<long>(filePosition), SEEK_SET);
    if (ownsFile && file) std::fclose(file);
    input = std::vector<char>();
    inputNext = inputEnd = 0;
    file = nullptr;
    ownsFile = false;
    isOpen = false;
    std::free(path);
    path = nullptr;
    pathLength = 0;
    PopAllConditionals();
    delete defines;
    defines = nullptr;
}

void SourceReader::PopAllConditionals() {
    while (conditionals) ConditionalOp(CondPop, false);
}

uint32_t SourceReader::Seek(uint32_t offset) {
    uint32_t previous = Tell();
    if (file && std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0) {
        filePosition = offset;
        inputNext = inputEnd = 0;
    }
    endCounted = false;
    return previous;
}

bool SourceReader::Refill() {
    if (input.empty()) input.resize(InputBlock);
    inputNext = 0;
    inputEnd = std::fread(input.data(), 1, input.size(), file);
    return inputEnd > 0;
}

// The reader counts the bytes it takes, so that a position costs no call into the system.
int SourceReader::ReadChar() {
    if (inputNext == inputEnd && !Refill()) return EOF;
    filePosition++;
    return static_cast<unsigned char>(input[inputNext++]);
}

// Only the byte just read is given back, and it is still in the buffer.
void SourceReader::UnreadChar(int) {
    inputNext--;
    filePosition--;
}

// ---- Reading lines ----

void SourceReader::ReserveLine() {
    storage.resize(static_cast<size_t>(length) + LineCapacity + 2);
    line = storage.data();
}

// Appends one physical line of at most room characters (a CR LF pair may take one more
// place, which the buffer keeps free). A CR LF ends as a blank and a LF; a lone CR ends
// the line as a LF and the rest is read as the next line. False when nothing was read.
bool SourceReader::ReadPhysical(int32_t room) {
    int32_t n = 0;
    while (n < room) {
        if (inputNext == inputEnd && !Refill()) break;
        // The run up to the line's end or the buffer's end is copied at once.
        const char* start = input.data() + inputNext;
        const size_t span = std::min(inputEnd - inputNext, static_cast<size_t>(room - n));
        const char* end = start + span;
        const char* p = static_cast<const char*>(std::memchr(start, '\n', span));
        if (!p) p = end;
        if (const void* cr = std::memchr(start, '\r', static_cast<size_t>(p - start)))
            p = static_cast<const char*>(cr);
        const size_t count = static_cast<size_t>(p - start);
        std::memcpy(line + length, start, count);
        length = static_cast<uint16_t>(length + count);
        n += static_cast<int32_t>(count);
        inputNext += count;
        filePosition += static_cast<uint32_t>(count);
        if (p == end) continue;
        const int c = ReadChar();
        if (c == '\r') {
            const int next = ReadChar();
            if (next == '\n') {
                line[length++] = ' ';
            } else if (next != EOF) {
                UnreadChar(next);
            }
        }
        line[length++] = '\n';
        n++;
        break;
    }
    line[length] = 0;
    return n > 0;
}

// Reads past the end of the current physical line without keeping it.
void SourceReader::DropRestOfPhysical() {
    for (;;) {
        int c = ReadChar();
        if (c == EOF || c == '\n') return;
        if (c == '\r') {
            int next = ReadChar();
            if (next != '\n' && next != EOF) UnreadChar(next);
            return;
        }
    }
}

// An over-long line may still be a comment, whose tail is of no interest.
bool SourceReader::IsOverlongComment(int32_t start) const {
    int32_t i = start;
    while (i < length && IsBlankOrTab(line[i])) i++;
    if (mode == ReaderBasic) return line[i] == '\'';
    if (mode == ReaderSlash) return line[i] == '/' && line[i + 1] == '/';
    return false;
}

// The compiler's entry unwinds on RunExit, so the run's unfinished outputs are removed.
void SourceReader::RejectOverlong() {
    std::fprintf(echoStream, "Error: line %lu of module \"%s\" exceeds the maximum length (%u).\n",
                 static_cast<unsigned long>(static_cast<uint32_t>(lineNumber)), PathName(),
                 static_cast<unsigned>(MaxLineLength));
    std::fflush(echoStream);
    throw RunExit{1};
}

// A NUL byte would end the source unseen: each is reported at its line and column and
// read as a blank.
void SourceReader::FlagNulBytes(int32_t start, int32_t physical) {
    const uint32_t at = static_cast<uint32_t>(lineNumber + physical - 1);
    for (char* p = line + start;
         (p = static_cast<char*>(std::memchr(p, 0, static_cast<size_t>(line + length - p))));
         ++p) {
        if (client)
            client->SourceError(at, "the source holds a NUL byte (character code 0) at column %ld",
                                static_cast<long>(p - (line + start) + 1));
        *p = ' ';
    }
}

// A logical line that would pass its limit is reported at the physical line that reaches
// it; the physical lines it continues over are read and dropped, so that what follows is
// read as it stands, and the logical line is dropped whole.
void SourceReader::DropOverlongLogicalLine(int32_t& physical) {
    if (client)
        client->SourceError(static_cast<uint32_t>(lineNumber + physical - 1),
                            "continued lines: the logical line reaches the limit of %ld "
                            "characters",
                            static_cast<long>(MaxJoinedLength));
    for (;;) {
        // A blank in front, so that a mark alone on its line still continues it.
        line[0] = ' ';
        length = 1;
        cursor = 0;
        if (!ReadPhysical(MaxLineLength)) break;
        physical++;
        if (length - 1 >= MaxLineLength && line[length - 1] != '\n') DropRestOfPhysical();
        if (line[length - 1] != '\n') line[length++] = '\n';
        if (!JoinContinuation(1)) break;
    }
    length = 1;
    line[0] = '\n';
    line[1] = 0;
}

// Joins the next physical line when this one ends with a continuation mark: a comma in
// PBasic, else an underscore standing alone at the end. The mark becomes a CR, which the
// character operations count as a line.
bool SourceReader::JoinContinuation(int32_t filled) {
    if (rawMode || mode != ReaderBasic || length <= 2 || line[length - 1] != '\n') return false;
    if (language == 2) return JoinAfterComma(filled);
    int32_t i = length - 2;
    while (i >= 0 && IsBlankOrTab(line[i])) i--;
    if (i < 0 || line[i] != '_') return false;
    if (i > 0 && !IsLineSpace(line[i - 1])) return false;
    line[i] = '\r';
    for (int32_t k = i + 1; k < length; k++) line[k] = ' ';
    return true;
}

// PBasic: a comma that ends the physical line's statement continues it, also when a comment
// follows the comma (the comment becomes blanks); a comma inside a comment continues nothing.
bool SourceReader::JoinAfterComma(int32_t filled) {
    const int32_t comment = CommentStart(filled, length - 1);
    // Trailing blanks of a CR LF line end stand between the comma and the LF.
    int32_t i = (comment >= 0 ? comment : length - 1) - 1;
    while (i >= filled && IsBlankOrTab(line[i])) i--;
    if (i < filled || line[i] != ',') return false;
    if (comment >= 0)
        for (int32_t k = comment; k < length - 1; k++) line[k] = ' ';
    line[length - 1] = '\r';
    return true;
}

// Where a PBasic comment starts on the physical line from start, before the position; -1
// when none does.
int32_t SourceReader::CommentStart(int32_t start, int32_t position) const {
    bool quoted = false;
    for (int32_t k = start; k < position; k++) {
        if (line[k] == '"') quoted = !quoted;
        if (line[k] == '\'' && !quoted) return k;
    }
    return -1;
}

// A PBasic statement continued after a comma goes on past a line that holds only a
// comment, or nothing: that line becomes blanks and its end a CR, so the next line is
// joined too and the lines are still counted.
bool SourceReader::PassContinuedComment(int32_t filled) {
    if (rawMode || mode != ReaderBasic || language != 2) return false;
    if (filled <= 0 || line[filled - 1] != '\r' || line[length - 1] != '\n') return false;
    int32_t i = filled;
    while (i < length && IsBlankOrTab(line[i])) i++;
    if (line[i] != '\'' && line[i] != '\n' && line[i] != '\r') return false;
    if (length >= MaxJoinedLength) return false;
    for (int32_t k = filled; k < length - 1; k++) line[k] = ' ';
    line[length - 1] = '\r';
    return true;
}

// The parser may rewrite the new physical line (it blanks a comment that follows a
// continuation mark, so that the mark is seen).
void SourceReader::OfferToClient(int32_t start) {
    line[length] = 0;
    int32_t size = length - start;
    client->OnSourceLine(line + start, size);
    if (size < 0) size = 0;
    if (size > length - start) size = length - start;
    length = static_cast<uint16_t>(start + size);
    line[length] = 0;
}

void SourceReader::EchoLine() const {
    std::fprintf(echoStream,
                 "%5lu:", static_cast<unsigned long>(static_cast<uint32_t>(lineNumber)));
    for (int32_t i = 0; i < length; i++) {
        if (line[i] == '\r')
            std::fputs("\\r", echoStream);
        else
            std::fputc(line[i], echoStream);
    }
    std::fflush(echoStream);
}

// Skips blanks, tabs and marks from the cursor; true when the line holds nothing else,
// in which case its lines are counted and the buffer emptied.
bool SourceReader::SkipBlankLine(int32_t& physical) {
    for (;;) {
        // The line ends in a zero, which stops the run of blanks.
        while (line[cursor] == ' ' || line[cursor] == '\t') cursor++;
        if (cursor >= length || line[cursor] != '\r') break;
        lineNumber++;
        physical--;
        cursor++;
    }
    if (cursor >= length || line[cursor] != '\n') return false;
    lineNumber += physical;
    physical = 0;
    length = cursor = 0;
    line[0] = 0;
    return true;
}

void SourceReader::ReadLine() {
    if (!isOpen || cursor < length) return;
    KeepClientTokenText();
    // The end of input counts as one line however often it is asked for: a message at
    // the end names the line after the last one.
    if (!endCounted) lineNumber++;
    length = cursor = 0;
    line[0] = 0;
    if (!file) return;
    int32_t physical = 0;
    for (;;) {
        const uint32_t position = Tell();
        if (length == 0) lineOffset = position;
        const int32_t filled = length;
        if (storage.size() < static_cast<size_t>(length) + LineCapacity + 2) ReserveLine();
        // Nothing more to read: a joined line still pending at the end of input is delivered.
        const bool read = ReadPhysical(MaxLineLength);
        if (!read && length == 0) {
            endCounted = true;
            return;
        }
        if (read) {
            physical++;
            if (mode != ReaderPlain) FlagNulBytes(filled, physical);
            // Every predefined macro name starts with '_'.
            if (!rawMode && (traceFlags & TraceMacros) &&
                std::memchr(line + filled, '_', static_cast<size_t>(length - filled)))
                ExpandPredefinedMacros(filled);
            if (length - filled >= MaxLineLength && line[length - 1] != '\n') {
                if (!IsOverlongComment(filled)) RejectOverlong();
                DropRestOfPhysical();
            }
            if (!rawMode && client && length > filled) OfferToClient(filled);
        }
        if (length == 0 || line[length - 1] != '\n') line[length++] = '\n';
        line[length] = 0;
        if (read && (PassContinuedComment(filled) || JoinContinuation(filled))) {
            if (length < MaxJoinedLength) continue;
            DropOverlongLogicalLine(physical);
        }
        if (traceFlags & TraceEchoLines) EchoLine();
        if (rawMode || !SkipBlankLine(physical)) return;
    }
}

// ---- Predefined macros ----

namespace {

const char* const MacroNames[] = {"__LINE__", "__FILE__", "__DATE__", "__TIME__"};

// The replacement text of macro i.
void MacroText(int i, int32_t lineNumber, const char* path, char* out, size_t size) {
    if (i == 0) {
        std::snprintf(out, size, "%lu",
                      static_cast<unsigned long>(static_cast<uint32_t>(lineNumber)));
        return;
    }
    if (i == 1) {
        std::snprintf(out, size, "%s", path);
        return;
    }
    // The standard time text: "Www Mmm dd hh:mm:ss yyyy".
    std::time_t now = std::time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char stamp[64];
    std::strftime(stamp, sizeof stamp, "%a %b %e %H:%M:%S %Y", &local);
    if (i == 2)
        std::snprintf(out, size, "%.6s %.4s", stamp + 4, stamp + 20);
    else
        std::snprintf(out, size, "%.8s", stamp + 11);
}

}  // namespace

// Replaces the predefined macro names in the text from start on. A line that would
// grow past the buffer keeps what fits, and its line end.
void SourceReader::ExpandPredefinedMacros(int32_t start) {
    const bool newline = length > start && line[length - 1] == '\n';
    if (newline) length--;
    const int32_t limit = start + (newline ? MaxLineLength - 1 : MaxLineLength);
    for (int32_t i = start; i + 1 < length; i++) {
        const void* mark = std::memchr(line + i, '_', static_cast<size_t>(length - 1 - i));
        if (!mark) break;
        i = static_cast<int32_t>(static_cast<const char*>(mark) - line);
        if (line[i + 1] != '_') continue;
        for (int m = 0; m < 4; m++) {
            const int32_t nameLength = static_cast<int32_t>(std::strlen(MacroNames[m]));
            if (i + nameLength > length || std::strncmp(line + i, MacroNames[m], nameLength) != 0)
                continue;
            char text[LineCapacity + 1];
            MacroText(m, lineNumber, PathName(), text, sizeof text);
            int32_t insert = static_cast<int32_t>(std::strlen(text));
            if (i + insert > limit) insert = limit - i;
            int32_t kept = length - i - nameLength;
            if (i + insert + kept > limit) kept = limit - i - insert;
            std::memmove(line + i + insert, line + i + nameLength, static_cast<size_t>(kept));
            std::memcpy(line + i, text, static_cast<size_t>(insert));
            length = static_cast<uint16_t>(i + insert + kept);
            i += insert - 1;
            break;
        }
    }
    if (newline) line[length++] = '\n';
    line[length] = 0;
}

// ---- Character access ----

// The client's token text may still point into the line: it is copied before the line
// changes.
void SourceReader::KeepClientTokenText() const {
    if (client) client->TokenText();
}

int SourceReader::CharAfterLine() {
    if (!isOpen) return -1;
    if (cursor >= length) ReadLine();
    if (cursor >= length || line[cursor] == 0) return -1;
    return static_cast<unsigned char>(line[cursor]);
}

void SourceReader::AdvanceByChar(int32_t n) {
    if (!isOpen) return;
    for (; n > 0 && cursor < length; n--) {
        if (line[cursor] == 0) {
            length = cursor;
            return;
        }
        if (line[cursor] == '\r') lineNumber++;
        cursor++;
    }
}

int32_t SourceReader::NonBlankPos(int32_t n) const {
    if (!isOpen) return -1;
    for (int32_t pos = cursor + n; pos >= 0 && pos < length; pos++)
        if (!IsLineSpace(line[pos])) return pos;
    return -1;
}

void SourceReader::SkipRestOfLine(bool includeNewline) {
    if (!isOpen) return;
    while (cursor < length && line[cursor] != '\n' && line[cursor] != 0) Advance(1);
    if (includeNewline && cursor < length && line[cursor] == '\n') cursor++;
}

int SourceReader::DiscardLine(bool stopAtNewline) {
    if (!isOpen) return 0;
    KeepClientTokenText();
    for (; cursor < length; cursor++) {
        if (line[cursor] == '\r') lineNumber++;
        if (stopAtNewline && line[cursor] == '\n') return '\n';
    }
    length = cursor = 0;
    line[0] = 0;
    return 0;
}

int32_t SourceReader::MatchLength(const char* word, int32_t n, bool foldCase) const {
    if (!isOpen || !word || !*word) return 0;
    const int32_t start = cursor + n;
    if (start < 0) return 0;
    int32_t i = 0;
    for (; word[i]; i++) {
        if (start + i >= length) return 0;
        int a = static_cast<unsigned char>(word[i]);
        int b = static_cast<unsigned char>(line[start + i]);
        if (foldCase && std::isalpha(a) && std::isalpha(b)) {
            a = FoldCase(a);
            b = FoldCase(b);
        }
        if (a != b) return 0;
    }
    return i;
}

int32_t SourceReader::FindChar(int ch, int32_t n) const {
    if (!isOpen) return -1;
    for (int32_t pos = cursor + n < 0 ? 0 : cursor + n; pos < length; pos++)
        if (static_cast<unsigned char>(line[pos]) == ch) return pos;
    return -1;
}

int32_t SourceReader::CopyText(char* dst, int32_t pos, int32_t n) const {
    if (!dst) return 0;
    dst[0] = 0;
    if (!isOpen || pos < 0 || pos >= length || n <= 0) return 0;
    int32_t count = length - pos < n ? length - pos : n;
    std::memcpy(dst, line + pos, static_cast<size_t>(count));
    dst[count] = 0;
    return count;
}

int32_t SourceReader::ScanIdentifier(char* dst, int32_t capacity) {
    if (!isOpen || !dst || cursor >= length) return 0;
    if (!std::isalpha(static_cast<unsigned char>(line[cursor]))) return 0;
    int32_t end = cursor + 1;
    while (end < length && std::isalnum(static_cast<unsigned char>(line[end]))) end++;
    const int32_t size = end - cursor;
    if (size + 1 > capacity) return 0;
    std::memcpy(dst, line + cursor, static_cast<size_t>(size));
    dst[size] = 0;
    cursor = static_cast<uint16_t>(end);
    return size;
}

// The compiler's rules for names are asked through the attached parser; without one
// only the extra first characters count.
bool SourceReader::IsNameStart(int ch, const char* extra) const {
    return ch > 0 && extra && std::strchr(extra, ch);
}

bool SourceReader::IsNameChar(int, int32_t) const { return false; }

int32_t SourceReader::ScanName(int32_t, int32_t, const char*, const char*) const { return 0; }

char* SourceReader::TakeName(const char* prefix) {
    const int32_t size = ScanName(LineCapacity, 0, nullptr, nullptr);
    if (size <= 0) return nullptr;
    char* text = StrCat3(prefix ? prefix : "", "", "");
    char name[LineCapacity + 1];
    CopyFromCursor(name, size);
    Advance(size);
    return StrAppendN(text, name);
}

// ---- Conditional compilation ----

bool SourceReader::ConditionalOp(int32_t op, bool value) {
    switch (op) {
    case CondPushIf:
    case CondPushIfDef:
    case CondPushIfNDef: {
        const bool outerActive =
            !conditionals || (conditionals->outerActive && conditionals->active);
        const bool active = op == CondPushIfNDef ? !value : value;
        conditionals = new ConditionalFrame(op == CondPushIf ? CondOpenedByIf : CondOpenedByIfDef,
                                            outerActive, active, conditionals);
        return true;
    }
    case CondElseIf: return conditionals && conditionals->Switch(CondAfterElseIf, value);
    case CondElse: return conditionals && conditionals->Switch(CondAfterElse, true);
    case CondPop: {
        if (!conditionals) return false;
        ConditionalFrame* top = conditionals;
        conditionals = top->outer;
        delete top;
        return true;
    }
    default: return false;
    }
}

// ---- Defined symbols ----

Constant* SourceReader::FindDefine(const char* name) const {
    if (!name || !*name || !defines) return nullptr;
    return static_cast<Constant*>(defines->Lookup(name, 0));
}

// A new definition of a name replaces the one before it. A value given with the
// definition is folded at once: conditions test the folded value.
bool SourceReader::DefineSymbol(Constant* symbol) {
    if (!symbol) return false;
    if (symbol->ValueExpression() && !symbol->HasValue()) symbol->FoldedValue();
    if (!defines) defines = new SymTab(nullptr, SymTabLocal);
    defines->Remove(symbol->Name());
    if (defines->Add(symbol)) return true;
    delete symbol;
    return false;
}

bool SourceReader::UndefineSymbol(const char* name) {
    return name && *name && defines && defines->Remove(name);
}

SymTab* SourceReader::TakeDefines() {
    SymTab* table = defines;
    defines = nullptr;
    return table;
}
