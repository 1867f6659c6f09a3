/*
 * Decides which of two formats a download image has, checks it as a whole before anything is sent,
 * and supplies the line reader and hexadecimal helpers that the sending code shares. Each
 * validator refuses an image of the other kind, so imageKind must be set first, as DetectImageKind
 * does from the first line. Both validators then read the image once through ImageLineReader,
 * leave their record counts in the context and rewind the file for the next pass.
 */
#include "downloader/lib/imagecheck.h"

#include <algorithm>
#include <cstring>

#include "common/util/crc16.h"
#include "common/util/tqbimage.h"

// An in-memory image takes precedence: the file is rewound and read only when there is no data.
// The buffer stays the caller's and is overwritten by each call of Next.
ImageLineReader::ImageLineReader(DownloadContext* ctx, char* buffer, int room)
    : ctx_(ctx), buffer_(buffer), room_(room) {
    if (!ctx_->data && ctx_->file) rewind(ctx_->file);
}

bool ImageLineReader::Next() {
    if (ctx_->data) {
        int n = 0;
        // One place is kept for the terminator, so a longer line arrives in pieces. With a room of
        // 100, a line of 150 characters comes as 99 and then 51.
        while (memoryPos_ < ctx_->dataLength && n < room_ - 1) {
            char c = ctx_->data[memoryPos_++];
            buffer_[n++] = c;
            if (c == '\n') break;
        }
        buffer_[n] = '\0';
        return n > 0;
    }
    if (!ctx_->file) return false;
    // The offset is taken before reading, because OffsetOf counts from the start of the current
    // line.
    lineStart_ = ftell(ctx_->file);
    return fgets(buffer_, room_, ctx_->file) != nullptr;
}

void ImageLineReader::SeekFile(long offset) {
    if (ctx_->file) fseek(ctx_->file, offset, SEEK_SET);
}

bool IsWhite(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsHexDigit(int c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

uint8_t HexByteAt(const char* line, int position) {
    // The second character is looked at only when the first is a digit, so a position at the
    // terminator never leads to a read beyond it.
    if (!IsHexDigit(line[position]) || !IsHexDigit(line[position + 1])) return 0;
    return static_cast<uint8_t>(HexDigitValue(line[position]) * 16 +
                                HexDigitValue(line[position + 1]));
}

// The data count stands at position 1 and the data starts at position 9, so the line must have at
// least nine characters. Copying also stops at the first pair that is not hexadecimal, so the
// answer can be less than the line's count.
int RecordText(const char* line, uint8_t* buffer, int count) {
    int n = std::min<int>(count, HexByteAt(line, 1));
    int copied = 0;
    for (int pos = 9; copied < n && IsHexDigit(line[pos]) && IsHexDigit(line[pos + 1]); pos += 2)
        buffer[copied++] = HexByteAt(line, pos);
    return copied;
}

int RecordPayload(const uint8_t* record, char* buffer, int room) {
    // A decoded record holds its letter, three address bytes and two length bytes, high byte
    // first, then the data at offset 6. The room must be at least 1, as the terminator is written
    // in any case.
    int n = std::min(record[4] * 256 + record[5], room - 1);
    if (n < 0) n = 0;
    memcpy(buffer, record + 6, static_cast<size_t>(n));
    buffer[n] = '\0';
    return n;
}

const char* SkipLeadingSpace(const char* text) {
    while (IsWhite(static_cast<unsigned char>(*text))) ++text;
    return text;
}

int TrimTrailingSpace(char* text) {
    int n = static_cast<int>(strlen(text));
    while (n > 0 && IsWhite(static_cast<unsigned char>(text[n - 1]))) text[--n] = '\0';
    return n;
}

int HexToBytes(const char* text, int digits, uint8_t* bytes) {
    int n = 0;
    // An odd last digit is dropped: five digits give two bytes.
    for (int i = 0; i + 1 < digits && IsHexDigit(text[i]) && IsHexDigit(text[i + 1]); i += 2)
        bytes[n++] = HexByteAt(text, i);
    return n;
}

// The text needs room for 2 * count + 1 characters, the terminator included.
void BytesToHex(const uint8_t* bytes, int count, char* text) {
    static const char kDigits[] = "0123456789abcdef";
    for (int i = 0; i < count; ++i) {
        *text++ = kDigits[bytes[i] >> 4];
        *text++ = kDigits[bytes[i] & 15];
    }
    *text = '\0';
}

uint16_t Crc16Step(uint8_t byte, uint16_t reg) { return Crc16Update(reg, byte); }

int ParseHexRecord(const char* line, int* length) {
    if (line[0] != ':' || !IsHexDigit(line[1]) || !IsHexDigit(line[2])) return 0xFF;
    int n = HexByteAt(line, 1);
    // A record has a colon, 2 count, 4 address, 2 type and 2 checksum digits besides its data, 11
    // characters in all. The record :00000001FF therefore ends at 11.
    int end = 2 * n + 11;
    *length = end;
    uint8_t sum = 0;
    for (int pos = 1; pos < end; pos += 2) {
        // A line shorter than its count claims fails here, since its terminator is not a digit.
        if (!IsHexDigit(line[pos]) || !IsHexDigit(line[pos + 1])) return 0xFF;
        sum = static_cast<uint8_t>(sum + HexByteAt(line, pos));
    }
    // The checksum makes all bytes add up to 0 modulo 256: in :00000001FF, 01 + FF = 0x100. Only
    // white space may follow.
    if (sum != 0 || *SkipLeadingSpace(line + end) != '\0') return 0xFF;
    return HexByteAt(line, 7);
}

int ValidateHexImage(DownloadContext* ctx, std::string* fault) {
    // This early return leaves fault and recordCount as they were.
    if (ctx->imageKind != ImageText || (!ctx->file && !ctx->data)) return 0;
    char line[100];
    ImageLineReader lines(ctx, line, sizeof line);
    // The structure a device's loader takes: the reader the compiler's listing and the
    // test interpreter use too.
    TqbImageReader reader;
    while (lines.Next()) reader.Line(line);
    if (lines.Failed()) reader.Fail(0, "the file cannot be read");
    const bool sound = reader.Finish();
    if (fault) *fault = reader.Fault();
    ctx->recordCount = static_cast<int32_t>(reader.Image().records);
    if (ctx->file) rewind(ctx->file);
    return sound ? 1 : 0;
}

namespace {

// Follows the characters of "// TQC" records: letter, 6 address digits, 4 length
// digits, 2n data digits and 4 CRC digits, spread over lines as they come.
struct TqcChecker {
    bool inRecord = false;
    uint16_t crc = 0;
    uint32_t digits = 0;   // digits read in the current record
    uint32_t total = 0;    // digits the record needs, once its length is known
    uint8_t pending = 0;   // high digit of the byte being read
    uint8_t head[5] = {};  // address and length bytes
    uint32_t records = 0;
    uint32_t largest = 0;
    uint32_t firstScrambled = 0;
    bool hasData = false;  // an E, f or F record was seen
    bool ended = false;    // the X record was seen

    // Feeds one line; false when it breaks the format.
    bool Line(const char* text) {
        for (const char* p = text; *p; ++p) {
            unsigned char c = static_cast<unsigned char>(*p);
            if (IsWhite(c)) continue;
            if (!inRecord) {
                // A record can start only with one of these letters, and none may follow the X
                // record.
                if (!strchr("EFfSX", c) || ended) return false;
                StartRecord(c);
                continue;
            }
            if (!IsHexDigit(c)) return false;
            Digit(c);
            if (digits == total) {
                inRecord = false;
                // Running the CRC over the record's own CRC digits leaves 0 when it is intact.
                // Nothing but white space may share the rest of the line, so a second record needs
                // a new one.
                if (crc != 0 || *SkipLeadingSpace(p + 1) != '\0') return false;
                return true;
            }
        }
        return true;
    }

    void StartRecord(unsigned char letter) {
        inRecord = true;
        crc = Crc16Step(letter, 0);
        digits = 0;
        // Six address, four length and four CRC digits: the total for a record without data,
        // corrected once the length is known.
        total = 14;
        ++records;
        hasData = hasData || strchr("EFf", letter) != nullptr;
        // This is set when the X record starts. One that is cut off is still refused, because
        // inRecord stays true.
        ended = letter == 'X';
        if (letter == 'F' && firstScrambled == 0) firstScrambled = records;
    }

    void Digit(unsigned char c) {
        if (digits % 2 == 0) {
            pending = static_cast<uint8_t>(HexDigitValue(c));
        } else {
            uint8_t byte = static_cast<uint8_t>(pending * 16 + HexDigitValue(c));
            crc = Crc16Step(byte, crc);
            if (digits / 2 < 5) head[digits / 2] = byte;
        }
        ++digits;
        if (digits == 10) {
            // The tenth digit completes the length. For 0x0010, n is 16, the record needs 46
            // digits, and it takes 24 bytes with its letter, address, length and CRC.
            uint32_t n = head[3] * 256u + head[4];
            total = 14 + 2 * n;
            largest = std::max(largest, n + 8);
        }
    }
};

}  // namespace

int ValidateTqcImage(DownloadContext* ctx) {
    if (ctx->imageKind != ImageTqc || (!ctx->file && !ctx->data)) return 0;
    char line[100];
    ImageLineReader reader(ctx, line, sizeof line);
    TqcChecker checker;
    bool valid = true;
    // Checking stops at the first bad line, so the counts stored below then cover only the part
    // read.
    while (valid && reader.Next()) {
        TrimTrailingSpace(line);
        const char* text = SkipLeadingSpace(line);
        if (strncmp(text, "//", 2) == 0) continue;
        valid = checker.Line(text);
    }
    // A record cut off by the end of the file, an image without data or without its end
    // record, is refused here, before anything is sent.
    if (checker.inRecord || reader.Failed() || !checker.hasData || !checker.ended) valid = false;
    ctx->recordCount = static_cast<int32_t>(checker.records);
    ctx->largestRecord = checker.largest;
    ctx->firstScrambledRecord = checker.firstScrambled;
    if (ctx->file) rewind(ctx->file);
    return valid ? 1 : 0;
}

// Only a first line that is exactly the marker, apart from trailing white space, selects the
// record format; anything else, even an empty file, counts as text. The file must be open.
void DetectImageKind(DownloadContext* ctx) {
    char line[100] = {};
    if (!fgets(line, sizeof line, ctx->file)) line[0] = '\0';
    TrimTrailingSpace(line);
    ctx->imageKind = strcmp(line, "// TQC") == 0 ? ImageTqc : ImageText;
    rewind(ctx->file);
}
