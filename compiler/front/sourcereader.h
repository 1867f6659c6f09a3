// SourceReader: the line-oriented reader under every tokenizer. It delivers one logical
// line at a time (continuations joined, blank lines skipped, predefined macros
// substituted), gives character-level access to it, and keeps the state of conditional
// compilation: the stack of open #If regions and the table of defined symbols.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

class Constant;
class ParserBase;
class SymTab;

// Comment and continuation rules of a reader.
enum ReaderMode : int32_t {
    ReaderPlain = 0,  // argument files
    ReaderBasic = 1,  // ' comments, " _" continuation
    ReaderSlash = 2,  // // comments
};

// Diagnostic bits of the reader's trace flags.
enum ReaderTrace : uint8_t {
    TraceEchoLines = 0x08,
    TraceTokens = 0x10,
    TraceMacros = 0x40,
};

// Operations of SourceReader::ConditionalOp.
enum ConditionalOpCode : int32_t {
    CondPushIf = 2,
    CondPushIfDef = 3,
    CondPushIfNDef = 4,
    CondElseIf = 5,
    CondElse = 6,
    CondPop = 7,
};

// States of a conditional region; ConditionalState answers CondNone without one.
enum ConditionalStateCode : int32_t {
    CondOpenedByIfDef = 0,
    CondOpenedByIf = 1,
    CondAfterElseIf = 2,
    CondAfterElse = 3,
    CondNone = 4,
};

// One open #If/#IfDef/#IfNDef region.
struct ConditionalFrame {
    ConditionalFrame(int32_t state, bool outerActive, bool active, ConditionalFrame* outer)
        : state(state), outerActive(outerActive), active(active), taken(active), outer(outer) {}
    // Moves to the next branch; refused once the region is past its #Else.
    bool Switch(int32_t newState, bool value);

    int32_t state;
    bool outerActive;
    bool active;
    bool taken;
    ConditionalFrame* outer;
};

class SourceReader {
public:
    // Characters of a physical line, not counting its terminator.
    static constexpr int32_t LineCapacity = 1024;
    // The longest physical line accepted.
    static constexpr int32_t MaxLineLength = LineCapacity - 1;
    // The file is read in blocks of this many bytes; the lines are cut from them.
    static constexpr size_t InputBlock = 64 * 1024;
    // Continued lines join into one logical line of fewer than this many characters, so
    // that every position on it fits the 16-bit cursor; a longer one is an error.
    static constexpr int32_t MaxJoinedLength = 0xFFFF - LineCapacity;

    SourceReader() = default;
    ~SourceReader();
    SourceReader(const SourceReader&) = delete;
    SourceReader& operator=(const SourceReader&) = delete;

    // Opening and closing.
    void Reset(int32_t mode);
    void Open(const char* path, FILE* stream, int32_t mode);
    void OpenString(const char* text, int32_t length, int32_t mode);
    void Close();
    bool IsOpen() const { return isOpen; }
    void SetEchoStream(FILE* stream) { echoStream = stream ? stream : stdout; }
    FILE* EchoStream() const { return echoStream; }
    void SetLanguage(int32_t mode) { language = mode; }
    int32_t Language() const { return language; }
    void SetTraceFlags(uint8_t flags) { traceFlags = flags; }
    uint8_t TraceFlags() const { return traceFlags; }
    void SetRawMode(bool on) { rawMode = on; }
    void SetQuiet(bool on) { quiet = on; }
    bool IsQuiet() const { return quiet; }
    void SetClient(ParserBase* parser) { client = parser; }
    ParserBase* Client() const { return client; }
    bool EofDelivered() const { return eofDelivered; }
    void SetEofDelivered(bool on) { eofDelivered = on; }
    void SetBraceRange(int32_t start, int32_t size) {
        braceStart = start;
        braceLength = size;
    }
    int32_t BraceStart() const { return braceStart; }
    int32_t BraceLength() const { return braceLength; }
    const char* PathName() const { return path ? path : ""; }
    int32_t LineNumber() const { return lineNumber; }
    // The buffered logical line and its length.
    const char* Line() const { return line; }
    uint16_t Length() const { return length; }

    // File positions.
    uint32_t Tell() const { return file ? filePosition : 0; }
    uint32_t Seek(uint32_t offset);
    uint32_t CursorOffset() const { return file ? lineOffset + cursor : 0; }

    // Reads the next logical line once the cursor has consumed the buffer.
    void ReadLine();

    // Character access; -1 (or 0) when the reader is not open.
    int CurrentChar() {
        if (cursor < length && isOpen)
            return line[cursor] ? static_cast<unsigned char>(line[cursor]) : -1;
        return CharAfterLine();
    }
    int PeekAt(int32_t n) const { return CharAt(cursor + n); }
    int CharAt(int32_t pos) const {
        if (!isOpen || pos < 0 || pos >= length) return -1;
        return static_cast<unsigned char>(line[pos]);
    }
    // The text from cursor + n, at most count characters, cut at the end of the line.
    std::string_view TextAt(int32_t n, int32_t count) const {
        const int32_t start = cursor + n;
        if (!isOpen || start < 0 || start >= length || count <= 0) return {};
        return {line + start, static_cast<size_t>(count < length - start ? count : length - start)};
    }
    uint16_t GetCursor() const { return cursor; }
    uint16_t Remaining() const { return cursor < length ? length - cursor : 0; }
    void Advance(int32_t n) {
        // A token's text rarely holds a mark or a NUL: it is stepped over at once.
        if (isOpen && n > 0 && n <= length - cursor) {
            const char* p = line + cursor;
            const char* end = p + n;
            while (p < end && *p && *p != '\r') p++;
            if (p == end) {
                cursor = static_cast<uint16_t>(cursor + n);
                return;
            }
        }
        AdvanceByChar(n);
    }
    // Steps over n characters that the caller has read and found to hold neither a mark
    // nor a NUL, as a name, a number or an operator.
    void Skip(int32_t n) { cursor = static_cast<uint16_t>(cursor + n); }
    // Skips n characters, then blanks and tabs; the count of blanks skipped.
    int32_t SkipBlanks(int32_t n) {
        if (!isOpen) return 0;
        if (n) Advance(n);
        const uint16_t start = cursor;
        uint16_t at = start;
        while (at < length && (line[at] == ' ' || line[at] == '\t')) at++;
        cursor = at;
        return at - start;
    }
    int NextNonBlank(int32_t n) const { return CharAt(NonBlankPos(n)); }
    int32_t NonBlankPos(int32_t n) const;
    void SkipRestOfLine(bool includeNewline);
    int DiscardLine(bool stopAtNewline);
    int32_t MatchLength(const char* word, int32_t n, bool foldCase) const;
    bool MatchesAt(const char* word, int32_t n, bool foldCase) const {
        return MatchLength(word, n, foldCase) != 0;
    }
    int32_t FindChar(int ch, int32_t n) const;
    int32_t CopyText(char* dst, int32_t pos, int32_t n) const;
    int32_t CopyFromCursor(char* dst, int32_t n) const { return CopyText(dst, cursor, n); }
    int32_t ScanIdentifier(char* dst, int32_t capacity);

    // Name tests by the compiler's name style; they need an attached parser.
    bool IsNameStart(int ch, const char* extra) const;
    bool IsNameChar(int ch, int32_t pos) const;
    int32_t ScanName(int32_t max, int32_t n, const char* extraStart, const char* extra) const;
    char* TakeName(const char* prefix);

    // Conditional compilation.
    bool ConditionalOp(int32_t op, bool value);
    bool IsActive(bool outerOnly) const {
        if (!conditionals) return true;
        if (outerOnly) return conditionals->outerActive;
        return conditionals->outerActive && conditionals->active;
    }
    bool BranchTaken() const { return conditionals ? conditionals->taken : true; }
    int32_t ConditionalState() const { return conditionals ? conditionals->state : CondNone; }

    // Defined conditional-compilation symbols; the table owns them.
    Constant* FindDefine(const char* name) const;
    bool DefineSymbol(Constant* symbol);
    bool UndefineSymbol(const char* name);
    SymTab* TakeDefines();
    SymTab* Defines() const { return defines; }

private:
    // The first character of the next line, or -1 at the end of input.
    int CharAfterLine();
    void KeepClientTokenText() const;
    void AdvanceByChar(int32_t n);
    // Reads the next block of the file into the input buffer; false at its end.
    bool Refill();
    void SkipByteOrderMark();
    // Room for another physical line behind the buffered text.
    void ReserveLine();
    bool ReadPhysical(int32_t room);
    void DropRestOfPhysical();
    int ReadChar();
    void UnreadChar(int c);
    bool IsOverlongComment(int32_t start) const;
    void OfferToClient(int32_t start);
    [[noreturn]] void RejectOverlong();
    bool JoinContinuation(int32_t filled);
    bool JoinAfterComma(int32_t filled);
    int32_t CommentStart(int32_t start, int32_t position) const;
    bool PassContinuedComment(int32_t filled);
    void FlagNulBytes(int32_t start, int32_t physical);
    void DropOverlongLogicalLine(int32_t& physical);
    void EchoLine() const;
    bool SkipBlankLine(int32_t& physical);
    void ExpandPredefinedMacros(int32_t start);
    void PopAllConditionals();

    int32_t mode = ReaderPlain;
    FILE* file = nullptr;
    bool isOpen = false;
    bool rawMode = false;
    bool ownsFile = false;
    FILE* echoStream = stdout;
    std::vector<char> storage = std::vector<char>(LineCapacity + 1);
    char* line = storage.data();  // the logical line, in storage
    int32_t lineNumber = 0;
    uint32_t lineOffset = 0;
    uint32_t filePosition = 0;  // the bytes taken from the file so far
    std::vector<char> input;
    size_t inputNext = 0;  // the next byte to take
    size_t inputEnd = 0;   // the bytes read into the buffer
    char* path = nullptr;
    uint16_t pathLength = 0;
    uint16_t length = 0;
    uint16_t cursor = 0;
    int32_t language = 0;
    uint8_t traceFlags = 0;
    ParserBase* client = nullptr;
    bool quiet = false;
    bool eofDelivered = false;
    bool endCounted = false;  // the end of input has had its line number
    int32_t braceStart = 0;
    int32_t braceLength = 0;
    ConditionalFrame* conditionals = nullptr;
    SymTab* defines = nullptr;
};
