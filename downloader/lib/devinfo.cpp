/*
 * Asks the connected loader who it is and what its memory holds, and turns configuration items
 * into records for sending. The two dialects use different commands, so ctx->dialect must be
 * settled first; with none set, identity and memory reads come back empty. Memory reads leave
 * their result in ctx->reply, where the next read overwrites it. BuildConfigImage leaves its
 * records in ctx->data, which the context then owns and FreeDownloadContext releases.
 */
#include "downloader/lib/devinfo.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "downloader/lib/imagecheck.h"
#include "downloader/lib/imagesend.h"
#include "downloader/lib/session.h"

namespace {

// The text a simulated device identifies itself with.
const char kSimulatedIdentity[] = "TQ24 v1.2.3 0100,abcd";

// Copies at most 32 bytes or characters into the reply and terminates it.
int SetReply(DownloadContext* ctx, const void* data, int count) {
    // The reply holds 34 bytes, so 32 leave room for the terminator. The returned count matters
    // for raw bytes, which may contain zeros.
    int n = std::min(count, 32);
    memcpy(ctx->reply, data, static_cast<size_t>(n));
    ctx->reply[n] = '\0';
    return n;
}

// Reads from the '>' loader: "&<address>" answers the echo, then hexadecimal text.
int ReadMemoryGt(DownloadContext* ctx, uint32_t address, bool asText) {
    char command[16];
    char answer[100] = "";
    int length = snprintf(command, sizeof command, "%c%x\r", '&', address);
    QueryPrompt(ctx, command, length, answer, sizeof answer);
    const char* data = strchr(answer, '\n');
    // The first line is the echo, so the data starts after the newline. No newline, or no
    // hexadecimal digit behind it, counts as nothing read.
    if (!data || !IsHexDigit(static_cast<unsigned char>(data[1]))) return 0;
    ++data;
    if (asText) return SetReply(ctx, data, static_cast<int>(strlen(data)));
    uint8_t bytes[sizeof answer / 2];
    int n = HexToBytes(data, static_cast<int>(strlen(data)), bytes);
    return SetReply(ctx, bytes, n);
}

// Reads 16 bytes from the '%' loader: an address command, then 'e'.
int ReadMemoryPct(DownloadContext* ctx, uint32_t address, bool asText) {
    char command[24];
    int length = snprintf(command, sizeof command, "%c %04x\r", 'A', address);
    DeviceCommand(ctx, command, length, nullptr, 0, nullptr, 0, 0);
    WaitForPrompt(ctx->handle, 500, '\r', nullptr);
    uint8_t bytes[16];
    // The count is sent in hexadecimal: 16 goes out as "e 10".
    length = snprintf(command, sizeof command, "%c %x\r", 'e', 16);
    int n = DeviceCommand(ctx, command, length, nullptr, 0, bytes, sizeof bytes, 0);
    if (n < 1) return 0;
    if (!asText) return SetReply(ctx, bytes, n);
    char text[2 * sizeof bytes + 1];
    BytesToHex(bytes, n, text);
    return SetReply(ctx, text, 2 * n);
}

// Turns the raw identification answer into its text: no echo, one line.
void CleanIdentification(char*& text) {
    // The caller's pointer is moved forward within its own buffer, which is then edited in place.
    text = const_cast<char*>(SkipLeadingSpace(text));
    if (*text == 'I') text = const_cast<char*>(SkipLeadingSpace(text + 1));
    char* crlf = strstr(text, "\r\n");
    if (!crlf) return;
    // The prompt is not stored, so the end of the text counts like the prompt.
    if (crlf[2] == '>' || crlf[2] == '\0') {
        *crlf = '\0';
    } else {
        *crlf = ' ';
        // Two lines become one: "A\r\nB" turns into "A B". The extra byte moved is the terminator.
        memmove(crlf + 1, crlf + 2, strlen(crlf + 2) + 1);
    }
}

struct ConfigItem {
    int type;
    uint32_t address;  // fixed Persistent address; unused when the item gives one
    int dataBytes;
    bool givesAddress;
};

// The lettered types are followed by a two-byte address and then their data; the numbered ones
// carry data alone and take their address from here.
const ConfigItem kConfigItems[] = {
    {0, 6, 2, false},  {1, 14, 2, false}, {2, 16, 3, false}, {3, 19, 1, false},
    {4, 20, 1, false}, {'b', 0, 1, true}, {'w', 0, 2, true}, {'d', 0, 4, true},
};

const ConfigItem* FindConfigItem(int type) {
    for (const ConfigItem& item : kConfigItems)
        if (item.type == type) return &item;
    return nullptr;
}

// Appends one record of the chosen form.
void AppendConfigRecord(std::string& text, bool tqc, const uint8_t* data, int count,
                        uint32_t address, bool closing) {
    char record[64];
    int n = tqc ? FormatTqcRecord(record, data, count, address, closing ? 'X' : 'E')
                : FormatHexRecord(record, data, count, address, closing ? 1 : 0x56);
    text.append(record, static_cast<size_t>(n));
}

}  // namespace

// Sends a command and collects the answer up to '>', which is dropped. A timeout or a full buffer
// also ends it, and the result does not tell which. Returns the length, or -1 without a port or
// command.
int QueryPrompt(DownloadContext* ctx, const char* command, int length, char* reply, int room) {
    if (ctx->handle == InvalidPort || !command) return -1;
    Serial().Write(ctx->handle, command, static_cast<size_t>(length));
    DelayMs(25);
    // A simulated port gives no answer, so the reply stays as the caller filled it. It must
    // therefore be a terminated string on entry.
    if (ctx->flags & CtxSimulated) {
        FlushComInput(ctx);
        return static_cast<int>(strlen(reply));
    }
    Deadline deadline(250);
    int n = 0;
    while (n < room - 1) {
        int c = ReadByteUntil(ctx->handle, deadline, true);
        if (c < 0 || c == '>') break;
        reply[n++] = static_cast<char>(c);
    }
    reply[n] = '\0';
    return n;
}

int32_t QueryDeviceId(DownloadContext* ctx, bool report) {
    if (ctx->handle == InvalidPort) return 1;
    char buffer[100] = "";
    // Filled in beforehand because QueryPrompt leaves the buffer alone when simulated. The '%'
    // query empties it first, so this text serves the '>' dialect.
    if (ctx->flags & CtxSimulated) strcpy(buffer, kSimulatedIdentity);
    if (ctx->dialect == DialectGt)
        QueryPrompt(ctx, "I\r", 2, buffer, sizeof buffer);
    else if (ctx->dialect == DialectPercent)
        QueryDeviceInfo(ctx, buffer, sizeof buffer);
    else
        buffer[0] = '\0';
    char* text = buffer;
    CleanIdentification(text);
    // The name ends at the first space and is cut to 9 characters: "TQ24 v1.2.3" gives "TQ24".
    size_t idLength = std::min<size_t>(strcspn(text, " "), 9);
    memcpy(ctx->deviceId, text, idLength);
    ctx->deviceId[idLength] = '\0';
    // A device that gave no identification has nothing to report.
    if (report && ctx->deviceId[0]) ReportMessage(ctx, "%s", text);
    // Success here does not mean that the device answered; an empty deviceId shows that it did
    // not.
    return 0;
}

int QueryDeviceInfo(DownloadContext* ctx, char* text, int room) {
    text[0] = '\0';
    if (ctx->dialect != DialectPercent || room < 25) return 0;
    std::string info;
    uint8_t signature[50];
    int n = DeviceCommand(ctx, "S", 1, nullptr, 0, signature, sizeof signature, 0);
    // The first byte of the answer is left out: 03 12 34 gives "1234".
    for (int i = 1; i < n; ++i) {
        char pair[3];
        BytesToHex(&signature[i], 1, pair);
        info += pair;
    }
    // The signature is the device's identity: without it the device did not identify
    // itself, and its version alone must not pass for a name.
    if (info.empty()) return 0;
    uint8_t version[2];
    char part[32];
    if (DeviceCommand(ctx, "V", 1, nullptr, 0, version, sizeof version, 0) == 2) {
        snprintf(part, sizeof part, " v%u.%u", version[0], version[1]);
        info += part;
    }
    if (ReadDeviceMemory(ctx, 0, false) > 0) {
        const uint8_t* r = reinterpret_cast<const uint8_t*>(ctx->reply);
        // Both words are stored low byte first: 34 12 prints as 1234.
        snprintf(part, sizeof part, " %04x,%04x", r[8] | r[9] << 8, r[10] | r[11] << 8);
        info += part;
    }
    size_t length = std::min(info.size(), static_cast<size_t>(room - 1));
    memcpy(text, info.data(), length);
    text[length] = '\0';
    return static_cast<int>(length);
}

// Returns how many bytes or characters are in ctx->reply, at most 32, or 0 when nothing was read.
int ReadDeviceMemory(DownloadContext* ctx, uint32_t address, bool asText) {
    if (ctx->dialect == DialectGt) return ReadMemoryGt(ctx, address, asText);
    if (ctx->dialect == DialectPercent) return ReadMemoryPct(ctx, address, asText);
    return 0;
}

// Tries a plain memory read first and, on the '>' loader, falls back to sending a read record.
// Either way the reply arrives as digits and is turned into raw bytes at the end, with their
// number in count.
int32_t ReadPersistentChunk(DownloadContext* ctx, uint32_t address, int* count) {
    *count = 0;
    if (ReadDeviceMemory(ctx, address, true) <= 0) {
        if (ctx->dialect != DialectGt) return ResBadArgument;
        // The loader answers a read record with the digits of 16 bytes.
        char image[48];
        // For address 0x10 the image is ":0000105a96" and ":00000001ff", each with a newline: 24
        // characters and a terminator.
        int n = FormatHexRecord(image, nullptr, 0, address, 0x5A);
        n += FormatHexRecord(image + n, nullptr, 0, 0, 1);
        // Cleared so that digits of an earlier reply cannot be taken for this answer.
        memset(ctx->reply, 0, sizeof ctx->reply);
        ctx->imageKind = ImageText;
        ctx->data = image;
        ctx->dataLength = n;
        ctx->dataAllocated = false;
        ctx->recordCount = 2;
        int32_t result = SendImage(ctx, ModeDownload | ModeQuiet);
        // The image lives on this function's stack, so the context must let go of it before any
        // return.
        ctx->data = nullptr;
        ctx->dataLength = 0;
        if (result != ResOk) return result;
    }
    uint8_t bytes[16];
    int n = HexToBytes(ctx->reply, 32, bytes);
    memcpy(ctx->reply, bytes, static_cast<size_t>(n));
    *count = n;
    return ResOk;
}

// The '%' dialect is taken to support these records without asking. Otherwise the line after the
// echo must start with 'Y'; silence, as from a simulated device, means plain hexadecimal records.
bool ProbeRecordSupport(DownloadContext* ctx) {
    if (ctx->dialect == DialectPercent) return true;
    char answer[50] = "";
    QueryPrompt(ctx, "?\r", 2, answer, sizeof answer);
    const char* second = strchr(answer, '\n');
    return second && second[1] == 'Y';
}

int32_t CheckConfigLength(const DownloadContext* ctx, int32_t size) {
    if (size <= MaxConfigLength) return ResOk;
    ReportMessage(ctx, "configuration data too long - %d bytes\n", size);
    return ResBadConfig;
}

// Walks the packed items, writes one record for each and adds a closing record. The context's
// image is replaced only once the new one is complete, so a failure leaves the earlier one in
// place.
int32_t BuildConfigImage(DownloadContext* ctx, const uint8_t* data, int32_t size) {
    if (!data || size <= 0) return ResBadArgument;
    if (int32_t result = CheckConfigLength(ctx, size); result != ResOk) return result;
    // Room for the worst case: an "// TQC" record of 18 characters per 2-byte item and
    // the closing record, so that valid data never overflows.
    size_t n = static_cast<size_t>(size);
    // A 2-byte item makes 18 characters, hence 9 per input byte, and the closing record takes 16.
    // For 4 bytes the largest term is 56, so 76 are reserved.
    size_t room = std::max({32 * ((n + 15) / 16) + 24, 2 * n + 30, 9 * n + 16}) + 20;
    std::string text;
    try {
        text.reserve(room);
    } catch (const std::bad_alloc&) {
        return ResOutOfMemory;
    }
    // Asked once, so that the whole image has one form.
    bool tqc = ProbeRecordSupport(ctx);
    int32_t records = 0;
    for (int32_t pos = 0; pos < size;) {
        const ConfigItem* item = FindConfigItem(data[pos]);
        // The type determines an item's length, so an unknown one cannot be skipped.
        if (!item) {
            ReportMessage(ctx, "unexpected configuration data type - %u\n", data[pos]);
            return ResBadConfig;
        }
        // A 'w' item needs 1 + 2 + 2 = 5 bytes, with its data at offset 3. The length is checked
        // before address or data is read.
        int need = 1 + (item->givesAddress ? 2 : 0) + item->dataBytes;
        if (size - pos < need) {
            ReportMessage(ctx, "missing configuration data - %u bytes\n",
                          static_cast<unsigned>(size - pos));
            return ResBadConfig;
        }
        uint32_t address = item->givesAddress ? data[pos + 1] | data[pos + 2] << 8 : item->address;
        AppendConfigRecord(text, tqc, data + pos + need - item->dataBytes, item->dataBytes, address,
                           false);
        ++records;
        pos += need;
    }
    AppendConfigRecord(text, tqc, nullptr, 0, 0, true);
    ++records;
    // Allocated with malloc because FreeDownloadContext releases it with free.
    char* image = static_cast<char*>(malloc(text.size() + 1));
    if (!image) return ResOutOfMemory;
    memcpy(image, text.c_str(), text.size() + 1);
    if (ctx->dataAllocated) free(ctx->data);
    ctx->data = image;
    ctx->dataLength = static_cast<int32_t>(text.size());
    ctx->dataAllocated = true;
    ctx->imageKind = tqc ? ImageTqc : ImageText;
    ctx->recordCount = records;
    return ResOk;
}

// Writes up to 16 data bytes as one line and returns its length without the terminator. A larger
// count returns 0 and leaves out untouched. The longest line is 44 characters.
int FormatHexRecord(char* out, const uint8_t* data, int count, uint32_t address, int type) {
    if (count > 16) return 0;
    address &= 0xFFFF;
    int n = sprintf(out, ":%02x%04x%02x", count, address, type);
    unsigned sum = static_cast<unsigned>(count) + (address >> 8) + (address & 0xFF) +
                   static_cast<unsigned>(type);
    for (int i = 0; i < count; ++i) {
        n += sprintf(out + n, "%02x", data[i]);
        sum += data[i];
    }
    // The checksum brings the sum of all the record's bytes to 0 modulo 256: a sum of 1 gives ff.
    // The outer mask turns 0x100 into 00 when the sum is already a multiple of 256.
    n += sprintf(out + n, "%02x\n", (0x100 - (sum & 0xFF)) & 0xFF);
    return n;
}

// Like FormatHexRecord, but with a 24-bit address, a four-digit count and a CRC. The line takes 16
// characters plus two for each data byte, so at most 48.
int FormatTqcRecord(char* out, const uint8_t* data, int count, uint32_t address, char letter) {
    if (count > 16) return 0;
    address &= 0xFFFFFF;
    // The CRC runs over these binary values, not over the digits printed for them.
    const uint8_t head[6] = {
        static_cast<uint8_t>(letter),       static_cast<uint8_t>(address >> 16),
        static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address),
        static_cast<uint8_t>(count >> 8),   static_cast<uint8_t>(count)};
    uint16_t crc = 0;
    for (uint8_t byte : head) crc = Crc16Step(byte, crc);
    int n = sprintf(out, "%c%06x%04x", letter, address, count);
    for (int i = 0; i < count; ++i) {
        n += sprintf(out + n, "%02x", data[i]);
        crc = Crc16Step(data[i], crc);
    }
    // Two zero bytes pass through the CRC after the data but are not written to the record.
    crc = Crc16Step(0, Crc16Step(0, crc));
    n += sprintf(out + n, "%04x\n", crc);
    return n;
}
