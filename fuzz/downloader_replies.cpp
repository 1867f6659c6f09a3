// The downloader's reading of a device's replies. The first bytes of the input choose
// an operation and its flags: a download (text or "// TQC" image, verified or not), an
// identification, a configuration, a Persistent read or a firmware update; the rest are
// the replies of a simulated device, one for each of the host's turns (see
// device_line.h). The device speaks the '>' or the '%' dialect by the prompt it sends.
//
// Beyond not failing, the downloader must never report a success that the device did
// not give: in every transfer each record's last transmission was acknowledged and
// every record was sent, a '%' verification read back the record's own data, an
// identification is text the device sent, and Persistent bytes are digits it sent.
// A breach aborts with what was wrong.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/util/crc16.h"
#include "downloader/lib/context.h"
#include "downloader/lib/devinfo.h"
#include "downloader/lib/operations.h"
#include "fuzz/device_line.h"
#include "fuzz/scratch_file.h"

namespace {

// The serial layer of the simulated device: writes go onto the line, reads come from
// the device's replies, and waiting moves the line's clock.
class LinePort : public SerialIo {
public:
    explicit LinePort(fuzz::DeviceLine& line) : line_(line), previous_(SetSerialIo(this)) {}
    ~LinePort() override { SetSerialIo(previous_); }
    LinePort(const LinePort&) = delete;
    LinePort& operator=(const LinePort&) = delete;

    PortHandle Open(const char*) override { return InvalidPort; }
    void Close(PortHandle) override {}
    bool Configure(PortHandle, const char*) override { return true; }
    bool SetBaud(PortHandle, uint32_t baud) override {
        baud_ = baud;
        return true;
    }
    uint32_t GetBaud(PortHandle) override { return baud_; }
    bool SetLine(PortHandle, ModemLine, bool) override {
        line_.HostSignalled();
        return true;
    }
    int32_t InputCount(PortHandle) override {
        return line_.Dead() ? -1 : static_cast<int32_t>(line_.Pending());
    }
    int32_t OutputCount(PortHandle) override { return 0; }
    int32_t Read(PortHandle, uint8_t* buffer, int32_t room) override {
        return room <= 0 ? 0 : static_cast<int32_t>(line_.Take(buffer, size_t(room)));
    }
    bool Write(PortHandle, const void* data, size_t count) override {
        if (line_.Dead()) return false;
        line_.HostWrote(data, count);
        return true;
    }
    bool WaitInput(PortHandle, int milliseconds) override {
        return line_.Wait(static_cast<unsigned>(milliseconds));
    }

private:
    fuzz::DeviceLine& line_;
    SerialIo* previous_;
    uint32_t baud_ = 19200;
};

[[noreturn]] void Breach(const char* what) {
    fprintf(stderr, "downloader_replies: %s\n", what);
    abort();
}

std::vector<uint8_t> Pattern(size_t count, uint8_t seed) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(seed + 7 * i);
    return bytes;
}

// One data record of the images: its "// TQC" letter, address and bytes.
struct Record {
    char letter;
    uint32_t address;
    std::vector<uint8_t> data;
};

const std::vector<Record>& ImageRecords() {
    static const std::vector<Record> records = {
        {'E', 0x20, Pattern(4, 0x31)},
        {'f', 0x00, Pattern(16, 0x52)},
        {'f', 0x10, Pattern(16, 0x93)},
    };
    return records;
}

std::string HexRecord(const std::vector<uint8_t>& data, uint32_t address, int type) {
    char line[64];
    int n = FormatHexRecord(line, data.data(), static_cast<int>(data.size()), address, type);
    return std::string(line, size_t(n));
}

std::string TqcRecord(const std::vector<uint8_t>& data, uint32_t address, char letter) {
    char line[64];
    int n = FormatTqcRecord(line, data.data(), static_cast<int>(data.size()), address, letter);
    return std::string(line, size_t(n));
}

const std::vector<uint8_t> kDeviceName = {'T', 'Q', '2', '4'};

// A text image: device name and version records, then the records' data.
std::string TextImage() {
    std::vector<uint8_t> name = kDeviceName;
    name.push_back(0);
    std::string text = HexRecord(name, 0, 0x59) + HexRecord({1, 0, 0}, 0, 0x58);
    for (const Record& r : ImageRecords())
        text += HexRecord(r.data, r.address, r.letter == 'E' ? 0x56 : 0x00);
    return text + HexRecord({}, 0, 0x01);
}
constexpr size_t kTextRecordsSent = 5;  // all but the name

std::string TqcImage() {
    std::string text = "// TQC\n// Target Device:    TQ24\n" + TqcRecord(kDeviceName, 0, 'S');
    for (const Record& r : ImageRecords()) text += TqcRecord(r.data, r.address, r.letter);
    return text + TqcRecord({}, 0, 'X');
}
constexpr size_t kTqcRecordsSent = 5;  // the '>' loader takes every record

// Configuration items: a fixed one, a byte and a word at addresses of their own.
const std::vector<uint8_t> kConfig = {0, 0x34, 0x12, 'b', 0x40, 0x00, 0x5A, 'w', 0x42, 0x00, 1, 2};
constexpr size_t kConfigRecords = 4;  // three items and the closing record

// An update file of two records and its final record.
const std::vector<std::vector<uint8_t>>& UpdateRecords() {
    static const std::vector<std::vector<uint8_t>> records = {Pattern(16, 0x11), Pattern(8, 0x77)};
    return records;
}

std::string UpdateFile() {
    std::string digits;
    for (const std::vector<uint8_t>& r : UpdateRecords()) {
        char part[8];
        snprintf(part, sizeof part, "%04X", static_cast<unsigned>(r.size()));
        digits += part;
        for (uint8_t b : r) {
            snprintf(part, sizeof part, "%02X", b);
            digits += part;
        }
    }
    uint16_t crc = 0;
    for (char c : digits) Crc16Update(crc, static_cast<uint8_t>(c));
    char final[16];
    snprintf(final, sizeof final, "0000%04X", crc);
    return "# firmware\n" + digits + final + "\n";
}

std::string FileOf(const char* name, const std::string& text) {
    return fuzz::ScratchFile(reinterpret_cast<const uint8_t*>(text.data()), text.size(), name);
}

// What the host sent, by what the device owes it.
enum class Sent {
    Other,
    Start,         // 'L' or 'V' of the '>' loader: an 'A' among the answer
    PctStart,      // the escape that starts a '%' transfer
    TextRecord,    // the first of 'A', 'N', 'V' answers
    BinaryRecord,  // the first byte but white space answers
    PctCommand,    // 'A', 'E' or 'F': the first byte answers
    PctRead,       // 'e' or 'f': the record's data as digits
    UpdateRecord,  // the first byte answers: 'A', 'E' or 'R' accept
};

Sent Classify(const std::string& s) {
    auto byte = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
    if (s.size() == 2 && (s[0] == 'L' || s[0] == 'V') && (s[1] == '\n' || s[1] == '\r'))
        return Sent::Start;
    if (s == "\x1b") return Sent::PctStart;
    if (!s.empty() && s[0] == ':') return Sent::TextRecord;
    if (s.size() >= 8 && strchr("SEFfX", s[0]) && s.size() == 8u + byte(4) * 256u + byte(5))
        return Sent::BinaryRecord;
    if (s.size() >= 2 && s[1] == ' ' && strchr("AEF", s[0])) return Sent::PctCommand;
    if (s.size() >= 2 && s[1] == ' ' && strchr("ef", s[0])) return Sent::PctRead;
    if (s.size() > 2 && byte(0) * 256u + byte(1) == s.size() - 2) return Sent::UpdateRecord;
    return Sent::Other;
}

bool IsWhiteByte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The first byte of the answer that is not skipped, or 0.
char FirstAnswer(const std::string& answer, bool (*skipped)(char)) {
    for (char c : answer)
        if (!skipped(c)) return c;
    return 0;
}

std::string LowerHex(const std::vector<uint8_t>& bytes) {
    std::string text;
    char pair[3];
    for (uint8_t b : bytes) {
        snprintf(pair, sizeof pair, "%02x", b);
        text += pair;
    }
    return text;
}

std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The data a '%' read command of the letter must give back after "A <address>".
const Record* RecordAt(char space, uint32_t address) {
    for (const Record& r : ImageRecords())
        if ((r.letter == 'E') == (space == 'e') && r.address == address) return &r;
    return nullptr;
}

// Whether the answer to one message, its last transmission, gives what success needs.
bool Acknowledged(Sent kind, const std::string& sent, const std::string& answer,
                  uint32_t address) {
    switch (kind) {
    case Sent::Start: return answer.find('A') != std::string::npos;
    case Sent::TextRecord:
        return FirstAnswer(answer, [](char c) { return !strchr("ANV", c) || c == 0; }) == 'A';
    case Sent::BinaryRecord: return FirstAnswer(answer, IsWhiteByte) == 'A';
    case Sent::PctCommand: return !answer.empty() && answer[0] == 'A';
    case Sent::PctRead: {
        const Record* r = RecordAt(sent[0], address);
        std::string want = r ? LowerHex(r->data) : std::string("?");
        return Lower(answer.substr(0, want.size())) == want;
    }
    case Sent::UpdateRecord: return !answer.empty() && strchr("AER", answer[0]);
    default: return true;
    }
}

bool IsData(Sent kind, const std::string& sent) {
    return kind == Sent::TextRecord || kind == Sent::BinaryRecord || kind == Sent::PctRead ||
           kind == Sent::UpdateRecord || (kind == Sent::PctCommand && sent[0] != 'A');
}

// One message the host sent: what it owes, the '%' address set before it, and what
// tells its transmissions apart from other messages.
struct Message {
    Sent kind;
    uint32_t address;
    std::string key;
};

std::vector<Message> Messages(const std::vector<fuzz::Exchange>& exchanges) {
    std::vector<Message> messages;
    uint32_t address = 0;
    for (const fuzz::Exchange& e : exchanges) {
        Sent kind = Classify(e.sent);
        if (kind == Sent::PctCommand && e.sent[0] == 'A')
            address = static_cast<uint32_t>(strtoul(e.sent.c_str() + 2, nullptr, 16));
        // Reads of records of one length differ only by the address.
        std::string key = kind == Sent::PctRead ? std::to_string(address) + e.sent : e.sent;
        messages.push_back({kind, address, key});
    }
    return messages;
}

bool IsStart(Sent kind) { return kind == Sent::Start || kind == Sent::PctStart; }

// The transfers of a successful operation: from each start to the next, every message
// whose last transmission it is was acknowledged. Answers the number of distinct data
// messages of each transfer that sent any. An update has no starts: it is one transfer.
std::vector<size_t> CheckTransfers(const std::vector<fuzz::Exchange>& exchanges,
                                   bool updateOnly) {
    const std::vector<Message> messages = Messages(exchanges);
    std::vector<size_t> counts;
    // What the host says before its first start belongs to no transfer.
    bool inTransfer = updateOnly;
    size_t data = 0;
    for (size_t i = 0; i < messages.size(); ++i) {
        const Message& m = messages[i];
        if (updateOnly && m.kind != Sent::UpdateRecord) continue;
        if (!updateOnly && IsStart(m.kind)) {
            if (data > 0) counts.push_back(data);
            data = 0;
            inTransfer = true;
        }
        if (!inTransfer) continue;
        // A transmission that is repeated later in the transfer was not the last one.
        bool repeated = false;
        for (size_t j = i + 1; j < messages.size() && !repeated; ++j) {
            if (!updateOnly && IsStart(messages[j].kind)) break;
            repeated = messages[j].key == m.key;
        }
        if (repeated) continue;
        const fuzz::Exchange& e = exchanges[i];
        if (!Acknowledged(m.kind, e.sent, e.answer, m.address))
            Breach(("success, but this message was never acknowledged: " + e.sent).c_str());
        if (IsData(m.kind, e.sent)) ++data;
    }
    if (data > 0) counts.push_back(data);
    return counts;
}

void ExpectTransfers(const std::vector<size_t>& counts, size_t passes, size_t records) {
    if (counts.size() != passes) Breach("success, but a transfer is missing");
    for (size_t count : counts)
        if (count != records) Breach("success, but not every record was sent");
}

// The hexadecimal digits the device sent, in lower case.
std::string DigitsSent(const fuzz::DeviceLine& line) {
    std::string digits;
    for (char c : Lower(line.AllAnswers()))
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) digits += c;
    return digits;
}

// Persistent bytes read with success are digits the device sent, chunk by chunk in order.
void CheckPersistent(const fuzz::DeviceLine& line, const uint8_t* buffer, int32_t length) {
    std::string digits = DigitsSent(line);
    size_t from = 0;
    for (int32_t done = 0; done < length; done += 16) {
        int32_t take = std::min<int32_t>(16, length - done);
        std::string want = LowerHex(std::vector<uint8_t>(buffer + done, buffer + done + take));
        size_t at = digits.find(want, from);
        if (at == std::string::npos) Breach("Persistent bytes that the device never sent");
        from = at + want.size();
    }
}

enum Operation { TextDownload, TqcDownload, Identify, Configure, Persistent, Update, Operations };

// The caller's flags from the bits of one input byte.
uint32_t FlagsOf(uint8_t bits) {
    uint32_t flags = TQF_HANDLE;
    if (bits & 0x01) flags |= TQF_VERIFY;
    if (!(bits & 0x02)) flags |= TQF_ATN_CHAR;
    if (!(bits & 0x04)) flags |= TQF_NO_SPEED_CHANGE;
    if (bits & 0x08) flags |= TQF_CHECK_ID;
    if (bits & 0x10) flags |= TQF_REPORT_ID;
    if (bits & 0x20) flags |= TQF_ATN_INVERTED;
    if (bits & 0x40) flags |= TQF_ATN_RTS;
    if (bits & 0x80) flags |= TQF_STAY_IN_LOADER;
    return flags;
}

constexpr uintptr_t kPort = 7;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string textImage = FileOf("image.hex", TextImage());
    static const std::string tqcImage = FileOf("image.tqc", TqcImage());
    static const std::string updateFile = FileOf("update.txt", UpdateFile());
    if (size < 3) return 0;
    const Operation op = static_cast<Operation>(data[0] % Operations);
    const uint32_t flags = FlagsOf(data[1]);
    const uint8_t extra = data[2];
    fuzz::DeviceLine line(data + 3, size - 3);
    LinePort port(line);
    DownloadContext ctx;
    InitDownloadContext(&ctx, nullptr, nullptr, nullptr, nullptr);
    const size_t passes = (flags & TQF_VERIFY) ? 2 : 1;
    switch (op) {
    case TextDownload:
    case TqcDownload: {
        bool text = op == TextDownload;
        if (DownloadImageFile(&ctx, (text ? textImage : tqcImage).c_str(), kPort,
                              flags | TQF_DOWNLOAD) != ResOk)
            break;
        size_t records = text                            ? kTextRecordsSent
                         : ctx.dialect == DialectPercent ? ImageRecords().size()
                                                         : kTqcRecordsSent;
        ExpectTransfers(CheckTransfers(line.Exchanges(), false), passes, records);
        break;
    }
    case Identify:
        if (IdentifyDeviceCore(&ctx, kPort, flags) != ResOk) break;
        if (!ctx.deviceId[0] || Lower(line.AllAnswers()).find(Lower(ctx.deviceId)) ==
                                    std::string::npos)
            Breach("an identification that the device never sent");
        break;
    case Configure:
        if (ConfigureDeviceCore(&ctx, kConfig.data(), static_cast<int32_t>(kConfig.size()), kPort,
                                flags) != ResOk)
            break;
        // The '%' loader takes no closing record.
        ExpectTransfers(CheckTransfers(line.Exchanges(), false), 1,
                        ctx.dialect == DialectPercent ? kConfigRecords - 1 : kConfigRecords);
        break;
    case Persistent: {
        uint8_t buffer[48];
        int32_t length = 1 + extra % 48;
        if (ReadPersistentCore(&ctx, kPort, flags, extra & 0xF0, length, buffer) == ResOk)
            CheckPersistent(line, buffer, length);
        break;
    }
    case Update:
        // The update's own flags take the low byte.
        if (UpdateFirmwareCore(&ctx, updateFile.c_str(), kPort, (flags & ~0xFFu) | (extra & 3)) !=
            ResOk)
            break;
        ExpectTransfers(CheckTransfers(line.Exchanges(), true), 1, UpdateRecords().size());
        break;
    case Operations: break;
    }
    return 0;
}
