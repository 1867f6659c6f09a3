/*
 * Sends a download image to the device's loader, to be written or verified. SendImage chooses by
 * imageKind: a text image goes out line by line after a load or verify command, while a record
 * image is first decoded from hexadecimal into bytes and then sent in the way the device's dialect
 * asks for. Either way a record gets up to three attempts, but only a refusal or a verification
 * error is retried. Low-level Rec codes are turned into Res codes with a message before they reach
 * the caller, and ctx carries the port, the identified device and the record count throughout.
 */
#include "downloader/lib/imagesend.h"

#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "downloader/lib/imagecheck.h"
#include "downloader/lib/session.h"

namespace {

// A deadline built from this covers a whole answer, not each byte of it. Where it is created
// before the write, the time for writing counts too.
const uint32_t kAnswerTimeoutMs = 1000;

bool Simulated(const DownloadContext* ctx) { return (ctx->flags & CtxSimulated) != 0; }

bool ReportAcks() { return (Settings().diagnosticFlags & DiagReportAcks) != 0; }

// The terminator is excluded because strchr would find it at the end of every set.
bool IsOneOf(char c, const char* set) { return c != '\0' && strchr(set, c) != nullptr; }

const char* CompletionName(uint32_t mode) {
    if ((mode & 0xFF) == ModeVerify) return "Verification";
    return (mode & ModeConfig) ? "Configuration" : "Download";
}

// Writes the load or verify command and waits for the loader's 'A'.
int32_t StartTransfer(DownloadContext* ctx, uint32_t mode, char terminator) {
    // The low byte of mode is the operation. It is masked out so that flags such as ModeConfig do
    // not disturb the comparison.
    bool verify = (mode & 0xFF) == ModeVerify;
    const char command[2] = {verify ? 'V' : 'L', terminator};
    Serial().Write(ctx->handle, command, sizeof command);
    const char* what = verify ? "verify" : "download";
    if (Simulated(ctx)) {
        DelayUs(100);
        return ResOk;
    }
    Deadline deadline(kAnswerTimeoutMs);
    for (;;) {
        int c = ReadByteUntil(ctx->handle, deadline, true);
        // A lost port must be tested before the general c < 0, which would report it as a missing
        // ack.
        if (c == PortLost) return ReportPortLost(ctx);
        if (c < 0) {
            ReportMessage(ctx, "No %s ack from device.", what);
            return ResNoResponse;
        }
        // Any other byte is ignored, and waiting goes on until the same deadline.
        if (c == 'A') break;
    }
    if (ReportAcks()) ReportMessage(ctx, "Received ack for %s command.\n", what);
    return ResOk;
}

// The image's data stopped inside a record or at a read error.
int32_t PrematureEnd(DownloadContext* ctx) {
    ReportMessage(ctx, "premature end-of-file encountered in download file.");
    return ResBadImage;
}

// Starts a new count of persistent-read digits in the reply.
void ClearReply(DownloadContext* ctx) { memset(ctx->reply, 0, sizeof ctx->reply); }

// Waits for the answer to one text record: 'A', 'N', 'V', -1 after the time-out, or
// PortLost. The answer to a persistent read (type 0x5A) first fills the reply with 33
// digits.
int AwaitTextAnswer(DownloadContext* ctx, int type, uint32_t recordNumber,
                    const Deadline& deadline) {
    StrayBytes stray;
    for (;;) {
        int c = ReadByteUntil(ctx->handle, deadline, true);
        if (c < 0) {
            // Unexpected bytes are collected and reported together when the wait ends, so noise on
            // the line neither ends the wait nor brings a message for each byte.
            stray.Report(ctx, ", record " + std::to_string(recordNumber));
            return c;
        }
        if (c == '\t' || c == '\n' || c == '\r' || c == ' ') continue;
        // The length of the reply text serves as the digit counter, which works only because
        // ClearReply zeroed the whole buffer first.
        size_t stored = strlen(ctx->reply);
        // 'A' is a hexadecimal digit as well as an answer. For this type it is stored as a digit
        // until 33 are there, and only after that is it taken as the acknowledgement.
        if (type == 0x5A && IsHexDigit(c) && stored < 33) {
            ctx->reply[stored] = static_cast<char>(c);
            continue;
        }
        if (c == 'A' || c == 'N' || c == 'V') {
            stray.Report(ctx, ", record " + std::to_string(recordNumber));
            return c;
        }
        stray.Add(c);
    }
}

// Sends one text record with up to three attempts.
int32_t SendTextRecord(DownloadContext* ctx, uint32_t mode, const char* line, int length,
                       uint32_t recordNumber) {
    // The type digits stand at positions 7 and 8, so a shorter line has no type and is treated as
    // 0.
    int type = length >= 9 ? HexByteAt(line, 7) : 0;
    bool verify = (mode & 0xFF) == ModeVerify;
    int last = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Bytes left from an earlier attempt are dropped, or a late answer could be taken for the
        // answer to this one.
        FlushComInput(ctx);
        // Progress is reported once for a record, not again for its retries. An answer of 0
        // cancels before the record is written.
        if (attempt == 0 && ReportProgress(ctx, recordNumber, ctx->recordCount, 0) == 0)
            return ResCancelled;
        Deadline deadline(kAnswerTimeoutMs);
        // The line goes out without its line end, which the caller has trimmed from both text and
        // length.
        Serial().Write(ctx->handle, line, static_cast<size_t>(length));
        if (Simulated(ctx)) {
            // A simulated device's answer is an 'A', taken like any other.
            DelayUs(100);
            PumpMessages(10);
            FlushComInput(ctx);
            last = 'A';
        } else {
            // Clearing on each attempt keeps a retry from adding its digits to those of the
            // attempt before.
            if (type == 0x5A) ClearReply(ctx);
            last = AwaitTextAnswer(ctx, type, recordNumber, deadline);
        }
        if (last == 'A') {
            if (ReportAcks()) ReportMessage(ctx, "Affirmative response, record %u.", recordNumber);
            return ResOk;
        }
        if (last == PortLost) return ReportPortLost(ctx, recordNumber);
        // Silence ends the transfer at once; only 'N' and 'V' go round the loop again. For type
        // 0x58 while loading, silence is reported as a failed version check instead.
        if (last < 0) {
            if (type == 0x58 && !verify) {
                ReportMessage(ctx,
                              "No response to firmware version check.  "
                              "Please update your firmware.");
                return ResNoVersionAnswer;
            }
            ReportMessage(ctx, "No response from device, record %u.", recordNumber);
            return ResNoResponse;
        }
        // While loading, 'V' to a type 0x58 record means that the firmware is too old, so it is
        // not retried. Any other 'V' is a verification error and is.
        if (last == 'V' && !verify && type == 0x58) {
            // Only the record's data bytes: a short record must not lend its checksum.
            uint8_t version[3] = {};
            RecordText(line, version, 3);
            // Version bytes that the record does not hold stay 0, so data of 02 01 is reported as
            // v2.1.0.
            ReportMessage(ctx,
                          "Device failed firmware version check, v%u.%u.%u or later is required.",
                          version[0], version[1], version[2]);
            return ResFirmwareTooOld;
        }
    }
    ReportMessage(ctx, "%s, record %u.",
                  last == 'N' ? "Negative acknowledgement from device" : "Verification error",
                  recordNumber);
    return ResRejected;
}

// The loader's answer to a binary record.
int32_t AwaitRecordAnswer(DownloadContext* ctx, uint32_t recordNumber, const Deadline& deadline) {
    // Unlike AwaitTextAnswer, this gives up at the first byte that is neither white space nor a
    // known answer. The message is given here, so callers need not add one.
    for (;;) {
        int c = ReadByteUntil(ctx->handle, deadline, true);
        switch (c) {
        case -1: return RecNoResponse;
        case PortLost: return RecPortLost;
        case '\t':
        case '\n':
        case '\r':
        case ' ': continue;
        case 'A': return RecAck;
        case 'N': return RecNak;
        case 'S': return RecSignatureMismatch;
        case 'V': return RecVerifyError;
        default:
            ReportMessage(ctx, "Unexpected device response (0x%02x), record %u.\r\n", c,
                          recordNumber);
            return RecUnexpected;
        }
    }
}

// A failed command of a '%' record: its status, or RecNak for a short answer.
int32_t CommandFailure(int32_t result) { return result < 0 ? -result : RecNak; }

// Writes, then reads back and compares, one record of data for the '%' loader.
int32_t TransferPctData(DownloadContext* ctx, uint32_t mode, uint8_t letter, uint32_t length,
                        const uint8_t* data, uint32_t recordNumber) {
    char command[16];
    int n;
    if ((mode & 0xFF) != ModeVerify) {
        // Upper-case commands write and lower-case ones read back. An 'f' record is therefore
        // written with 'F', and 'f' is used only for verifying.
        n = snprintf(command, sizeof command, "%c %04x", letter == 'E' ? 'E' : 'F', length);
        int32_t r = DeviceCommand(ctx, command, n, data, static_cast<int>(length), nullptr, 0,
                                  recordNumber);
        return r != 0 ? CommandFailure(r) : RecAck;
    }
    n = snprintf(command, sizeof command, "%c %04x", letter == 'E' ? 'e' : 'f', length);
    // The length is the record's own 16-bit count: the read-back buffer follows it.
    std::vector<uint8_t> back(length);
    int32_t r = DeviceCommand(ctx, command, n, nullptr, 0, back.data(), static_cast<int>(length),
                              recordNumber);
    // A reply that is too short but not an error becomes RecNak, which makes SendOneRecord try the
    // record again.
    if (r != static_cast<int32_t>(length)) return CommandFailure(r);
    // The length is tested first because an empty vector may give a null pointer, which memcmp
    // must not get.
    bool same = length == 0 || memcmp(back.data(), data, length) == 0;
    // The prompt after the read-back is consumed here, so that it is not still on its way when the
    // next command is sent.
    WaitForByte(ctx->handle, 100, '%');
    return same ? static_cast<int32_t>(ResOk) : static_cast<int32_t>(RecVerifyError);
}

// The signature record of a '%' image against the identified signature.
int32_t CheckPctSignature(DownloadContext* ctx, uint32_t length, const uint8_t* data) {
    // The comparison needs both sides: with no identified signature, or an empty signature record,
    // the image is accepted.
    if (ctx->deviceId[0] == '\0' || length == 0) return ResOk;
    int n = static_cast<int>(length < 9 ? length : 9);
    // Sized for the hexadecimal form, where nine bytes make 18 digits and a terminator.
    char text[2 * 9 + 1];
    // The first byte selects the form: 1E 95 0F becomes "1e950f", while other data is taken as
    // text. The comparison ignores case, so the lower-case digits match either spelling.
    if (data[0] == 0x1E) {
        BytesToHex(data, n, text);
    } else {
        memcpy(text, data, static_cast<size_t>(n));
        text[n] = '\0';
    }
    if (strcasecmp(text, ctx->deviceId) == 0) return ResOk;
    ReportMessage(ctx,
                  "Download image is for a device with signature \"%s\", the actual device "
                  "signature is \"%s\".",
                  text, ctx->deviceId);
    return ResWrongDevice;
}

// Decodes "// TQC" records from the text as they come, across lines.
struct RecordDecoder {
    // Holds the record as the loader takes it: letter, address, length, data and CRC. The bytes
    // stay valid after Feed completes a record, until the next one starts to overwrite them.
    uint8_t bytes[MaxTqcRecord] = {};
    bool inRecord = false;
    uint32_t digits = 0;
    uint32_t total = 0;
    uint32_t count = 0;  // bytes stored, the letter included
    bool tooLarge = false;

    // Address and Length mean something only after ten digits, when the first six bytes are
    // filled.
    uint32_t Address() const { return bytes[1] * 65536u + bytes[2] * 256u + bytes[3]; }
    uint32_t Length() const { return bytes[4] * 256u + bytes[5]; }

    // Feeds one character; true when it completes a record.
    bool Feed(unsigned char c) {
        if (IsWhite(c)) return false;
        if (!inRecord) {
            inRecord = true;
            // The letter is stored as it is, not as a digit, so count starts at 1 while digits
            // starts at 0.
            bytes[0] = c;
            count = 1;
            digits = 0;
            total = 14;
            return false;
        }
        int value = HexDigitValue(c);
        if (digits % 2 == 0) {
            // The high digit assigns the whole byte and so clears what an earlier record left
            // there; the low digit is then merged in.
            bytes[count] = static_cast<uint8_t>(value << 4);
        } else {
            bytes[count] = static_cast<uint8_t>(bytes[count] | value);
            ++count;
        }
        ++digits;
        if (digits == 10) {
            total = 14 + 2 * Length();
            // The size is tested as soon as the length is known, with only six bytes stored, so no
            // data is written past the buffer. The 8 stands for letter, address, length and CRC.
            // The caller must look at tooLarge, since false alone just means that the record is
            // not complete.
            if (Length() + 8 > MaxTqcRecord) {
                tooLarge = true;
                return false;
            }
        }
        if (digits < total) return false;
        inRecord = false;
        return true;
    }
};

// Sends one decoded record with up to three attempts.
int32_t SendOneRecord(DownloadContext* ctx, uint32_t mode, const RecordDecoder& record,
                      uint32_t recordNumber) {
    int32_t status = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        FlushComInput(ctx);
        if (attempt == 0 && ReportProgress(ctx, recordNumber, ctx->recordCount, 0) == 0)
            return ResCancelled;
        // A dialect other than DialectGt goes to SendRecordPct, which refuses any but
        // DialectPercent with ResBadArgument.
        status = ctx->dialect == DialectGt
                     ? SendRecordGt(ctx, mode, record.Address(), record.Length(), record.bytes,
                                    record.count, recordNumber)
                     : SendRecordPct(ctx, mode, record.Address(), record.Length(), record.bytes,
                                     record.count, recordNumber);
        // Res and Rec codes meet in this switch, so their values must stay distinct. A status
        // without a case, such as ResWrongDevice, goes to the caller unchanged.
        switch (status) {
        case ResOk: return ResOk;
        case RecAck:
            if (ReportAcks()) ReportMessage(ctx, "Affirmative response, record %u.", recordNumber);
            return ResOk;
        case RecNak:
        // This continues the attempt loop, so the record is flushed for and sent again; after the
        // third time the message below is given.
        case RecVerifyError: continue;
        case RecSignatureMismatch:
            ReportMessage(ctx, "Device signature mismatch.");
            return ResRejected;
        // No message here, because the function that met the unexpected byte has already reported
        // it.
        case RecUnexpected: return ResUnexpected;
        case RecBadType:
            ReportMessage(ctx, "Unexpected record type, record %u.", recordNumber);
            return ResNoResponse;
        case RecNoResponse:
            ReportMessage(ctx, "No response from device, record %u.", recordNumber);
            return ResNoResponse;
        case RecPortLost: return ReportPortLost(ctx, recordNumber);
        default: return status;
        }
    }
    ReportMessage(ctx, "%s, record %u.",
                  status == RecNak ? "Negative acknowledgement from device" : "Verification error",
                  recordNumber);
    return ResRejected;
}

}  // namespace

int32_t SendImage(DownloadContext* ctx, uint32_t mode) {
    if (ctx->handle == InvalidPort) return ResBadArgument;
    if (ctx->imageKind == ImageText) return SendTextImage(ctx, mode);
    if (ctx->imageKind == ImageTqc) return SendRecordImage(ctx, mode);
    return ResBadArgument;
}

int32_t SendTextImage(DownloadContext* ctx, uint32_t mode) {
    // An in-memory image without any bytes is refused before the load command is written.
    if (ctx->imageKind != ImageText || (!ctx->file && (!ctx->data || ctx->dataLength == 0)))
        return ResBadArgument;
    char line[100];
    ImageLineReader reader(ctx, line, sizeof line);
    int32_t result = StartTransfer(ctx, mode, '\n');
    if (result != ResOk) return result;
    uint32_t recordNumber = 0;
    while (reader.Next()) {
        // Such lines are comments: they are neither sent nor counted as records.
        if (line[0] == '#' || line[0] == '\'' || line[0] == ';') continue;
        int length = TrimTrailingSpace(line);
        int type = length >= 9 ? HexByteAt(line, 7) : 0;
        // A type 0x59 record names the intended device. It is compared here when checking is asked
        // for, and is not sent or counted in either case.
        if (type == 0x59) {
            if ((ctx->flags & CtxCheckId) && ctx->deviceId[0]) {
                // Ten data bytes at most are copied into eleven zeroed ones, so the name is always
                // terminated.
                char name[11] = {};
                RecordText(line, reinterpret_cast<uint8_t*>(name), 10);
                if (strcasecmp(name, ctx->deviceId) != 0) {
                    ReportMessage(ctx, "Download image is for \"%s\", device identified as \"%s\".",
                                  name, ctx->deviceId);
                    return ResWrongDevice;
                }
            }
            continue;
        }
        result = SendTextRecord(ctx, mode, line, length, ++recordNumber);
        if (result != ResOk) return result;
    }
    // Next answers false both at the end of the data and on a read error, so the two are told
    // apart only here.
    if (reader.Failed()) return PrematureEnd(ctx);
    if (!(mode & ModeQuiet)) ReportMessage(ctx, "%s completed successfully.", CompletionName(mode));
    // Everything has been sent by now, so the callback's answer no longer matters.
    ReportProgress(ctx, ctx->recordCount, ctx->recordCount, 0);
    return ResOk;
}

int32_t SendRecordImage(DownloadContext* ctx, uint32_t mode) {
    if (ctx->imageKind != ImageTqc || (!ctx->file && !ctx->data)) return ResBadArgument;
    char line[100];
    ImageLineReader reader(ctx, line, sizeof line);
    FlushComInput(ctx);
    // The '>' loader is put into load or verify mode once, before the first record. The '%' loader
    // gets only an escape to bring up its prompt, and mode is applied to each record in
    // SendRecordPct.
    if (ctx->dialect == DialectGt) {
        int32_t result = StartTransfer(ctx, mode, '\r');
        if (result != ResOk) return result;
    } else {
        const uint8_t escape = 0x1B;
        Serial().Write(ctx->handle, &escape, 1);
        WaitForByte(ctx->handle, 100, '%');
    }
    // The decoder lives outside the line loop because a record may run over several lines.
    RecordDecoder decoder;
    uint32_t recordNumber = 0;
    while (reader.Next()) {
        TrimTrailingSpace(line);
        const char* text = SkipLeadingSpace(line);
        if (strncmp(text, "//", 2) == 0) continue;
        for (const char* p = text; *p; ++p) {
            bool complete = decoder.Feed(static_cast<unsigned char>(*p));
            // This must come before the test of complete: Feed answers false for an oversized
            // record too, and decoding would go on into a full buffer.
            if (decoder.tooLarge) {
                ReportMessage(ctx, "File \"%s\" contains records that are too large to be handled.",
                              ctx->path ? ctx->path : "");
                return ResBadImage;
            }
            if (!complete) continue;
            int32_t result = SendOneRecord(ctx, mode, decoder, ++recordNumber);
            if (result != ResOk) return result;
            break;  // the rest of a record's last line is not looked at
        }
    }
    // Data that ends with a record still open is reported as a premature end, even when the file
    // was read without error.
    if (decoder.inRecord || reader.Failed()) return PrematureEnd(ctx);
    ReportMessage(ctx, "%s completed successfully.",
                  (mode & 0xFF) == ModeVerify ? "Verification" : "Download");
    ReportProgress(ctx, ctx->recordCount, ctx->recordCount, 0);
    return ResOk;
}

// Sends the decoded bytes as they are, CRC included, in one write. The mode and address arguments
// are unused: StartTransfer has set the mode, and the address is among the bytes.
int32_t SendRecordGt(DownloadContext* ctx, uint32_t, uint32_t, uint32_t length,
                     const uint8_t* record, uint32_t byteCount, uint32_t recordNumber) {
    if (ctx->imageKind != ImageTqc || ctx->dialect != DialectGt) return ResBadArgument;
    if (record[0] == 'S' && ctx->deviceId[0]) {
        char text[10];
        // The room includes the terminator: a length of 5 gives 6, and a length of 9 or more gives
        // 10, the size of text.
        RecordPayload(record, text, length < 9 ? static_cast<int>(length) + 1 : 10);
        if (strcasecmp(text, ctx->deviceId) != 0) {
            ReportMessage(ctx, "Download image is for \"%s\", device identified as \"%s\".", text,
                          ctx->deviceId);
            return ResWrongDevice;
        }
    }
    Deadline deadline(kAnswerTimeoutMs);
    Serial().Write(ctx->handle, record, byteCount);
    if (Simulated(ctx)) {
        DelayUs(100);
        return RecAck;
    }
    return AwaitRecordAnswer(ctx, recordNumber, deadline);
}

// Carries out a record as separate commands, first the address and then the data. The letter,
// length bytes and CRC of the record itself are not sent.
int32_t SendRecordPct(DownloadContext* ctx, uint32_t mode, uint32_t address, uint32_t length,
                      const uint8_t* record, uint32_t, uint32_t recordNumber) {
    if (ctx->imageKind != ImageTqc || ctx->dialect != DialectPercent) return ResBadArgument;
    switch (record[0]) {
    case 'E':
    case 'f': {
        char command[16];
        // The address gets six digits only when it needs more than 16 bits: 0x1234 becomes "A
        // 1234" and 0x12345 becomes "A 012345". A retry starts here again, so the address is set
        // anew before the data is repeated.
        int n = snprintf(command, sizeof command, (address & 0xFF0000) ? "%c %06x" : "%c %04x", 'A',
                         address);
        int32_t r = DeviceCommand(ctx, command, n, nullptr, 0, nullptr, 0, recordNumber);
        if (r != 0) return CommandFailure(r);
        return TransferPctData(ctx, mode, record[0], length, record + 6, recordNumber);
    }
    // The signature is only compared on this side, and the end record needs no command at all.
    case 'S': return CheckPctSignature(ctx, length, record + 6);
    case 'X': return ResOk;
    default: return RecBadType;
    }
}

// Writes one command with optional data, then reads the kind of answer its letter calls for. The
// result is 0 after an acknowledgement, otherwise the number of bytes stored in reply; failures
// are negative, so they cannot be mistaken for a count.
int32_t DeviceCommand(DownloadContext* ctx, const char* command, int commandLength,
                      const uint8_t* data, int dataLength, uint8_t* reply, int replyLength,
                      uint32_t recordNumber) {
    if (commandLength <= 0) return 0;
    PortHandle h = ctx->handle;
    if (h == InvalidPort) return -1;
    char letter = command[0];
    // These letters are answered by a single 'A' or 'N'. Replies to "SVef" come as pairs of
    // hexadecimal digits, and those to any other letter as raw bytes.
    bool ack = IsOneOf(letter, "ABXEF");
    bool counted = letter == 'S';
    bool hex = counted || IsOneOf(letter, "Vef");
    FlushComInput(ctx);
    Deadline deadline(kAnswerTimeoutMs);
    Serial().Write(h, command, static_cast<size_t>(commandLength));
    // The carriage return is added only when the command does not already end in one.
    if (command[commandLength - 1] != '\r') Serial().Write(h, "\r", 1);
    if (dataLength > 0 && (letter == 'E' || letter == 'F')) {
        // The extra character is for the terminator that BytesToHex writes; it is not sent. Two
        // bytes 0A FF go out as the four characters "0aff".
        std::vector<char> text(2 * static_cast<size_t>(dataLength) + 1);
        BytesToHex(data, dataLength, text.data());
        Serial().Write(h, text.data(), 2 * static_cast<size_t>(dataLength));
    } else if (dataLength > 0) {
        Serial().Write(h, data, static_cast<size_t>(dataLength));
    }
    DrainComOutput(h);
    // A simulated device answers every character read with 'A'.
    auto next = [&]() { return Simulated(ctx) ? 'A' : ReadByteUntil(h, deadline, true); };
    int c = 0;
    int32_t status = 0;
    // Without a reply buffer nothing is read for a command that has no acknowledgement, and the
    // result is 0.
    int want = reply ? replyLength : 0;
    int stored = 0;
    if (ack) {
        c = next();
        status = c == PortLost ? RecPortLost
                 : c < 0       ? RecNoResponse
                 : c == 'A'    ? 0
                 : c == 'N'    ? RecNak
                               : RecUnexpected;
    } else {
        while (stored < want) {
            int high = next();
            c = high;
            // The second digit is fetched only after a valid first one. Otherwise c keeps the
            // first byte, so the message below shows the byte that was wrong.
            if (hex && high >= 0 && IsHexDigit(high)) c = next();
            if (c < 0) {
                status = c == PortLost ? RecPortLost : RecNoResponse;
                break;
            }
            if (hex && (!IsHexDigit(high) || !IsHexDigit(c))) {
                status = RecUnexpected;
                break;
            }
            reply[stored] =
                static_cast<uint8_t>(hex ? HexDigitValue(high) * 16 + HexDigitValue(c) : c);
            // The first byte of an 'S' reply counts the bytes after it: 3 makes want 4. It can
            // only lower want, so the reply buffer is not overrun.
            if (counted && stored == 0 && reply[0] + 1 < want) want = reply[0] + 1;
            ++stored;
        }
    }
    if (status == RecUnexpected) {
        if (recordNumber)
            ReportMessage(ctx, "Unexpected device response (0x%02x), record %u\r\n.\r\n", c,
                          recordNumber);
        else
            ReportMessage(ctx, "Unexpected device response (0x%02x).\r\n", c);
    }
    // On a failure, reply may already hold the bytes read before it; the caller learns only the
    // status.
    if (status != 0) return -status;
    return ack ? 0 : stored;
}
