// One line of a report built in memory and written at once: the map writes tens of
// thousands of padded columns, and a formatted write per line cost more than the rest of
// the outputs together.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

class TextLine {
public:
    TextLine() = default;
    TextLine(const TextLine&) = delete;
    TextLine& operator=(const TextLine&) = delete;

    // Text as it is; a null text adds nothing. Inline, so that the length of a literal
    // column gap is known where it is written.
    TextLine& Add(const char* part) {
        if (part) Append(part, std::strlen(part));
        return *this;
    }
    TextLine& Add(char c) {
        Room(1);
        data[length++] = c;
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
    // The text added since `start` cut or padded with blanks to exactly `width`
    // characters: a column written as "%-W.Ws" of a text built in place.
    TextLine& Fit(size_t start, int width);

    // Writes the text gathered and starts the next line empty.
    void Write(FILE* file);
    // Ends the line and keeps it with those before it: they are written together once they
    // pass a few kilobytes, so that a section of short rows costs a write per many rows.
    // The caller writes the rest before anything else reaches the file.
    void EndLine(FILE* file);
    size_t Length() const { return length; }
    std::string_view Text() const { return {data, length}; }

private:
    // Room for n more characters; a line longer than the local store moves to the heap.
    void Room(size_t n) {
        if (capacity - length < n) Grow(n);
    }
    void Grow(size_t n);
    void Append(const char* part, size_t n) {
        Room(n);
        std::memcpy(data + length, part, n);
        length += n;
    }
    // Columns are padded by a few blanks: a loop, not a call.
    void Pad(size_t n) {
        Room(n);
        for (char* end = data + length + n; data + length < end;) data[length++] = ' ';
    }

    char local[256];
    std::unique_ptr<char[]> heap;
    char* data = local;
    size_t length = 0;
    size_t capacity = sizeof local;
};
