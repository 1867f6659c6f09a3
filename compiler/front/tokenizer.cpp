#include "compiler/front/tokenizer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "compiler/core/compiler.h"
#include "compiler/core/containers.h"
#include "common/util/dtype.h"
#include "compiler/tree/expression.h"
#include "compiler/tree/exprlist.h"
#include "compiler/core/module.h"
#include "common/util/strings.h"
#include "compiler/front/keywords.h"
#include "compiler/front/parser.h"
#include "compiler/front/sourcereader.h"
#include "compiler/target/devtables.h"

namespace {

constexpr int32_t MaxStringLiteral = 256;
constexpr int32_t MaxDirectiveWord = 256;
constexpr int32_t MaxNameLength = SourceReader::LineCapacity;

// The classes of a character, found by one table; the end of the line (-1) has none.
enum CharClass : uint8_t {
    CharDigit = 1,
    CharLetter = 2,
    CharHexDigit = 4,
    CharBlank = 8,
    CharNameRest = 16,  // a letter, a digit or '_'
};

constexpr std::array<uint8_t, 256> CharClasses = [] {
    std::array<uint8_t, 256> table{};
    for (int c = '0'; c <= '9'; c++) table[c] = CharDigit | CharHexDigit | CharNameRest;
    for (int c = 'A'; c <= 'Z'; c++) {
        const uint8_t hex = c <= 'F' ? CharHexDigit : 0;
        table[c] = table[c + 'a' - 'A'] = CharLetter | CharNameRest | hex;
    }
    table['_'] = CharNameRest;
    table[' '] = table['\t'] = CharBlank;
    return table;
}();

bool HasClass(int c, uint8_t bits) { return c >= 0 && (CharClasses[c & 0xFF] & bits); }
bool IsDigit(int c) { return HasClass(c, CharDigit); }
bool IsLetter(int c) { return HasClass(c, CharLetter); }
bool IsHexDigit(int c) { return HasClass(c, CharHexDigit); }
bool IsBlank(int c) { return HasClass(c, CharBlank); }

// Words after which a dot and a member name belong to the same token.
const char* const SystemWords[] = {"console", "debug",  "file",    "flash",     "module",
                                   "net",     "option", "pin",     "pinchange", "register",
                                   "rtc",     "system", "version", "wifi"};

// The word equals name but for case.
bool SameWord(std::string_view word, const char* name) {
    return NameEqualsN(word.data(), static_cast<int>(word.size()), name, -1);
}

bool IsSystemWord(std::string_view word) {
    for (const char* name : SystemWords)
        if (SameWord(word, name)) return true;
    return false;
}

// Types "sizeof" knows, with their sizes (Double: 8 when doubles are 8 bytes).
struct SizeRow {
    const char* name;
    int32_t size;
};
const SizeRow SizeOfTypes[] = {{"Boolean", 1},         {"Byte", 1},  {"Integer", 2},
                               {"UnsignedInteger", 2}, {"Long", 4},  {"UnsignedLong", 4},
                               {"Single", 4},          {"Double", 0}};

char* CopyOf(std::string_view text) { return StrDupN(text.data(), static_cast<int>(text.size())); }
// A run of letters, digits and '_' holds no NUL: its length needs no scan.
char* CopyOfRun(std::string_view run) { return BytesDup(run.data(), run.size()); }

// One call of Tokenize: the reader, the parser's context, and what the token consumed.
// The digits of an integer literal in 32 bits; past them the literal is out of range.
struct Digits32 {
    uint32_t value = 0;
    bool overflow = false;

    void Add(uint32_t radix, int digit) {
        uint64_t next = uint64_t(value) * radix + static_cast<uint32_t>(digit);
        overflow = overflow || next > UINT32_MAX;
        value = static_cast<uint32_t>(next);
    }
};

// The module's options and language as the parser reads them, without a call per token.
uint32_t OptionsOf(const Module* module) { return module ? module->OptionWord() : 0; }
int32_t LanguageOf(const Module* module) { return module ? module->Module::LanguageMode() : 0; }

class Scanner {
public:
    Scanner(TokenValue* value, Parser* parser, SourceReader* reader, uint32_t flags)
        : value(value),
          parser(parser),
          reader(reader),
          flags(flags),
          compiler(parser->GetCompiler()),
          language(LanguageOf(parser->GetModule())),
          options(OptionsOf(parser->GetModule())) {}

    int32_t Next();
    bool ValueStored() const { return valueStored; }
    int32_t Language() const { return language; }

private:
    int32_t Dispatch(int c);
    int32_t BraceText();
    int32_t RestAsString();
    int32_t Directive();
    int32_t Ampersand();
    int32_t Quote();
    int32_t LeftParen();
    int32_t Slash();
    int32_t BlockComment();
    int32_t Other(int c);
    int32_t ScanString();
    int32_t ScanHex();
    int32_t ScanBinary();
    int32_t ScanNumber();
    int32_t ScanPlainInteger();
    int32_t ScanName();
    int32_t ScanAttributes();
    int32_t ScanPortPin();
    int32_t ResolveWord(std::string_view word, int32_t start);
    int32_t ResolveCodeWord(std::string_view word, int32_t start);
    bool IsBasicXModuleName(std::string_view word, int32_t after) const;
    bool IsLabel(int32_t end) const;
    int32_t Label(std::string_view word);
    int32_t ResolveOptionWord(std::string_view word);
    int32_t SizeOf(int32_t after);
    int32_t EndWord(int32_t after);
    size_t QualifierPrefix();
    bool SourceSuffix(int32_t at) const;
    bool FollowedByEquals(int32_t from) const;
    bool StartsName(int c, const char* extraFirst) const;
    bool LettersStartNames() const;
    bool MayStartWord(int c) const;
    bool MayStartQualifier(int c) const;
    bool PlainWordAhead(int c) const;
    bool PlainNumberAhead(int c) const;
    int32_t PlainWord();
    int32_t NameAt(int32_t at, const char* extraFirst, const char* extra) const;
    int32_t NameRun() const;
    // The reader's line as the scanners read it, taken when a token starts: the scanners
    // look ahead from the cursor and only Next moves it.
    void TakeLine() {
        line = reinterpret_cast<const unsigned char*>(reader->Line());
        cursor = reader->GetCursor();
        length = reader->IsOpen() ? reader->Length() : 0;
    }
    // The character at cursor + n, or -1 outside the line.
    int At(int32_t n) const {
        const uint32_t pos = static_cast<uint32_t>(cursor + n);
        return pos < static_cast<uint32_t>(length) ? line[pos] : -1;
    }
    // The text from cursor + at, at most count characters, cut at the end of the line.
    std::string_view TextAt(int32_t at, int32_t count) const {
        const uint32_t start = static_cast<uint32_t>(cursor + at);
        if (start >= static_cast<uint32_t>(length) || count <= 0) return {};
        return {reinterpret_cast<const char*>(line) + start,
                static_cast<size_t>(std::min(count, length - static_cast<int32_t>(start)))};
    }
    // The token's text is the consumed part of the line at the cursor, pointed at where it
    // is; a token that consumed nothing has no spelling of its own.
    void SetSpelling() const {
        const int32_t size = std::min(consumed, length - cursor);
        if (size > 0)
            parser->SetTokenSpelling(reinterpret_cast<const char*>(line) + cursor, size);
        else
            parser->SetTokenSpelling(nullptr, 0);
    }
    int32_t Operator(int32_t token, int32_t length) {
        consumed = length;
        return token;
    }
    void Report(const char* format, const char* text = "");
    // An integer literal past 32 bits is taken modulo 2^32, with a warning.
    uint32_t Wrapped(const Digits32& digits) {
        if (digits.overflow) parser->Error(MsgWarning, "Integer value overflow");
        return digits.value;
    }

    TokenValue* value;
    Parser* parser;
    SourceReader* reader;
    uint32_t flags;
    Compiler* compiler;
    int32_t language;
    uint32_t options;
    int32_t consumed = 0;
    bool valueStored = false;
    bool textStored = false;
    // The token's text may hold a line mark or a NUL (a string, a run of attributes).
    bool marksPossible = false;
    const unsigned char* line = nullptr;
    int32_t cursor = 0;
    int32_t length = 0;
};

void Scanner::Report(const char* format, const char* text) {
    parser->Error(MsgError, format, text);
}

// The length of a name at cursor + at by the compiler's naming rules: its style decides
// the first character, letters, digits, '_' and the extra characters the rest.
// Whether c may start a name: a letter does in every name style, the rest as the
// compiler's style says.
bool Scanner::StartsName(int c, const char* extraFirst) const {
    if (CharClasses[c & 0xFF] & CharLetter) return LettersStartNames();
    return compiler->IsNameChar(c, extraFirst);
}

// Whether the compiler's name style lets a letter start a name.
bool Scanner::LettersStartNames() const {
    const int32_t style = compiler->GetNameStyle();
    return style >= NameStyleBasic && style <= NameStyleExtended;
}

int32_t Scanner::NameAt(int32_t at, const char* extraFirst, const char* extra) const {
    const int32_t start = cursor + at;
    if (!compiler || start < 0 || start >= length) return 0;
    const unsigned char* name = line + start;
    if (!StartsName(name[0], extraFirst)) return 0;
    const int32_t limit = std::min(length - start, MaxNameLength);
    int32_t size = 1;
    while (size < limit && ((CharClasses[name[size]] & CharNameRest) ||
                            (name[size] && extra && std::strchr(extra, name[size]))))
        size++;
    return size;
}

// The length of the name at the cursor, whose first character is a letter: letters,
// digits and '_', one table load each.
int32_t Scanner::NameRun() const {
    const unsigned char* name = line + cursor;
    const int32_t limit = std::min(length - cursor, MaxNameLength);
    int32_t size = 1;
    while (size < limit && (CharClasses[name[size]] & CharNameRest)) size++;
    return size;
}

int32_t Scanner::Next() {
    // Past the end nothing more is read, so the line number stays where input ended.
    if (reader->EofDelivered()) return TokEnd;
    int c = reader->CurrentChar();
    if (c < 0) {
        reader->SetEofDelivered(true);
        return TokEofMark;
    }
    if (parser->lastToken == TokBraceOpen) return BraceText();
    if (parser->lastToken == TokErrorDirective || parser->lastToken == TokNoticeDirective)
        return RestAsString();
    for (;; c = reader->CurrentChar()) {
        if (c < 0) return Next();
        if (IsBlank(c)) {
            reader->SkipBlanks(0);
            continue;
        }
        if (c == '\r') {
            reader->Advance(1);
            continue;
        }
        if (c == '\n') {
            // The end of line has no text: the previous token's need not be kept.
            parser->SetTokenSpelling("", 0);
            reader->DiscardLine(false);
            return TokEol;
        }
        consumed = 0;
        marksPossible = false;
        TakeLine();
        const int32_t token = Dispatch(c);
        if (token == TokNone) continue;
        if (!textStored) SetSpelling();
        if (marksPossible)
            reader->Advance(consumed);
        else
            reader->Skip(consumed);
        return token;
    }
}

// The text between "({" and "})" is not tokenized; the reader keeps its extent.
int32_t Scanner::BraceText() {
    for (;;) {
        const int c = reader->CurrentChar();
        if (c < 0) return TokEnd;
        if (c == '}' && reader->PeekAt(1) == ')') {
            reader->Advance(1);
            const int32_t end = static_cast<int32_t>(reader->CursorOffset());
            reader->SetBraceRange(reader->BraceStart(), end - reader->BraceStart() - 1);
            reader->Advance(1);
            parser->SetTokenText("})", 2);
            return TokBraceClose;
        }
        reader->Advance(1);
    }
}

// After #error or #notice the rest of the line is the message.
int32_t Scanner::RestAsString() {
    reader->SkipBlanks(0);
    std::string text;
    while (reader->Remaining() && reader->PeekAt(0) != '\n') {
        if (reader->PeekAt(0) != '\r') text.push_back(static_cast<char>(reader->PeekAt(0)));
        reader->Advance(1);
    }
    if (text.empty()) {
        reader->DiscardLine(false);
        return TokEol;
    }
    value->text = CopyOf(text);
    valueStored = true;
    parser->SetTokenText(text.c_str(), static_cast<int32_t>(text.size()));
    return TokStringLit;
}

int32_t Scanner::Dispatch(int c) {
    switch (c) {
    case '"': return ScanString();
    case '#':
        if (parser->lastToken == TokEol &&
            (language == LangVandrel ||
             (compiler && (compiler->DiagnosticWord() & DiagDirectivesEverywhere))))
            return Directive();
        return Operator('#', 1);
    case '&': return Ampersand();
    case '\'': return Quote();
    case '(': return LeftParen();
    case '*': return Operator(TokStar, 1);
    case '+': return Operator(TokPlus, 1);
    case '-': return Operator(TokMinus, 1);
    case '=': return Operator(TokEq, 1);
    case '\\': return Operator(TokBackslash, 1);
    case '^': return Operator(TokCaret, 1);
    case '<':
        if (At(1) == '=') return Operator(TokLe, 2);
        if (At(1) == '>') return Operator(TokNe, 2);
        return Operator(TokLt, 1);
    case '>':
        if (At(1) == '=') return Operator(TokGe, 2);
        return Operator(TokGt, 1);
    case '/': return Slash();
    case '_':
        if ((parser->lastToken == TokBoundedString || parser->lastToken == TokPersistentString) &&
            IsDigit(At(1)))
            return Operator(TokSizeSuffix, 1);
        return Other(c);
    case '!':
        if (parser->ReaderMode() == ReaderSlash) return Operator(TokNot, 1);
        return Operator('!', 1);
    case '|':
        if (parser->ReaderMode() == ReaderSlash && At(1) == '|')
            return Operator(TokOr, 2);
        return Operator('|', 1);
    default: return Other(c);
    }
}

// '#' at the start of a line: a preprocessor word, or '#' alone after a message.
int32_t Scanner::Directive() {
    int32_t length = 0;
    while (length < MaxDirectiveWord) {
        const int c = At(1 + length);
        if (!IsLetter(c) && c != '_') break;
        length++;
    }
    const std::string_view word = TextAt(1, length);
    const int32_t token = LookupPreprocessorWord(word);
    if (token != TokNone) return Operator(token, 1 + length);
    if (!reader->IsQuiet())
        Report("unrecognized preprocessor control word \"%s\"", std::string(word).c_str());
    return Operator('#', 1);
}

int32_t Scanner::Ampersand() {
    const int next = At(1);
    if (parser->ReaderMode() == ReaderSlash && next == '&') return Operator(TokAnd, 2);
    if ((next == 'H' || next == 'h') && IsHexDigit(At(2))) return ScanHex();
    if (language == LangVandrel && (next == 'B' || next == 'b' || next == 'X' || next == 'x')) {
        const int digit = At(2);
        if (digit == '0' || digit == '1' || digit == '_') return ScanBinary();
    }
    return Operator(TokAmp, 1);
}

// A ' comment in BASIC mode; a line holding only a comment gives no end of line.
int32_t Scanner::Quote() {
    if (parser->ReaderMode() != ReaderBasic) return Operator('\'', 1);
    if (flags & TokFindComment) return Operator(TokCommentStart, 0);
    if (parser->lastToken == TokEol && !(flags & TokKeepEol)) {
        reader->DiscardLine(false);
        return TokNone;
    }
    reader->SkipRestOfLine(false);
    return TokNone;
}

// True when the first non-blank character from cursor + from is '='.
bool Scanner::FollowedByEquals(int32_t from) const { return reader->NextNonBlank(from) == '='; }

// After a name, a '(' whose matching ')' is followed by '=' or '.' opens an index.
int32_t Scanner::LeftParen() {
    if (parser->lastToken == TokIdent) {
        int32_t depth = 0;
        for (int32_t i = 0; At(i) >= 0 && At(i) != '\n'; i++) {
            const int c = At(i);
            if (c == '(') depth++;
            if (c != ')' || --depth > 0) continue;
            if (At(i + 1) == '.' || FollowedByEquals(i + 1))
                return Operator(TokIndexLParen, 1);
            break;
        }
        return Operator('(', 1);
    }
    if (At(1) == '{') {
        reader->SetBraceRange(static_cast<int32_t>(reader->CursorOffset()) + 2, 0);
        return Operator(TokBraceOpen, 2);
    }
    return Operator('(', 1);
}

int32_t Scanner::Slash() {
    if (parser->ReaderMode() != ReaderSlash) return Operator(TokSlash, 1);
    if (At(1) == '/') {
        if (flags & TokFindComment) return Operator(TokCommentStart, 0);
        if (parser->lastToken == TokEol && !(flags & TokKeepEol))
            reader->DiscardLine(false);
        else
            reader->SkipRestOfLine(false);
        return TokNone;
    }
    if (At(1) == '*') return BlockComment();
    return Operator(TokSlash, 1);
}

// A block comment may span lines; one that ends its line counts as a comment there.
int32_t Scanner::BlockComment() {
    const bool lineStart = parser->lastToken == TokEol;
    reader->Advance(2);
    for (;;) {
        const int c = reader->CurrentChar();
        if (c < 0) {
            Report("reached the end of the file with an open comment");
            return TokNone;
        }
        if (c == '*' && reader->PeekAt(1) == '/') break;
        reader->Advance(1);
    }
    reader->Advance(2);
    reader->SkipBlanks(0);
    if (lineStart && reader->PeekAt(0) == '\n') reader->DiscardLine(false);
    return TokNone;
}

// Whether c may start a name, a number or a qualifier; the other characters stand for
// themselves.
bool Scanner::MayStartWord(int c) const {
    return (CharClasses[c & 0xFF] & CharNameRest) || c == '.' || c == ':' ||
           MayStartQualifier(c);
}

// Whether c is the first letter of the system module's name, which may qualify a name.
bool Scanner::MayStartQualifier(int c) const {
    const char* systemName = parser->systemName;
    return systemName && *systemName && FoldUpper(static_cast<unsigned char>(*systemName)) ==
                             FoldUpper(static_cast<unsigned char>(c));
}

// A letter in a line of code, where neither a qualifier, an Option or pragma line nor a
// run of attributes at the start of a line can change how a word reads: attributes are
// read only outside procedure and structure bodies.
bool Scanner::PlainWordAhead(int c) const {
    return (CharClasses[c & 0xFF] & CharLetter) &&
           (parser->lastToken != TokEol || parser->CurrentProcedure() ||
            parser->InStructureBody()) &&
           !parser->optionMode && !parser->pragmaMode && !(flags & TokConditional) &&
           !(options & (OptNamespaces | OptObjects)) && !MayStartQualifier(c) && compiler &&
           LettersStartNames();
}

// A digit that starts no name, attributes or qualifier: in the name styles other than the
// extended one a name never starts with a digit, and an Option line reads port pins
// (a letter first) and names only.
bool Scanner::PlainNumberAhead(int c) const {
    return IsDigit(c) && compiler && compiler->GetNameStyle() != NameStyleExtended &&
           !parser->optionMode && !MayStartQualifier(c);
}

// Such a word is a label, a keyword or a name; TokNone sends it the long way (ScanName).
// A letter starts a name in the name styles that allow letters.
int32_t Scanner::PlainWord() {
    const int32_t size = NameRun();
    if (At(size) == '.') return TokNone;
    consumed = size;
    const std::string_view text(reinterpret_cast<const char*>(line) + cursor,
                                static_cast<size_t>(size));
    if (parser->lastToken == TokEol && IsLabel(size)) return Label(text);
    const int32_t token = ResolveCodeWord(text, 0);
    if (token != TokIdent) return token;
    value->text = CopyOfRun(text);
    valueStored = true;
    return TokIdent;
}

int32_t Scanner::Other(int c) {
    if (!MayStartWord(c)) return Operator(c, 1);
    if (PlainWordAhead(c)) {
        const int32_t token = PlainWord();
        if (token != TokNone) return token;
    }
    if (PlainNumberAhead(c)) return ScanNumber();
    int32_t token = parser->optionMode ? ScanPortPin() : TokNone;
    if (token == TokNone && !parser->optionMode && !parser->pragmaMode) token = ScanAttributes();
    if (token == TokNone) token = ScanName();
    if (token == TokNone && IsDigit(c)) token = ScanNumber();
    if (token == TokNone && c == ':' && parser->paramListMode) token = Operator(TokInitColon, 1);
    if (token == TokNone) token = Operator(c, 1);
    return token;
}

// A string literal; a doubled quote stands for one quote character.
int32_t Scanner::ScanString() {
    marksPossible = true;
    std::string text;
    int32_t i = 1;
    for (;;) {
        const int c = At(i);
        if (c < 0 || c == '\r' || c == '\n') {
            consumed = i;
            return TokBadString;
        }
        if (c == '"') {
            if (At(i + 1) != '"') break;
            i++;
        }
        text.push_back(static_cast<char>(c));
        i++;
    }
    consumed = i + 1;
    if (static_cast<int32_t>(text.size()) > MaxStringLiteral) return TokBadString;
    value->text = CopyOf(text);
    valueStored = true;
    return TokStringLit;
}

int HexValue(int c) { return IsDigit(c) ? c - '0' : std::toupper(c) - 'A' + 10; }

// &H and hex digits, with an optional trailing '&' (BasicX gives it a meaning).
int32_t Scanner::ScanHex() {
    int32_t i = 2;
    Digits32 digits;
    while (IsHexDigit(At(i))) digits.Add(16, HexValue(At(i++)));
    uint32_t number = Wrapped(digits);
    const bool ampersand = At(i) == '&';
    consumed = i + (ampersand ? 1 : 0);
    const bool wide = number >= 0x8000 && number <= 0xFFFF;
    if (language == LangBasicX && (options & OptStrict)) {
        if (wide && !ampersand)
            Report("Hexadecimal values in the range 8000-FFFF require a trailing ampersand");
        else if (!wide && ampersand)
            Report(
                "Hexadecimal values outside the range 8000-FFFF may not have a trailing "
                "ampersand");
    } else if (language == LangBasicX && wide && !ampersand) {
        number |= 0xFFFF0000u;
        value->flags |= TokValueSigned;
    }
    value->integer = static_cast<int32_t>(number);
    valueStored = true;
    parser->SetTokenText(std::string("&H").append(TextAt(2, i - 2)).c_str(), i);
    textStored = true;
    return TokInteger;
}

// &B or &X and binary digits; underscores only between digits.
int32_t Scanner::ScanBinary() {
    int32_t i = 2;
    Digits32 digits;
    bool badUnderscore = false;
    std::string text = "&B";
    for (int c; (c = At(i)) == '0' || c == '1' || c == '_'; i++) {
        text.push_back(static_cast<char>(c));
        if (c != '_') {
            digits.Add(2, c - '0');
            continue;
        }
        const int after = At(i + 1);
        if (i == 2 || (after != '0' && after != '1')) badUnderscore = true;
    }
    if (badUnderscore)
        Report(
            "Underscores in binary constants may only be used to separate groups of binary "
            "digits");
    consumed = i;
    value->integer = static_cast<int32_t>(Wrapped(digits));
    valueStored = true;
    parser->SetTokenText(text.c_str(), static_cast<int32_t>(text.size()));
    textStored = true;
    return TokInteger;
}

// Mantissa * 10^power: exactly while the result has at most 9 digits, else in floating
// point.
double ScaleByTen(double mantissa, int32_t digits, int32_t power) {
    // Zero stays zero whatever its exponent (0 times an infinite power is no number).
    if (mantissa == 0) return 0.0;
    if (power > 0 && digits + power <= 9) {
        int64_t exact = static_cast<int64_t>(mantissa);
        for (int32_t i = 0; i < power; i++) exact *= 10;
        return static_cast<double>(exact);
    }
    return mantissa * std::pow(10.0, power);
}

// A real literal keeps 7 significant digits, the 8th rounding them.
struct RealDigits {
    int64_t mantissa = 0;
    int32_t kept = 0;
    int32_t power = 0;
    bool rounded = false;

    void Add(int digit, bool fraction) {
        if (kept == 0 && digit == 0) {
            if (fraction) power--;
            return;
        }
        if (kept < 7) {
            mantissa = mantissa * 10 + digit;
            kept++;
            if (fraction) power--;
            return;
        }
        if (!rounded) {
            rounded = true;
            if (digit > 5 || (digit == 5 && (mantissa & 1))) mantissa++;
        }
        if (!fraction) power++;
    }
};

// Digits with no fraction, type mark or exponent after them need only their value in 32
// bits; TokNone when the literal goes on.
int32_t Scanner::ScanPlainInteger() {
    Digits32 whole;
    int32_t i = 0;
    for (; IsDigit(At(i)); i++) whole.Add(10, At(i) - '0');
    const int next = At(i);
    if (next == '.' || next == '!' || next == '#' || next == 'E' || next == 'e') return TokNone;
    consumed = i;
    valueStored = true;
    value->integer = static_cast<int32_t>(Wrapped(whole));
    return TokInteger;
}

int32_t Scanner::ScanNumber() {
    if (const int32_t token = ScanPlainInteger(); token != TokNone) return token;
    RealDigits real;
    Digits32 whole;
    int32_t digits = 0;
    int32_t i = 0;
    for (; IsDigit(At(i)); i++, digits++) {
        whole.Add(10, At(i) - '0');
        real.Add(At(i) - '0', false);
    }
    const uint32_t integer = whole.value;
    bool isReal = false;
    if (At(i) == '.' && IsDigit(At(i + 1))) {
        isReal = true;
        for (i++; IsDigit(At(i)); i++) real.Add(At(i) - '0', true);
    }
    if (At(i) == '!' || At(i) == '#') {
        isReal = true;
        i++;
    }
    int32_t exponent = 0;
    bool hasExponent = false;
    const int e = At(i);
    if (e == 'E' || e == 'e') {
        const int sign = At(i + 1);
        const bool signed_ = (sign == '+' || sign == '-') && IsDigit(At(i + 2));
        if (IsDigit(sign) || signed_) {
            hasExponent = true;
            i += signed_ ? 2 : 1;
            for (; IsDigit(At(i)); i++)
                if (exponent < 10000) exponent = exponent * 10 + (At(i) - '0');
            if (sign == '-') exponent = -exponent;
        }
    }
    consumed = i;
    valueStored = true;
    if (isReal || (hasExponent && language != LangBasicX)) {
        value->real =
            ScaleByTen(static_cast<double>(real.mantissa), real.kept, real.power + exponent);
        return TokReal;
    }
    if (!hasExponent) {
        value->integer = static_cast<int32_t>(Wrapped(whole));
        return TokInteger;
    }
    const double scaled = ScaleByTen(integer, digits, exponent);
    if (whole.overflow || scaled > 2147483647.0) {
        Report("Integer value overflow");
        value->integer = 0;
    } else {
        value->integer = static_cast<int32_t>(scaled);
    }
    return TokInteger;
}

// A port pin inside an Option directive: a letter, '.', one or two digits.
int32_t Scanner::ScanPortPin() {
    const int letter = At(0);
    if (!IsLetter(letter) || At(1) != '.' || !IsDigit(At(2)))
        return TokNone;
    int32_t i = 3;
    int32_t pin = At(2) - '0';
    if (IsDigit(At(3))) pin = pin * 10 + (At(i++) - '0');
    const int after = At(i);
    if (IsLetter(after) || IsDigit(after) || after == '_' || after == '.') return TokNone;
    value->integer = std::toupper(letter) * 256 + pin;
    valueStored = true;
    consumed = i;
    return TokPortPin;
}

// At the start of a line outside procedure and structure bodies: an access section of a
// class body, or a run of member attributes.
int32_t Scanner::ScanAttributes() {
    if (parser->lastToken != TokEol || parser->CurrentProcedure() || parser->InStructureBody())
        return TokNone;
    if (parser->InClassBody()) {
        const int32_t length = NameAt(0, nullptr, nullptr);
        const Keyword* row = length ? FindKeywordRow(TextAt(0, length), AccessWords) : nullptr;
        const int32_t colon = reader->NonBlankPos(length);
        if (row && reader->CharAt(colon) == ':' && reader->CharAt(colon + 1) != ':') {
            value->integer = row->token;
            valueStored = true;
            consumed = colon - reader->GetCursor() + 1;
            marksPossible = true;
            return TokSection;
        }
    }
    int32_t at = 0;
    int32_t end = 0;
    uint32_t bits = 0;
    const bool basicx = language == LangBasicX;
    for (;;) {
        const int32_t length = NameAt(at, nullptr, nullptr);
        if (length == 0) break;
        const Keyword* row =
            LookupKeyword(parser, TextAt(at, length), KwKeyword, MemberAttributes, basicx);
        if (!row || (bits & static_cast<uint32_t>(row->token))) break;
        bits |= static_cast<uint32_t>(row->token);
        end = at + length;
        at = end;
        while (IsBlank(At(at)) || At(at) == '\r') at++;
    }
    if (end == 0) return TokNone;
    value->integer = static_cast<int32_t>(bits);
    value->text2 = CopyOf(TextAt(0, end));
    marksPossible = true;
    valueStored = true;
    consumed = end;
    return TokAttributes;
}

// The qualifier in front of a name: the system module, namespaces ("::") or "_parent.".
size_t Scanner::QualifierPrefix() {
    // Most names differ from the system module's in their first letter.
    if (MayStartQualifier(At(0))) {
        const int32_t length = reader->MatchLength(parser->systemName, 0, true);
        if (length && At(length) == '.') return static_cast<size_t>(length + 1);
    }
    int32_t prefix = 0;
    if (options & (OptNamespaces | OptObjects)) {
        if (At(0) == ':' && At(1) == ':' && NameAt(2, nullptr, nullptr))
            prefix = 2;
        else
            for (int32_t length; (length = NameAt(prefix, nullptr, nullptr)) > 0 &&
                                 At(prefix + length) == ':' &&
                                 At(prefix + length + 1) == ':' &&
                                 NameAt(prefix + length + 2, nullptr, nullptr) > 0;)
                prefix += length + 2;
        if (prefix && At(prefix) == '.') prefix = 0;
    }
    if ((options & OptObjects) && !parser->pragmaMode)
        while (reader->MatchLength("_parent.", prefix, true)) prefix += 8;
    return static_cast<size_t>(prefix);
}

// At cursor + at: ".source", then blanks, an optional '(' and a quote.
bool Scanner::SourceSuffix(int32_t at) const {
    if (!reader->MatchLength(".source", at, true)) return false;
    if (reader->FindChar('=', at) >= 0) return false;
    int32_t i = at + 7;
    while (IsBlank(At(i))) i++;
    if (At(i) == '(') {
        i++;
        while (IsBlank(At(i))) i++;
    }
    return At(i) == '"';
}

int32_t Scanner::ScanName() {
    const int32_t prefix = static_cast<int32_t>(QualifierPrefix());
    int32_t length;
    if (parser->optionMode && reader->MatchLength("C++", prefix, true))
        length = 3;
    else
        length = NameAt(prefix, "._", parser->pragmaMode ? "-." : nullptr);
    if (length == 0) return TokNone;
    if (IsDigit(At(prefix))) {
        int32_t number = 0;
        while (IsDigit(At(prefix + number))) number++;
        if (length <= number) return TokNone;
    }
    if (length == 1 && At(prefix) == '.') return TokNone;
    const int32_t end = prefix + length;
    if (At(end) == '.' && compiler &&
        compiler->IsNameCharOrAlnum(At(end + 1), 0)) {
        if (IsSystemWord(TextAt(prefix, length)))
            length += 1 + NameAt(end + 1, nullptr, nullptr);
        else if ((parser->lastToken == TokEol || parser->lastToken == 467) && SourceSuffix(end))
            length += 7;
    }
    const std::string_view word = TextAt(prefix, length);
    if ((flags & TokConditional) && SameWord(word, "defined")) {
        int32_t i = end;
        while (IsBlank(At(i))) i++;
        const bool paren = At(i) == '(';
        if (paren) i++;
        while (IsBlank(At(i))) i++;
        int32_t nameLength = NameAt(i, nullptr, nullptr);
        // A system name keeps its member, as it does outside the test: Register.PORTB.
        if (nameLength && At(i + nameLength) == '.' && compiler &&
            compiler->IsNameCharOrAlnum(At(i + nameLength + 1), 0) &&
            IsSystemWord(TextAt(i, nameLength)))
            nameLength += 1 + NameAt(i + nameLength + 1, nullptr, nullptr);
        int32_t close = i + nameLength;
        while (paren && IsBlank(At(close))) close++;
        if (nameLength && (!paren || At(close) == ')')) {
            value->text = CopyOf(TextAt(i, nameLength));
            valueStored = true;
            consumed = close + (paren ? 1 : 0);
            return TokDefined;
        }
    }
    consumed = prefix + length;
    if (!prefix && IsLabel(end)) return Label(word);
    int32_t token = prefix ? TokIdent : ResolveWord(word, prefix);
    if (token != TokIdent) return token;
    if (word[0] == '.' && parser->WithKeywordPrefix()) {
        token = ResolveWord(std::string(parser->WithKeywordPrefix()).append(word), prefix);
        consumed = prefix + length;
        if (token != TokIdent) return token;
    }
    const int before = At(-1);
    if (word[0] == '.' &&
        (before == ')' || (compiler && before > 0 && compiler->IsNameCharOrAlnum(before, 1))))
        token = TokMemberName;
    value->text = CopyOf(TextAt(0, prefix + length));
    valueStored = true;
    return token;
}

// At the start of a line inside a procedure a name followed by one ':' is a label.
bool Scanner::IsLabel(int32_t end) const {
    if (parser->lastToken != TokEol || !parser->CurrentProcedure() || parser->optionMode ||
        parser->pragmaMode)
        return false;
    return At(end) == ':' && At(end + 1) != ':' && At(0) != '.';
}

// The label's text is ':' and its name; a keyword is reported and still taken.
int32_t Scanner::Label(std::string_view word) {
    const std::string text = std::string(":").append(word);
    if (LookupKeyword(parser, word, KwKeyword | KwReserved, MainKeywords, language == LangBasicX))
        Report("Illegal use of reserved word as a label - \"%s\"", text.c_str() + 1);
    value->text = CopyOf(text);
    valueStored = true;
    return TokLabel;
}

// A keyword or an identifier; some keywords take the words after them.
int32_t Scanner::ResolveWord(std::string_view word, int32_t start) {
    if (parser->optionMode) return ResolveOptionWord(word);
    if (parser->pragmaMode) {
        const Keyword* row = IsLetter(word[0]) ? FindKeywordRow(word, PragmaWords) : nullptr;
        return row ? row->token : TokIdent;
    }
    return ResolveCodeWord(word, start);
}

// A word of code, outside Option and pragma lines.
int32_t Scanner::ResolveCodeWord(std::string_view word, int32_t start) {
    const int32_t after = start + static_cast<int32_t>(word.size());
    const Keyword* row =
        LookupKeyword(parser, word, KwKeyword, MainKeywords, language == LangBasicX);
    if (!row && IsBasicXModuleName(word, after)) return TokAttribute;
    if (!row || row->context == KwReserved) {
        if (word.size() <= std::strlen("BoundedString_")) return TokIdent;
        for (const auto& [name, token] :
             {std::pair<std::string_view, int32_t>{"BoundedString_", TokBoundedString},
              {"PersistentString_", TokPersistentString}}) {
            const size_t size = name.size();
            if (word.size() > size &&
                CompareUpperN(word.data(), name.data(), static_cast<int>(size)) == 0 &&
                word.find_first_not_of("0123456789", size) == std::string_view::npos) {
                consumed = start + static_cast<int32_t>(size) - 1;
                return token;
            }
        }
        return TokIdent;
    }
    switch (row->token) {
    case TokDouble: return TargetDoubleType == DtypeSng ? TokSingle : TokDouble;
    case TokString: {
        int32_t i = after;
        while (IsBlank(At(i))) i++;
        if (i > after && At(i) == '*') {
            consumed = i + 1;
            return TokStringStar;
        }
        return TokString;
    }
    case TokSizeof: return SizeOf(after);
    case TokEndWord: return EndWord(after);
    default: return row->token;
    }
}

// A BasicX module may start with its name, "Attribute VB_Name = ...", as the chip maker's
// modules do; elsewhere "Attribute" stays a name in BasicX.
bool Scanner::IsBasicXModuleName(std::string_view word, int32_t after) const {
    if (language != LangBasicX || parser->lastToken != TokEol || !SameWord(word, "ATTRIBUTE"))
        return false;
    int32_t i = after;
    while (IsBlank(At(i))) i++;
    const int next = At(i + 7);
    return i > after && reader->MatchesAt("VB_Name", i, true) && !std::isalnum(next & 0xFF) &&
           next != '_';
}

// Inside an Option directive: an Option word, a device name, or "Pin" followed by digits.
int32_t Scanner::ResolveOptionWord(std::string_view word) {
    if (const Keyword* row = FindKeywordRow(word, OptionWords)) return row->token;
    const uint32_t device = LookupDeviceName(std::string(word).c_str());
    if (device) {
        value->integer = static_cast<int32_t>(device);
        valueStored = true;
        return TokDeviceName;
    }
    // "Pin5", or "Pin" with the number after blanks.
    const bool numberFollows =
        word.size() > 3 || (word.size() == 3 && IsDigit(reader->NextNonBlank(consumed)));
    if (numberFollows && CompareUpperN(word.data(), "Pin", 3) == 0 &&
        word.find_first_not_of("0123456789", 3) == std::string_view::npos) {
        consumed -= static_cast<int32_t>(word.size()) - 3;
        return TokPinWord;
    }
    return TokIdent;
}

// "sizeof" with a type name in parentheses is the size of that type.
int32_t Scanner::SizeOf(int32_t after) {
    int32_t i = after;
    while (IsBlank(At(i))) i++;
    if (At(i) != '(') return TokIdent;
    i++;
    while (IsBlank(At(i))) i++;
    const int32_t length = NameAt(i, nullptr, nullptr);
    const std::string_view type = TextAt(i, length);
    i += length;
    while (IsBlank(At(i))) i++;
    if (At(i) != ')') return TokIdent;
    for (const SizeRow& row : SizeOfTypes) {
        if (!SameWord(type, row.name)) continue;
        value->integer = row.size ? row.size : (TargetDoubleType == DtypeDoub ? 8 : 4);
        valueStored = true;
        consumed = i + 1;
        return TokInteger;
    }
    return TokIdent;
}

// "End" followed by a word of the End-word table is one token.
int32_t Scanner::EndWord(int32_t after) {
    int32_t i = after;
    while (IsBlank(At(i))) i++;
    const int32_t length = i > after ? NameAt(i, nullptr, nullptr) : 0;
    const Keyword* row = length ? LookupKeyword(parser, TextAt(i, length), KwKeyword, EndWords,
                                                language == LangBasicX)
                                : nullptr;
    if (!row) return TokEndWord;
    consumed = i + length;
    return row->token;
}

// Prints the token on the reader's echo stream.
void TraceToken(Parser* parser, SourceReader* reader, int32_t token, const TokenValue& value) {
    FILE* out = reader->EchoStream();
    char name[64];
    std::snprintf(name, sizeof name, "%s (%u)", parser->TokenName(token),
                  static_cast<unsigned>(token));
    const char* text = token == TokEol                       ? "<eol>"
                       : token == TokEnd                     ? "<eof>"
                       : token == TokStringLit && value.text ? value.text
                                                             : parser->TokenText();
    std::fprintf(out, "token = %-20.20s \"%s\"\n", name, text);
    std::fflush(out);
}

int32_t Remap(int32_t token, int32_t language) {
    if (token < TokMod || token > TokCaret) return token;
    return token + (language == LangBasicX ? BasicXOperatorShift : VandrelOperatorShift);
}

}  // namespace

int32_t Tokenize(TokenValue* out, Parser* parser, SourceReader* reader, uint32_t flags) {
    if (!out) {
        TokenValue local;
        const int32_t token = Tokenize(&local, parser, reader, flags);
        ReleaseTokenValue(local);
        return token;
    }
    *out = TokenValue();
    if (!parser || !reader) return TokEnd;
    Scanner scanner(out, parser, reader, flags);
    int32_t token = scanner.Next();
    if (flags & TokRemapOperators) token = Remap(token, scanner.Language());
    if (!scanner.ValueStored()) out->integer = token;
    if (reader->TraceFlags() & TraceTokens) TraceToken(parser, reader, token, *out);
    return token;
}

void ReleaseTokenValue(TokenValue& value) {
    std::free(value.text);
    std::free(value.text2);
    delete value.list;
    delete value.expr;
    delete value.exprs;
    value = TokenValue();
}
