// Recognising and checking download images, the CRC-16 step, and the small text
// and hexadecimal helpers of the downloader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/util/numbers.h"
#include "downloader/lib/context.h"

// Reads the lines of a context's image: from the in-memory image up to and including
// each line feed, or from the file in pieces of at most room - 1 characters.
class ImageLineReader {
public:
    ImageLineReader(DownloadContext* ctx, char* buffer, int room);
    // The next line in the buffer; false when no more data.
    bool Next();
    // File offset of the character at the given position of the current line.
    long OffsetOf(int position) const { return lineStart_ + position; }
    void SeekFile(long offset);
    // Whether reading the file failed: the data ended early, not at its end.
    bool Failed() const { return ctx_->file && !ctx_->data && ferror(ctx_->file); }

private:
    DownloadContext* ctx_;
    char* buffer_;
    int room_;
    int32_t memoryPos_ = 0;
    long lineStart_ = 0;
};

bool IsWhite(int c);
bool IsHexDigit(int c);
// The byte of the two digits at the position; 0 when either is not a digit.
uint8_t HexByteAt(const char* line, int position);
// Copies the data bytes of a text record, at most count and at most its data count.
int RecordText(const char* line, uint8_t* buffer, int count);
// Copies the data of a decoded "// TQC" record, at most room - 1 bytes, terminated.
int RecordPayload(const uint8_t* record, char* buffer, int room);
const char* SkipLeadingSpace(const char* text);
int TrimTrailingSpace(char* text);
// Decodes digit pairs until a character that is not a digit; answers the bytes made.
int HexToBytes(const char* text, int digits, uint8_t* bytes);
void BytesToHex(const uint8_t* bytes, int count, char* text);

uint16_t Crc16Step(uint8_t byte, uint16_t reg);

// The type of one text record line, or 0xFF when it is not a valid record.
int ParseHexRecord(const char* line, int* length);
// 1 for a sound TQVM image (TqbImageReader), else 0 with the reason in fault.
int ValidateHexImage(DownloadContext* ctx, std::string* fault = nullptr);
int ValidateTqcImage(DownloadContext* ctx);
// Sets the image kind from the first line of the open file and rewinds it.
void DetectImageKind(DownloadContext* ctx);
