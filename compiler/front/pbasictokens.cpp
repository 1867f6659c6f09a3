// The PBasic token stream: the keyword table, the scanner over the source reader, the
// directive comments and the end-of-statement tokens of the one-line If.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/front/pbasic.h"
#include "compiler/front/sourcereader.h"
#include "compiler/tree/expression.h"

namespace {

// Sorted by name for a search without regard to case; the 0x7F row ends the table.
constexpr PBasicWord Words[] = {
    {"ABS", PbKeyword, 277, 0},        {"AND", PbKeyword, 263, 0},
    {"ASC", PbKeyword, 301, 0},        {"AUXIO", PbKeyword, 302, 0},
    {"BIN", PbFormatter, 303, 0},      {"BIN1", PbFormatter, 303, 1},
    {"BIN10", PbFormatter, 303, 10},   {"BIN11", PbFormatter, 303, 11},
    {"BIN12", PbFormatter, 303, 12},   {"BIN13", PbFormatter, 303, 13},
    {"BIN14", PbFormatter, 303, 14},   {"BIN15", PbFormatter, 303, 15},
    {"BIN16", PbFormatter, 303, 16},   {"BIN2", PbFormatter, 303, 2},
    {"BIN3", PbFormatter, 303, 3},     {"BIN4", PbFormatter, 303, 4},
    {"BIN5", PbFormatter, 303, 5},     {"BIN6", PbFormatter, 303, 6},
    {"BIN7", PbFormatter, 303, 7},     {"BIN8", PbFormatter, 303, 8},
    {"BIN9", PbFormatter, 303, 9},     {"BIT", PbKeyword, 304, 0},
    {"BIT0", PbModifier, 0, 0},        {"BIT1", PbModifier, 0, 0},
    {"BIT10", PbModifier, 0, 0},       {"BIT11", PbModifier, 0, 0},
    {"BIT12", PbModifier, 0, 0},       {"BIT13", PbModifier, 0, 0},
    {"BIT14", PbModifier, 0, 0},       {"BIT15", PbModifier, 0, 0},
    {"BIT2", PbModifier, 0, 0},        {"BIT3", PbModifier, 0, 0},
    {"BIT4", PbModifier, 0, 0},        {"BIT5", PbModifier, 0, 0},
    {"BIT6", PbModifier, 0, 0},        {"BIT7", PbModifier, 0, 0},
    {"BIT8", PbModifier, 0, 0},        {"BIT9", PbModifier, 0, 0},
    {"BRANCH", PbKeyword, 305, 0},     {"BUTTON", PbKeyword, 306, 0},
    {"BYTE", PbKeyword, 307, 0},       {"BYTE0", PbModifier, 0, 0},
    {"BYTE1", PbModifier, 0, 0},       {"CASE", PbKeyword, 308, 0},
    {"CON", PbKeyword, 309, 0},        {"COS", PbKeyword, 278, 0},
    {"COUNT", PbKeyword, 310, 0},      {"DATA", PbKeyword, 311, 0},
    {"DCD", PbKeyword, 279, 0},        {"DEBUG", PbKeyword, 312, 0},
    {"DEBUGIN", PbKeyword, 313, 0},    {"DEC", PbFormatter, 314, 0},
    {"DEC1", PbFormatter, 314, 1},     {"DEC2", PbFormatter, 314, 2},
    {"DEC3", PbFormatter, 314, 3},     {"DEC4", PbFormatter, 314, 4},
    {"DEC5", PbFormatter, 314, 5},     {"DIG", PbKeyword, 280, 0},
    {"DO", PbKeyword, 315, 0},         {"DTMFOUT", PbKeyword, 316, 0},
    {"ELSE", PbKeyword, 317, 0},       {"ELSEIF", PbKeyword, 318, 0},
    {"END", PbKeyword, 319, 0},        {"ENDIF", PbKeyword, 320, 0},
    {"ENDSELECT", PbKeyword, 321, 0},  {"EXIT", PbKeyword, 322, 0},
    {"FOR", PbKeyword, 323, 0},        {"FREQOUT", PbKeyword, 324, 0},
    {"GET", PbKeyword, 325, 0},        {"GOSUB", PbKeyword, 326, 0},
    {"GOTO", PbKeyword, 327, 0},       {"HEX", PbFormatter, 328, 0},
    {"HEX1", PbFormatter, 328, 1},     {"HEX2", PbFormatter, 328, 2},
    {"HEX3", PbFormatter, 328, 3},     {"HEX4", PbFormatter, 328, 4},
    {"HIGH", PbKeyword, 329, 0},       {"HIGHBIT", PbModifier, 0, 0},
    {"HIGHBYTE", PbModifier, 0, 0},    {"HIGHNIB", PbModifier, 0, 0},
    {"I2CIN", PbKeyword, 330, 0},      {"I2COUT", PbKeyword, 331, 0},
    {"IBIN", PbFormatter, 332, 0},     {"IBIN1", PbFormatter, 332, 1},
    {"IBIN10", PbFormatter, 332, 10},  {"IBIN11", PbFormatter, 332, 11},
    {"IBIN12", PbFormatter, 332, 12},  {"IBIN13", PbFormatter, 332, 13},
    {"IBIN14", PbFormatter, 332, 14},  {"IBIN15", PbFormatter, 332, 15},
    {"IBIN16", PbFormatter, 332, 16},  {"IBIN2", PbFormatter, 332, 2},
    {"IBIN3", PbFormatter, 332, 3},    {"IBIN4", PbFormatter, 332, 4},
    {"IBIN5", PbFormatter, 332, 5},    {"IBIN6", PbFormatter, 332, 6},
    {"IBIN7", PbFormatter, 332, 7},    {"IBIN8", PbFormatter, 332, 8},
    {"IBIN9", PbFormatter, 332, 9},    {"IF", PbKeyword, 333, 0},
    {"IHEX", PbFormatter, 334, 0},     {"IHEX1", PbFormatter, 334, 1},
    {"IHEX2", PbFormatter, 334, 2},    {"IHEX3", PbFormatter, 334, 3},
    {"IHEX4", PbFormatter, 334, 4},    {"INPUT", PbKeyword, 335, 0},
    {"IOTERM", PbKeyword, 336, 0},     {"ISBIN", PbFormatter, 337, 0},
    {"ISBIN1", PbFormatter, 337, 1},   {"ISBIN10", PbFormatter, 337, 10},
    {"ISBIN11", PbFormatter, 337, 11}, {"ISBIN12", PbFormatter, 337, 12},
    {"ISBIN13", PbFormatter, 337, 13}, {"ISBIN14", PbFormatter, 337, 14},
    {"ISBIN15", PbFormatter, 337, 15}, {"ISBIN16", PbFormatter, 337, 16},
    {"ISBIN2", PbFormatter, 337, 2},   {"ISBIN3", PbFormatter, 337, 3},
    {"ISBIN4", PbFormatter, 337, 4},   {"ISBIN5", PbFormatter, 337, 5},
    {"ISBIN6", PbFormatter, 337, 6},   {"ISBIN7", PbFormatter, 337, 7},
    {"ISBIN8", PbFormatter, 337, 8},   {"ISBIN9", PbFormatter, 337, 9},
    {"ISHEX", PbFormatter, 338, 0},    {"ISHEX1", PbFormatter, 338, 1},
    {"ISHEX2", PbFormatter, 338, 2},   {"ISHEX3", PbFormatter, 338, 3},
    {"ISHEX4", PbFormatter, 338, 4},   {"LCDCMD", PbKeyword, 339, 0},
    {"LCDIN", PbKeyword, 340, 0},      {"LCDOUT", PbKeyword, 341, 0},
    {"LOOKDOWN", PbKeyword, 342, 0},   {"LOOKUP", PbKeyword, 343, 0},
    {"LOOP", PbKeyword, 344, 0},       {"LOW", PbKeyword, 345, 0},
    {"LOWBIT", PbModifier, 0, 0},      {"LOWBYTE", PbModifier, 0, 0},
    {"LOWNIB", PbModifier, 0, 0},      {"MAINIO", PbKeyword, 346, 0},
    {"MAX", PbKeyword, 281, 0},        {"MIN", PbKeyword, 282, 0},
    {"NAP", PbKeyword, 347, 0},        {"NCD", PbKeyword, 283, 0},
    {"NEXT", PbKeyword, 348, 0},       {"NIB", PbKeyword, 349, 0},
    {"NIB0", PbModifier, 0, 0},        {"NIB1", PbModifier, 0, 0},
    {"NIB2", PbModifier, 0, 0},        {"NIB3", PbModifier, 0, 0},
    {"NOT", PbKeyword, 266, 0},        {"NUM", PbKeyword, 350, 0},
    {"ON", PbKeyword, 351, 0},         {"OR", PbKeyword, 264, 0},
    {"OUTPUT", PbKeyword, 352, 0},     {"OWIN", PbKeyword, 353, 0},
    {"OWOUT", PbKeyword, 354, 0},      {"PAUSE", PbKeyword, 355, 0},
    {"PIN", PbKeyword, 356, 0},        {"POLLIN", PbKeyword, 357, 0},
    {"POLLMODE", PbKeyword, 358, 0},   {"POLLOUT", PbKeyword, 359, 0},
    {"POLLRUN", PbKeyword, 360, 0},    {"POLLWAIT", PbKeyword, 361, 0},
    {"PULSIN", PbKeyword, 362, 0},     {"PULSOUT", PbKeyword, 363, 0},
    {"PUT", PbKeyword, 364, 0},        {"PWM", PbKeyword, 365, 0},
    {"RANDOM", PbKeyword, 366, 0},     {"RCTIME", PbKeyword, 367, 0},
    {"READ", PbKeyword, 368, 0},       {"REP", PbKeyword, 369, 0},
    {"RETURN", PbKeyword, 370, 0},     {"REV", PbKeyword, 284, 0},
    {"REVERSE", PbKeyword, 371, 0},    {"RUN", PbKeyword, 372, 0},
    {"SBIN", PbFormatter, 373, 0},     {"SBIN1", PbFormatter, 373, 1},
    {"SBIN10", PbFormatter, 373, 10},  {"SBIN11", PbFormatter, 373, 11},
    {"SBIN12", PbFormatter, 373, 12},  {"SBIN13", PbFormatter, 373, 13},
    {"SBIN14", PbFormatter, 373, 14},  {"SBIN15", PbFormatter, 373, 15},
    {"SBIN16", PbFormatter, 373, 16},  {"SBIN2", PbFormatter, 373, 2},
    {"SBIN3", PbFormatter, 373, 3},    {"SBIN4", PbFormatter, 373, 4},
    {"SBIN5", PbFormatter, 373, 5},    {"SBIN6", PbFormatter, 373, 6},
    {"SBIN7", PbFormatter, 373, 7},    {"SBIN8", PbFormatter, 373, 8},
    {"SBIN9", PbFormatter, 373, 9},    {"SDEC", PbFormatter, 374, 0},
    {"SDEC1", PbFormatter, 374, 1},    {"SDEC2", PbFormatter, 374, 2},
    {"SDEC3", PbFormatter, 374, 3},    {"SDEC4", PbFormatter, 374, 4},
    {"SDEC5", PbFormatter, 374, 5},    {"SELECT", PbKeyword, 375, 0},
    {"SERIN", PbKeyword, 376, 0},      {"SEROUT", PbKeyword, 377, 0},
    {"SHEX", PbFormatter, 378, 0},     {"SHEX1", PbFormatter, 378, 1},
    {"SHEX2", PbFormatter, 378, 2},    {"SHEX3", PbFormatter, 378, 3},
    {"SHEX4", PbFormatter, 378, 4},    {"SHIFTIN", PbKeyword, 379, 0},
    {"SHIFTOUT", PbKeyword, 380, 0},   {"SIN", PbKeyword, 285, 0},
    {"SKIP", PbKeyword, 381, 0},       {"SLEEP", PbKeyword, 382, 0},
    {"SNUM", PbKeyword, 383, 0},       {"SQR", PbKeyword, 286, 0},
    {"STEP", PbKeyword, 384, 0},       {"STOP", PbKeyword, 385, 0},
    {"STORE", PbKeyword, 386, 0},      {"STR", PbKeyword, 387, 0},
    {"THEN", PbKeyword, 388, 0},       {"TO", PbKeyword, 389, 0},
    {"TOGGLE", PbKeyword, 390, 0},     {"UNTIL", PbKeyword, 391, 0},
    {"VAR", PbKeyword, 392, 0},        {"WAIT", PbKeyword, 393, 0},
    {"WAITSTR", PbKeyword, 394, 0},    {"WHILE", PbKeyword, 395, 0},
    {"WORD", PbKeyword, 396, 0},       {"WRITE", PbKeyword, 397, 0},
    {"XOR", PbKeyword, 265, 0},        {"XOUT", PbKeyword, 398, 0},
    {"\x7F", PbModifier, 0, 0},
};

// The stamps other than the BS2 are refused alike: the BS2pe and BS2px as the BS2p.
constexpr PBasicWord Targets[] = {
    {"bs2", PbKeyword, PbBs2, 0},     {"bs2e", PbKeyword, PbBs2e, 0},
    {"bs2p", PbKeyword, PbBs2p, 0},   {"bs2pe", PbKeyword, PbBs2p, 0},
    {"bs2px", PbKeyword, PbBs2p, 0},  {"bs2sx", PbKeyword, PbBs2sx, 0},
    {"\x7F", PbModifier, 0, 0},
};

// The longest word the scanner collects.
constexpr size_t MaxWord = 256;
// The longest string literal.
constexpr size_t MaxString = 256;

// Halves the open range [low, high), so the table must be sorted in the order CompareNoCase uses,
// digits included: BIT10 stands before BIT2. A new row in the wrong place may not be found, or may
// hide others. In Targets, with seven rows, "BS2SX" starts at 0 to 6, tries row 3 ("bs2pe"), moves
// low to 4 and hits row 5. The result points into the constant table.
template <size_t N>
const PBasicWord* Search(const PBasicWord (&table)[N], const char* text) {
    size_t low = 0, high = N - 1;  // the end row stays out of the search
    while (low < high) {
        const size_t middle = (low + high) / 2;
        const int order = CompareNoCase(table[middle].name, text);
        if (order == 0) return &table[middle];
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return nullptr;
}

// The test for ch > 0 comes first because the reader reports the end of input as a negative value,
// which the ctype functions need not accept.
bool IsWordStart(int ch) { return ch > 0 && (std::isalpha(ch) || ch == '_'); }
bool IsWordChar(int ch) { return ch > 0 && (std::isalnum(ch) || ch == '_'); }
bool IsBlank(int ch) { return ch == ' ' || ch == '\t'; }

// Two-character operators first, so that the longest form is taken. "=<" and "=>" are
// the stamp's other spellings of "<=" and ">=".
struct OperatorText {
    const char* text;
    int32_t token;
};
// ScanOne takes the first row that matches. With "<" ahead of "<=", the text "<=" would come out
// as PbLt followed by PbEq.
constexpr OperatorText Operators[] = {
    {"**", PbStarStar}, {"*/", PbStarSlash}, {"//", PbRemainder}, {"<=", PbLe}, {"=<", PbLe},
    {"<>", PbNe},       {"<<", PbShl},       {">=", PbGe},        {"=>", PbGe}, {">>", PbShr},
    {"&", PbAnd},       {"*", PbStar},
    {"+", PbPlus},      {"-", PbMinus},      {"/", PbSlash},      {"<", PbLt},  {"=", PbEq},
    {">", PbGt},        {"^", PbXor},        {"|", PbOr},         {"~", PbNot},
};

}  // namespace

// A null text gives null. Rows of the class PbModifier are found too, and their token is 0, so a
// caller must look at wordClass before it uses the token.
const PBasicWord* FindPBasicWord(const char* text) { return text ? Search(Words, text) : nullptr; }

// Takes the first row with the token, so a formatter that fills several rows is named without its
// digit count: 328 gives "HEX", not "HEX4". Modifier rows are passed over because they share the
// token 0, and so is the end row. Plain character tokens such as ':' have no row and get the
// fallback text.
const char* PBasicTokenName(int32_t token) {
    for (const PBasicWord& row : Words)
        if (row.token == token && row.wordClass != PbModifier) return row.name;
    return "Unknown Token";
}

// The end row also has the class PbModifier, but the search leaves it out, so its name doesn't
// count as a modifier.
bool IsPBasicModifierName(const char* text) {
    const PBasicWord* row = FindPBasicWord(text);
    return row && row->wordClass == PbModifier;
}

// Tokens without a case, PbStarStar, PbStarSlash, PbShl and PbShr among them, give 0, so a caller
// has to deal with those itself.
int32_t PBasicOperatorOf(int32_t token) {
    switch (token) {
    case PbEq: return OpEq;
    case PbNe: return OpNe;
    case PbGe: return OpGe;
    case PbLe: return OpLe;
    case PbLt: return OpLt;
    case PbGt: return OpGt;
    case PbAnd: return OpAnd;
    case PbOr: return OpOr;
    case PbXor: return OpXor;
    case PbNot: return OpNot;
    case PbPlus: return OpAdd;
    case PbMinus: return OpSub;
    case PbSlash: return OpIntDiv;
    case PbStar: return OpMul;
    case PbRemainder: return OpMod;
    default: return 0;
    }
}

// A word is unsigned, hence DtypeUInt. DtypeNull tells the caller that the token names no type.
int32_t PBasicTypeOf(int32_t token) {
    switch (token) {
    case PbBit: return DtypeBit;
    case PbByte: return DtypeByte;
    case PbNib: return DtypeNibble;
    case PbWord: return DtypeUInt;
    default: return DtypeNull;
    }
}

// {$STAMP name} and {$PBASIC version}; the rest of the line is left for the line feed.
int32_t PBasicDirective(SourceReader* reader) {
    // Stays PbNone until a whole directive with its closing brace has been read, so a half-written
    // one counts as an ordinary comment.
    int32_t token = PbNone;
    reader->SkipBlanks(0);
    if (reader->CurrentChar() == '{') {
        // The count passes over the '{' itself before the blanks, so "{ $STAMP BS2}" is read like
        // "{$STAMP BS2}".
        reader->SkipBlanks(1);
        if (reader->CurrentChar() == '$') {
            reader->Advance(1);
            char word[21];
            if (reader->ScanIdentifier(word, sizeof word) > 0) {
                if (CompareNoCase(word, "STAMP") == 0) {
                    reader->SkipBlanks(0);
                    char target[21];
                    if (reader->ScanIdentifier(target, sizeof target) > 0) {
                        const PBasicWord* row = Search(Targets, target);
                        int ch = reader->CurrentChar();
                        // Whatever stands between the target name and the '}' is passed over
                        // without a check. A line feed or the end of input stops the walk, and
                        // then the directive isn't taken.
                        while (ch > 0 && ch != '}' && ch != '\n') {
                            reader->Advance(1);
                            ch = reader->CurrentChar();
                        }
                        // An unknown target leaves row null and yields no token, even when the
                        // brace is there.
                        if (row && ch == '}') token = row->token;
                    }
                } else if (CompareNoCase(word, "PBASIC") == 0) {
                    reader->SkipBlanks(0);
                    const int32_t version = reader->MatchesAt("2.0", 0, false)   ? PbVersion20
                                            : reader->MatchesAt("2.5", 0, false) ? PbVersion25
                                                                                 : PbNone;
                    if (version != PbNone) {
                        // The 3 is the length of "2.0" or "2.5". After blanks only the brace may
                        // follow, so "2.51}" is not taken as version 2.5.
                        reader->SkipBlanks(3);
                        if (reader->CurrentChar() == '}') token = version;
                    }
                }
            }
        }
    }
    // Runs on every path, match or not, so the caller finds the reader at the end of the line in
    // either case. After a directive the line feed that is left gives the next token, PbEol.
    reader->DiscardLine(true);
    return token;
}

ParserPBasic::~ParserPBasic() = default;

void ParserPBasic::OnSourceLine(char*, int32_t&) {}

// Only hands back PbEol; deferredToken, previousToken, oneLine and the other scan state stay as
// they are.
int32_t ParserPBasic::Reset() { return PbEol; }

// True only for modifier words: LOWBYTE gives true, GOTO gives false. Keywords and formatters
// already leave ScanWord under tokens of their own, while a modifier comes out as an identifier or
// label and has to be told apart by its name.
bool ParserPBasic::IsKeyword(const char* word) const { return IsPBasicModifierName(word); }

const char* ParserPBasic::TokenName(int32_t) const { return "[n/a]"; }

namespace {

// A string literal from the opening quote; two quotes stand for one.
int32_t ScanString(SourceReader* reader, TokenValue* value) {
    std::string text;
    int32_t n = 1;
    for (;;) {
        const int ch = reader->PeekAt(n);
        // A literal cut off by the line end, the end of input or the length limit consumes just
        // its quote, which goes out as the token '"'; what follows is then scanned as ordinary
        // source. The size is tested before the closing quote is looked for, so 256 characters
        // pass and 257 fail even when a quote comes next.
        if (ch < 0 || ch == '\n' || text.size() > MaxString) {
            reader->Advance(1);
            return '"';
        }
        if (ch == '"') {
            // For "a""b" the quote at offset 2 has another at offset 3, so n steps onto the second
            // and one quote is added, giving a"b. A quote with no partner ends the loop with n
            // still on it, which is why the advance below is n + 1.
            if (reader->PeekAt(n + 1) != '"') break;
            n++;
        }
        text += static_cast<char>(ch);
        n++;
    }
    reader->Advance(n + 1);
    if (text.empty()) return PbEmptyString;
    if (text.size() == 1) {
        // The cast through unsigned char keeps character codes above 127 from turning negative.
        value->integer = static_cast<unsigned char>(text[0]);
        return PbChar;
    }
    // The text is duplicated because the local string ends with this call.
    value->text = StrDupN(text.c_str());
    return PbString;
}

int DigitValue(int ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    // 99 is above each radix in use, so the one comparison in ScanNumber stops at letters, blanks
    // and the end of input alike.
    return 99;
}

// The digits of the radix from offset start on, without an overflow check.
int32_t ScanNumber(SourceReader* reader, int32_t start, int32_t radix, TokenValue* value) {
    uint32_t number = 0;
    int32_t n = start;
    while (DigitValue(reader->PeekAt(n)) < radix) {
        // Unsigned arithmetic makes a number that is too long wrap modulo 2^32, where signed
        // overflow would be undefined: 4294967297 comes out as 1.
        number = number * static_cast<uint32_t>(radix) +
                 static_cast<uint32_t>(DigitValue(reader->PeekAt(n)));
        n++;
    }
    reader->Advance(n);
    value->integer = static_cast<int32_t>(number);
    return PbNumber;
}

}  // namespace

// Loops over blanks and comments until there is a token to return. The token is raw: a ':' is
// still ':' here, and turning it into an end of statement is left to PBasicNextToken. The value is
// cleared at the start, so a text from the token before must be taken over by then.
int32_t ParserPBasic::PBasicScanToken(TokenValue* value) {
    SourceReader* in = Reader();
    *value = TokenValue();
    for (;;) {
        // A missing reader counts as the end of input, and each further call at the end gives
        // PbEnd again.
        const int ch = in ? in->CurrentChar() : -1;
        if (ch < 0) {
            TraceToken("<eof>", PbEnd, value);
            return PbEnd;
        }
        // Skipping the carriage return makes lines ended by CR LF scan like those ended by LF
        // alone.
        if (ch == 0 || ch == '\r' || IsBlank(ch)) {
            in->Advance(1);
            continue;
        }
        if (ch == '\n') {
            // With false the line feed is consumed too; if it stayed, the next call would return
            // the same PbEol again.
            in->DiscardLine(false);
            TraceToken("<eol>", PbEol, value);
            return PbEol;
        }
        if (ch == '\'') {
            // A comment that starts a statement may be a directive; any other ends its line.
            in->Advance(1);
            // previousToken is what PBasicNextToken handed out last, so a comment after a ':' that
            // became PbEol also counts as starting a statement.
            if (previousToken == PbEol) {
                const int32_t directive = PBasicDirective(in);
                if (directive != PbNone) {
                    TraceToken("directive", directive, value);
                    return directive;
                }
                // Here the line feed goes with the comment, so a line that holds only a comment
                // produces no PbEol, and previousToken still marks the start of a statement for
                // the next line.
                in->DiscardLine(false);
            } else {
                // The line feed must stay, since the statement in front of the comment still needs
                // its PbEol.
                in->DiscardLine(true);
            }
            continue;
        }
        const int32_t token = ScanOne(value);
        return token;
    }
}

// One token from a character that is no blank, line end or comment.
int32_t ParserPBasic::ScanOne(TokenValue* value) {
    SourceReader* in = Reader();
    const int ch = in->CurrentChar();
    const char text[2] = {static_cast<char>(ch), 0};
    int32_t token = 0;
    if (ch == '"') {
        token = ScanString(in, value);
    } else if (ch == '$' && DigitValue(in->PeekAt(1)) < 16) {
        // A '$' without a hex digit after it isn't a number and goes on to the operator search, as
        // does a '%' without 0 or 1. The member radix records the base of the number just scanned;
        // tokens that are no numbers leave it alone here.
        radix = 16;
        token = ScanNumber(in, 1, 16, value);
    } else if (ch == '%' && (in->PeekAt(1) == '0' || in->PeekAt(1) == '1')) {
        radix = 2;
        token = ScanNumber(in, 1, 2, value);
    } else if (ch >= '0' && ch <= '9') {
        radix = 10;
        token = ScanNumber(in, 0, 10, value);
    } else if (IsWordStart(ch)) {
        token = ScanWord(value);
    } else {
        for (const OperatorText& op : Operators) {
            if (in->MatchesAt(op.text, 0, false)) {
                in->Advance(static_cast<int32_t>(std::strlen(op.text)));
                token = op.token;
                break;
            }
        }
        // A character outside the operator table becomes its own token, which is how ':' and '('
        // reach the callers.
        if (token == 0) {
            in->Advance(1);
            token = ch;
        }
    }
    // Only words that aren't in the table as keywords or formatters, and longer strings, set
    // value->text. Other tokens are traced by their first character, so GOTO shows as "G".
    TraceToken(value->text ? value->text : text, token, value);
    return token;
}

// A keyword, a formatter word, a label or an identifier (dots included).
int32_t ParserPBasic::ScanWord(TokenValue* value) {
    SourceReader* in = Reader();
    std::string word;
    bool dotted = false;
    int32_t n = 0;
    // Dots belong to the word, so "x.LOWBYTE" is a single identifier. At 256 characters the word
    // is cut, and the rest is scanned as the next token.
    for (int ch = in->PeekAt(0); (IsWordChar(ch) || ch == '.') && word.size() < MaxWord;
         ch = in->PeekAt(++n)) {
        if (ch == '.') dotted = true;
        word += static_cast<char>(ch);
    }
    const PBasicWord* row = FindPBasicWord(word.c_str());
    if (row && row->wordClass != PbModifier) {
        in->Advance(n);
        // The digit count travels in the value because the formatters of a group share one token:
        // HEX4 gives 328 with 4, plain HEX gives 328 with 0.
        value->integer = row->digits;
        return row->token;
    }
    const int32_t colon = in->NonBlankPos(n);
    // A label needs the start of a statement, no dot and a ':' after optional blanks. NonBlankPos
    // takes an offset from the cursor but its result is used as a position in the buffer, so the
    // cursor is subtracted again below.
    if (previousToken == PbEol && !dotted && colon >= 0 && in->CharAt(colon) == ':') {
        const int32_t after = in->NonBlankPos(colon - in->GetCursor() + 1);
        const int next = after >= 0 ? in->CharAt(after) : '\n';
        // The colon is consumed only if the line ends or a comment follows; the line feed then
        // gives the one PbEol. In "Main: HIGH 3" just the 4 letters are consumed, and the ':'
        // stays to separate the label from HIGH as an end of statement.
        in->Advance(next == '\n' || next == '\'' ? colon - in->GetCursor() + 1 : n);
        // The ':' in front keeps the label's text, ":Main", distinct from that of the identifier
        // "Main".
        value->text = StrCat3(":", word.c_str(), "");
        return PbLabel;
    }
    in->Advance(n);
    value->text = StrDupN(word.c_str());
    return PbIdent;
}

// The one-line If ends each statement of its line at a ':', Else or ElseIf, and at the
// line end also the If itself: the token is kept for the next call and an end of
// statement comes first.
int32_t ParserPBasic::PBasicNextToken(TokenValue* value) {
    if (deferredToken != PbNone) {
        // A kept token carries no value; the one in value went with the token before.
        *value = TokenValue();
        const int32_t token = deferredToken;
        // Cleared before returning, so that a kept token goes out once. This path skips the
        // mapping below: a kept ':' goes out as ':' and not as a second PbEol.
        deferredToken = PbNone;
        if (Reader() && (Reader()->TraceFlags() & TraceTokens))
            TraceChange("token = %s (%d) - deferred\n", token);
        return previousToken = token;
    }
    const int32_t scanned = PBasicScanToken(value);
    int32_t token = scanned;
    if (!oneLine) {
        // Outside a one-line If a ':' is simply the end of a statement, the same as a line feed.
        if (scanned == ':') token = PbEol;
    } else {
        // A line end is doubled once an end was inserted on the line or labelCandidate is no
        // longer set. If it comes with labelCandidate still set and nothing inserted, a single
        // PbEol goes out.
        const bool lineEnd = scanned == PbEol;
        if (scanned == ':' || scanned == PbElse || scanned == PbElseIf ||
            (lineEnd && (insertedEols > 0 || !labelCandidate))) {
            deferredToken = scanned;
            token = PbEol;
            insertedEols++;
        }
        // Must follow the test above, which needs the flag as it was before this token. Any token
        // but a line end clears it.
        if (!lineEnd) labelCandidate = false;
    }
    // Tests scanned and not token, because an inserted PbEol must leave the one-line mode on for
    // the rest of the line.
    if (scanned == PbEol) oneLine = false;
    // Labels, directives and a ':' count here as well; only line ends and the end of input don't.
    if (scanned != PbEol && scanned != PbEnd) anyStatement = true;
    // TraceToken leaves its line open, and this closes it: with the changed token if the scanned
    // one was replaced, otherwise with a bare line feed.
    if (token != scanned && Reader() && (Reader()->TraceFlags() & TraceTokens))
        TraceChange(" --> %s (%d)\n", token);
    else if (Reader() && (Reader()->TraceFlags() & TraceTokens))
        TraceChange("\n", -1);
    return previousToken = token;
}

// Token names in traces: keywords by name, the others by their text.
namespace {
// The three string tokens share one name. Tokens that have neither a case nor a table row show as
// "Unknown Token", so the number printed beside the name is what identifies them.
const char* TraceName(int32_t token) {
    switch (token) {
    case PbEnd: return "end of input";
    case PbIdent: return "identifier";
    case PbNumber: return "number";
    case PbString:
    case PbChar:
    case PbEmptyString: return "string";
    case PbLabel: return "label";
    case PbEol: return "end of statement";
    default: return PBasicTokenName(token);
    }
}

// Uses the reader without a null test, so callers check it first.
FILE* TraceStream(SourceReader* reader) {
    return reader->EchoStream() ? reader->EchoStream() : stderr;
}
}  // namespace

// Tests the reader and the trace flag itself, so the scanner can call it for each token without a
// condition. It writes no line feed, as PBasicNextToken still has to add the outcome.
void ParserPBasic::TraceToken(const char* text, int32_t token, const TokenValue*) const {
    SourceReader* in = Reader();
    if (!in || !(in->TraceFlags() & TraceTokens)) return;
    char name[64];
    std::snprintf(name, sizeof name, "%s (%d)", TraceName(token), token);
    // The name is padded and cut to exactly 20 characters to keep the quoted texts in one column:
    // "ENDSELECT (321)" has 15 and gets 5 blanks.
    std::fprintf(TraceStream(in), "token = %-20.20s \"%s\"", name, text ? text : "");
}

// Unlike TraceToken it tests neither the reader nor the flag, so each call must stand behind both
// checks. A negative token means that format is plain text; otherwise format must hold a %s and
// then a %d.
void ParserPBasic::TraceChange(const char* format, int32_t token) const {
    FILE* stream = TraceStream(Reader());
    if (token < 0)
        std::fputs(format, stream);
    else
        std::fprintf(stream, format, TraceName(token), token);
    // Flushes here because this call ends the trace line, so finished lines appear at once.
    std::fflush(stream);
}
