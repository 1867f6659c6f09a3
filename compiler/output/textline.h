// One line of a report built in memory and written at once: the map writes tens of
// thousands of padded columns, and a formatted write per line cost more than the rest of
// the outputs together.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

class TextLine {
public:
    // Text as it is; a null text adds nothing. Inline, so that the length of a literal
    // column gap is known where it is written.
    TextLine& Add(const char* part) {
        if (part) text.append(part, std::strlen(part));
        return *this;
    }
    TextLine& Add(char c) {
        text += c;
        return *this;
    }
    // Text cut to at most `precision` characters (all of it when negative), padded on the
    // right to `width`: what "%-W.Ps" writes.
    TextLine& Left(const char* text, int width, int precision = -1);
    // A number padded on the left with blanks to `width`, a sign only when negative or
    // `plus` asks for one: what "%Wu", "%Wd" and "%+Wd" write.
    TextLine& Right(int64_t value, int width, bool plus = false);
    // At least `digits` lower-case hex digits, zero-padded: what "%0Dx" writes.
    TextLine& Hex(uint32_t value, int digits);

    // Writes the line and starts the next one empty.
    void Write(FILE* file);
    const std::string& Text() const { return text; }

private:
    std::string text;
};
