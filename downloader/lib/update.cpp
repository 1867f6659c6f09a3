/*
 * Checks a firmware update file and sends it to the device record by record. Both passes feed the
 * digits one at a time to the same parser, which tells when a length, a record's data or the check
 * value is complete. The check compares the check value, leaves the record count in the context
 * and rewinds the file. The sender needs that count for its progress calls and does not compare
 * the check value itself, so the check has to run first. A record that the device refuses is read
 * again from its first digit.
 */
#include "downloader/lib/update.h"

#include "downloader/lib/imagecheck.h"
#include "downloader/lib/session.h"

namespace {

// Also the size of the parser's data buffer: the length test against it keeps each data index in
// range.
const uint32_t kMaxRecord = 300;
// Update files are read in lines of at most 299 characters, by the check and the sender.
const int kLineRoom = 300;
const int kMaxFailures = 6;

// Follows the hexadecimal digits of an update file: 4 length digits, 2L data digits,
// and after the length 0000 the 4 digits of the check value.
class UpdateParser {
public:
    // None means that the current field needs more digits. Both callers stop at Bad, as the parser
    // does not recover from it.
    enum Event { None, LengthRead, DataRead, CheckRead, Bad };

    // Takes hexadecimal digits only; callers test the character first. The CRC runs over the
    // character itself and not its value, so upper and lower case give different sums.
    Event Digit(char c) {
        if (AtRecordStart()) {
            // Keeps the sum of all digits before this record. For the final record that is the sum
            // the check value is compared with, so its own 0000 is left out.
            crcAtRecord_ = crc_;
            length_ = 0;
        }
        crc_ = Crc16Step(static_cast<uint8_t>(c), crc_);
        int value = HexDigitValue(c);
        ++digits_;
        switch (field_) {
        case Length: return LengthDigit(value);
        case Data: return DataDigit(value);
        case Check:
            check_ = static_cast<uint16_t>(check_ * 16 + value);
            if (digits_ < 4) return None;
            field_ = Finished;
            return CheckRead;
        case Finished: break;
        }
        return Bad;
    }

    // A line may only end between two whole bytes.
    bool AtByteBoundary() const { return digits_ % 2 == 0; }
    bool AtRecordStart() const { return field_ == Length && digits_ == 0; }
    bool IsFinished() const { return field_ == Finished; }
    bool CheckMatches() const { return check_ == crcAtRecord_; }
    uint32_t RecordLength() const { return length_; }
    const uint8_t* RecordData() const { return data_; }
    // Starts the current record again (after a seek back to its first digit).
    void RestartRecord() {
        // Works only until the next record's first digit, which moves crcAtRecord_ on. The length
        // is cleared by the next call of Digit.
        field_ = Length;
        digits_ = 0;
        crc_ = crcAtRecord_;
    }

private:
    enum Field { Length, Data, Check, Finished };

    Event LengthDigit(int value) {
        // For 012C the value goes 0, 1, 18, 300.
        length_ = length_ * 16 + static_cast<uint32_t>(value);
        if (digits_ < 4) return None;
        if (length_ > kMaxRecord) return Bad;
        field_ = length_ == 0 ? Check : Data;
        digits_ = 0;
        return LengthRead;
    }

    Event DataDigit(int value) {
        // digits_ already includes this digit, hence the minus 1: digits 1 and 2 go to byte 0,
        // digits 3 and 4 to byte 1. The first digit of a pair overwrites the whole byte, so
        // nothing of an earlier record stays: a then b gives 0xA0, then 0xAB.
        uint32_t index = static_cast<uint32_t>(digits_ - 1) / 2;
        if (digits_ % 2 == 1)
            data_[index] = static_cast<uint8_t>(value << 4);
        else
            data_[index] = static_cast<uint8_t>(data_[index] | value);
        if (static_cast<uint32_t>(digits_) < 2 * length_) return None;
        field_ = Length;
        digits_ = 0;
        return DataRead;
    }

    Field field_ = Length;
    int digits_ = 0;
    uint32_t length_ = 0;
    uint16_t check_ = 0;
    uint16_t crc_ = 0;
    uint16_t crcAtRecord_ = 0;
    uint8_t data_[kMaxRecord] = {};
};

// The part of a line that carries digits: empty for skipped lines (comments).
int DigitLine(char* line) {
    // Trimming first keeps the line end from counting as a bad character. A line that begins with
    // a blank is skipped like a comment.
    int n = TrimTrailingSpace(line);
    return n > 0 && IsHexDigit(static_cast<unsigned char>(line[0])) ? n : 0;
}

}  // namespace

int32_t ReportBadUpdateFile(const DownloadContext* ctx) {
    ReportMessage(ctx, "Update file \"%s\" failed integrity check.", ctx->path ? ctx->path : "");
    return ResBadUpdateFile;
}

int ValidateUpdateFile(DownloadContext* ctx) {
    if (ctx->imageKind != ImageUpdate || !ctx->file) return 0;
    char line[kLineRoom];
    ImageLineReader reader(ctx, line, sizeof line);
    UpdateParser parser;
    int32_t records = 0;
    bool valid = true;
    while (valid && reader.Next()) {
        int n = DigitLine(line);
        for (int i = 0; valid && i < n; ++i) {
            if (!IsHexDigit(static_cast<unsigned char>(line[i]))) {
                valid = false;
                break;
            }
            UpdateParser::Event event = parser.Digit(line[i]);
            if (event == UpdateParser::Bad ||
                (event == UpdateParser::CheckRead && !parser.CheckMatches()))
                valid = false;
            else if (event == UpdateParser::DataRead)
                ++records;
        }
        // Skipped lines are exempt, as they feed no digits.
        if (n > 0 && !parser.AtByteBoundary()) valid = false;
    }
    ctx->recordCount = records;
    // Asked before the rewind, which clears the stream's error flag.
    bool failed = reader.Failed();
    rewind(ctx->file);
    // An empty file never sets valid to false; only the missing check value refuses it.
    return valid && !failed && parser.IsFinished() ? 1 : 0;
}

int32_t SendUpdateFile(DownloadContext* ctx, uint32_t flags, uint32_t* retried) {
    *retried = 0;
    if (!ctx->file || ctx->handle == InvalidPort) return ResBadArgument;
    PortHandle h = ctx->handle;
    char line[kLineRoom];
    ImageLineReader reader(ctx, line, sizeof line);
    if (!(flags & TQF_DEVICE_WAITING)) {
        const char start[2] = {(flags & TQF_QUIET_UPDATE) ? 'u' : 'U', '\n'};
        Serial().Write(h, start, sizeof start);
    }
    DelayMs(250);
    // Input left over here would pass for an early refusal of the first record, because the loop
    // looks for waiting input before it sends data.
    FlushComInput(ctx);
    UpdateParser parser;
    uint32_t accepted = 0;
    int failures = 0;
    long recordStart = 0;
    while (reader.Next()) {
        int n = DigitLine(line);
        for (int i = 0; i < n; ++i) {
            // Noted per record and not per line, since a record may begin in mid-line and run over
            // several lines.
            if (parser.AtRecordStart()) recordStart = reader.OffsetOf(i);
            UpdateParser::Event event = IsHexDigit(static_cast<unsigned char>(line[i]))
                                            ? parser.Digit(line[i])
                                            : UpdateParser::Bad;
            if (event == UpdateParser::Bad)
                return ReportBadUpdateFile(ctx);  // the file changed after its check
            if (event == UpdateParser::LengthRead) {
                uint32_t length = parser.RecordLength();
                if (length == 0) {
                    ReportProgress(ctx, ctx->recordCount, ctx->recordCount, 0);
                    return ResOk;
                }
                // High byte first: 300 goes out as 0x01, 0x2C, before the record's data digits are
                // read.
                const uint8_t size[2] = {static_cast<uint8_t>(length >> 8),
                                         static_cast<uint8_t>(length)};
                Serial().Write(h, size, sizeof size);
            }
            if (event != UpdateParser::DataRead) continue;
            // Input that is already waiting means the device spoke before it got the data. The
            // data is then held back and the attempt counts as a failure, without a message.
            int ack = 1;
            if (Serial().InputCount(h) <= 0) {
                Serial().Write(h, parser.RecordData(), parser.RecordLength());
                ack = WaitUpdateAck(ctx, accepted);
            }
            if (ack == UpdatePortLost) return ResPortFailed;
            if (ack == 0) {
                // Counts records, not attempts: five refusals and then an acceptance add 1.
                if (failures > 0) ++*retried;
                failures = 0;
                ++accepted;
                ReportProgress(ctx, accepted, ctx->recordCount, *retried);
                continue;
            }
            // Acceptance resets the counter, so the limit holds for one record: five failures are
            // repeated, the sixth ends the transfer.
            if (++failures == kMaxFailures) {
                ReportMessage(ctx, "Retry limit exceeded, aborting update.");
                return ResRetryLimit;
            }
            // File position and parser must go back together, or the repeated digits would be
            // taken for the next field and summed twice.
            reader.SeekFile(recordStart);
            parser.RestartRecord();
            DelayMs(100);
            FlushComInput(ctx);
            break;  // go on reading from the record's first length digit
        }
    }
    // The checked file had a final record: without it the data stopped short.
    return ReportBadUpdateFile(ctx);
}

int WaitUpdateAck(DownloadContext* ctx, uint32_t recordNumber) {
    // A simulated run accepts each record without reading an answer.
    if (ctx->flags & CtxSimulated) {
        DelayMs(100);
        PumpMessages(10);
        FlushComInput(ctx);
        return 0;
    }
    Deadline deadline(1500);
    int c = ReadByteUntil(ctx->handle, deadline, true);
    // The %lu in the messages needs an unsigned long, which uint32_t need not be.
    unsigned long number = recordNumber;
    switch (c) {
    case PortLost: ReportPortLost(ctx, recordNumber); return UpdatePortLost;
    case -1:
        ReportMessage(ctx, "Device failed to timely acknowledge record %lu.\n", number);
        return 1;
    case 'A':
    case 'E':
    case 'R': return 0;
    case 'C': ReportMessage(ctx, "Device reports CRC error, record %lu.", number); return 1;
    case 'S': ReportMessage(ctx, "Device reports bad signature, record %lu.", number); return 1;
    // Gives no message, but the sender handles 2 like 1, so it counts towards the retry limit too.
    case 'T': return 2;
    default:
        ReportMessage(ctx, "Unexpected device response - 0x%02x, record %lu.", c, number);
        return 1;
    }
}
