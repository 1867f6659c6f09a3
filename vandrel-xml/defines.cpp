// The macro scanner: reads "#define" lines of a preprocessor macro dump and writes a
// Define element for each macro whose body is a single literal.
#include "vandrel-xml/defines.h"

#include "common/util/strings.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// The escaped text of a string value may not grow past this.
constexpr size_t kMaxStringText = 2047;

bool IsDigit(char c) { return isdigit(static_cast<unsigned char>(c)) != 0; }
bool IsSpace(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }
bool IsIdentStart(char c) { return isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The value of c as a digit of the base, or -1.
int DigitValue(char c, int base) {
    int v = IsDigit(c)                                ? c - '0'
            : isxdigit(static_cast<unsigned char>(c)) ? tolower(c) - 'a' + 10
                                                      : -1;
    return v < base ? v : -1;
}

// Reads at most maxDigits digits of the base; false when there is none. Every digit
// is read; overflow tells whether the value went past 64 bits.
bool ReadDigits(const char*& pos, int base, uint64_t& value, bool& overflow,
                int maxDigits = 1 << 30) {
    value = 0;
    overflow = false;
    int count = 0;
    for (int d; count < maxDigits && (d = DigitValue(*pos, base)) >= 0; ++pos, ++count) {
        if (value > (UINT64_MAX - d) / base) overflow = true;
        value = value * base + d;
    }
    return count > 0;
}

// Appends one character of a string value the way the compiler's reader decodes it.
void AppendEscaped(std::string& out, unsigned char c) {
    switch (c) {
    case '&': out += "&amp;"; return;
    case '\'': out += "&apos;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    }
    if (c >= 0x20 && c <= 0x7E && c != '"' && c != '\\') {
        out += static_cast<char>(c);
        return;
    }
    char code[8];
    snprintf(code, sizeof code, "\\@%02x", c);
    out += code;
}

// One character of a literal, plain or escaped; false at a bad escape or the line end.
bool ReadLiteralChar(const char*& pos, uint32_t& value) {
    if (!*pos) return false;
    if (*pos++ != '\\') {
        value = static_cast<unsigned char>(pos[-1]);
        return true;
    }
    return ParseEscape(pos, value);
}

Token Other() { return {TokenKind::Other, {}}; }

const char kOutOfRange[] = "number out of range";

Token ScanString(const char*& pos) {
    Token token{TokenKind::String, {}};
    for (++pos; *pos != '"';) {
        uint32_t c;
        if (!ReadLiteralChar(pos, c)) return Other();
        AppendEscaped(token.value, static_cast<unsigned char>(c));
    }
    ++pos;
    if (token.value.size() > kMaxStringText)
        return {TokenKind::Unfit, "string longer than 2047 characters"};
    return token;
}

Token ScanCharacter(const char*& pos) {
    uint32_t c;
    ++pos;
    if (*pos == '\'' || !ReadLiteralChar(pos, c) || *pos != '\'') return Other();
    ++pos;
    return {TokenKind::Character, std::to_string(c)};
}

// An integer's type suffix (u, l, ul, ll, ull in either case).
void SkipIntegerSuffix(const char*& pos) {
    for (int n = 0; n < 3 && strchr("uUlL", *pos) && *pos; ++n) ++pos;
}

// An integer of the base after its sign, written in decimal (its type suffix passed
// over); unfit past 64 bits.
Token ScanInteger(const char*& pos, int base, bool negative) {
    uint64_t value;
    bool overflow;
    if (!ReadDigits(pos, base, value, overflow)) return Other();
    SkipIntegerSuffix(pos);
    if (overflow) return {TokenKind::Unfit, kOutOfRange};
    std::string text = std::to_string(value);
    if (negative) text.insert(text.begin(), '-');
    return {TokenKind::Integer, text};
}

// The digits, fraction and exponent of a decimal number; false when malformed.
bool ReadDecimal(const char*& pos, bool& isFloat) {
    const char* digits = pos;
    while (IsDigit(*pos)) ++pos;
    bool whole = pos > digits;
    isFloat = *pos == '.';
    if (isFloat) {
        const char* fraction = ++pos;
        while (IsDigit(*pos)) ++pos;
        whole = whole || pos > fraction;
    }
    if (!whole) return false;
    if (*pos != 'e' && *pos != 'E') return true;
    isFloat = true;
    ++pos;
    if (*pos == '+' || *pos == '-') ++pos;
    if (!IsDigit(*pos)) return false;
    while (IsDigit(*pos)) ++pos;
    return true;
}

// A number with an optional sign: hexadecimal and octal integers become decimal,
// decimal integers and floating numbers keep their text.
Token ScanNumber(const char*& pos) {
    const char* start = pos;
    bool negative = *pos == '-';
    if (*pos == '+' || *pos == '-') ++pos;
    if (pos[0] == '0' && (pos[1] == 'x' || pos[1] == 'X')) {
        pos += 2;
        return ScanInteger(pos, 16, negative);
    }
    const char* digits = pos;
    bool isFloat;
    if (!ReadDecimal(pos, isFloat)) return Other();
    Token token{isFloat ? TokenKind::Float : TokenKind::Integer, std::string(start, pos)};
    if (isFloat) {
        if (*pos && strchr("fFlL", *pos)) ++pos;
        return token;
    }
    // Decimal integers keep their text, octal ones become decimal: both within 64 bits.
    bool octal = *digits == '0' && pos - digits > 1;
    const char* end = pos;
    pos = digits;
    Token integer = ScanInteger(pos, octal ? 8 : 10, negative);
    if (pos < end) return Other();  // a digit that the base does not have
    if (integer.kind == TokenKind::Integer && !octal) integer.value = token.value;
    return integer;
}

Token ScanIdentifier(const char*& pos) {
    const char* start = pos;
    while (IsIdentChar(*pos)) ++pos;
    return {TokenKind::Identifier, std::string(start, pos)};
}

// The name and body of a "#define" line of the dump; false for any other line.
bool ParseDefineLine(char* line, std::string& name, const char*& body) {
    if (line[0] != '#') return false;
    const char* pos = TrimBoth(line + 1);
    Token token = ScanToken(pos);
    if (token.kind != TokenKind::Identifier || token.value != "define" || !IsSpace(*pos))
        return false;
    token = ScanToken(pos);
    if (token.kind != TokenKind::Identifier) return false;
    name = token.value;
    body = pos;
    return true;
}

// Handles one dump line: the built-in macros before the marker are skipped, and each
// literal macro that no element can carry is named on standard error.
void WriteDefineLine(FILE* xml, char* line, bool& markerSeen) {
    std::string name;
    const char* body;
    if (!ParseDefineLine(line, name, body)) return;
    if (!markerSeen) {
        markerSeen = name == "__vandrel" && IsSpace(*body);
        return;
    }
    const char* type;
    std::string value;
    switch (DefineOf(body, type, value)) {
    case DefineKind::Element:
        fprintf(xml, "  <Define name=\"%s\" type=\"%s\" value=\"%s\"/>\n", name.c_str(), type,
                value.c_str());
        break;
    case DefineKind::LeftOut:
        fprintf(stderr, "Warning: macro %s left out: %s\n", name.c_str(), value.c_str());
        break;
    case DefineKind::NotLiteral: break;
    }
}

// Leaves the file positioned at the start of its closing "</GCC_XML>" line.
bool SeekClosingLine(FILE* xml) {
    char* line = nullptr;
    size_t capacity = 0;
    bool found = false;
    for (long start = ftell(xml); start >= 0 && getline(&line, &capacity, xml) >= 0;
         start = ftell(xml)) {
        if (strncmp(line, "</GCC_XML>", 10) == 0) {
            found = fseek(xml, start, SEEK_SET) == 0;
            break;
        }
    }
    free(line);
    return found;
}

// Writes the Define elements of the dump and the closing line; 0 on success.
int WriteDefines(FILE* xml, const char* macroDump) {
    FILE* dump = fopen(macroDump, "r");
    if (!dump) return 1;
    char* line = nullptr;
    size_t capacity = 0;
    bool markerSeen = false;
    while (getline(&line, &capacity, dump) >= 0) WriteDefineLine(xml, line, markerSeen);
    free(line);
    bool readFailed = ferror(dump) != 0;
    fclose(dump);
    fprintf(xml, "%s\n", "</GCC_XML>");
    // Cut whatever followed the old closing line.
    long end = ftell(xml);
    if (fflush(xml) != 0 || end < 0 || ftruncate(fileno(xml), end) != 0) return 1;
    return readFailed || ferror(xml) ? 1 : 0;
}

}  // namespace

bool ParseEscape(const char*& pos, uint32_t& value) {
    static const char kSimple[] = "\"\"''??\\\\a\ab\bf\fn\nr\rt\tv\v";
    char c = *pos;
    if (!c) return false;
    ++pos;
    for (const char* s = kSimple; *s; s += 2)
        if (*s == c) {
            value = static_cast<unsigned char>(s[1]);
            return true;
        }
    uint64_t number;
    bool ok, overflow;
    if (c == 'x' || c == 'o')
        ok = ReadDigits(pos, c == 'x' ? 16 : 8, number, overflow);
    else if (DigitValue(c, 8) >= 0)
        ok = ReadDigits(--pos, 8, number, overflow, 3);
    else
        return false;
    value = static_cast<uint32_t>(number);
    return ok && !overflow && number <= UINT32_MAX;
}

Token ScanToken(const char*& pos) {
    pos = SkipSpace(pos);
    char c = *pos;
    if (!c) return {TokenKind::End, {}};
    if ((c == '+' || c == '-') && (IsDigit(pos[1]) || pos[1] == '.')) return ScanNumber(pos);
    if (IsDigit(c) || c == '.') return ScanNumber(pos);
    if (c == '"') return ScanString(pos);
    if (c == '\'') return ScanCharacter(pos);
    if (IsIdentStart(c)) return ScanIdentifier(pos);
    ++pos;
    return Other();
}

DefineKind DefineOf(const char* body, const char*& type, std::string& value) {
    Token token = ScanToken(body);
    switch (token.kind) {
    case TokenKind::End:
        type = "N";
        value = "1";
        return DefineKind::Element;
    case TokenKind::Integer: type = "N"; break;
    case TokenKind::Float: type = "F"; break;
    case TokenKind::Character: type = "C"; break;
    case TokenKind::String: type = "S"; break;
    case TokenKind::Unfit: break;
    default: return DefineKind::NotLiteral;
    }
    if (ScanToken(body).kind != TokenKind::End) return DefineKind::NotLiteral;
    value = token.value;
    return token.kind == TokenKind::Unfit ? DefineKind::LeftOut : DefineKind::Element;
}

int AppendDefines(const char* xmlFile, const char* macroDump) {
    FILE* xml = fopen(xmlFile, "r+");
    if (!xml) return 1;
    int result = SeekClosingLine(xml) ? WriteDefines(xml, macroDump) : 1;
    if (fclose(xml) != 0) result = 1;
    return result;
}
