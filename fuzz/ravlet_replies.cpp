// ravlet's reading of the ROM loader's SLIP frames and of the flash reader's frames.
// The first bytes of the input choose an operation: connecting (with a reset mode),
// the flash id, the MAC address, a flash read, an image written, an erase or a start
// of the application; the rest are the replies of a simulated loader, one for each of
// the host's turns (see device_line.h).
//
// Beyond not failing, ravlet must never report a success that the loader did not give:
// every request's last transmission was answered by a success frame for its command,
// every block of an image was sent, a register value is the one answered, and a flash
// read holds the blocks the reader sent under the CRC it sent. A breach aborts with
// what was wrong.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/device_line.h"
#include "ravlet/bytes.h"
#include "ravlet/esp_loader.h"

namespace {

// The serial channel of the simulated loader: writes go onto the line, input comes
// from the loader's replies, and waiting moves the line's clock.
class LineChannel : public SerialChannel {
public:
    explicit LineChannel(fuzz::DeviceLine& line) : line(line) {}
    bool IsOpen() const override { return true; }
    int Write(const uint8_t* bytes, size_t count) override {
        if (line.Dead()) return -1;
        line.HostWrote(bytes, count);
        return 0;
    }
    int SetModemLines(uint16_t) override {
        line.HostSignalled();
        return 0;
    }
    int SendBreak(unsigned) override {
        line.HostSignalled();
        return 0;
    }
    int PortPending() override { return int(line.Pending()); }
    int PortRead(uint8_t* bytes, size_t count) override { return int(line.Take(bytes, count)); }
    void PortFlush() override { line.Discard(); }
    int PortPoll(unsigned milliseconds) override {
        if (!line.Wait(milliseconds)) return -1;
        return line.Pending() > 0 ? 1 : 0;
    }

private:
    fuzz::DeviceLine& line;
};

[[noreturn]] void Breach(const char* what) {
    fprintf(stderr, "ravlet_replies: %s\n", what);
    abort();
}

constexpr uint8_t kEnd = 0xC0;
constexpr uint8_t kEsc = 0xDB;

// The next frame of the bytes from the position: an end marker, the bytes with their
// escapes undone, an end marker. False when the bytes there are no such frame.
bool NextFrame(const std::string& bytes, size_t& at, std::vector<uint8_t>& frame) {
    frame.clear();
    if (at >= bytes.size() || uint8_t(bytes[at]) != kEnd) return false;
    for (size_t i = at + 1; i < bytes.size(); ++i) {
        uint8_t b = uint8_t(bytes[i]);
        if (b == kEnd) {
            at = i + 1;
            return true;
        }
        if (b == kEsc) {
            if (++i == bytes.size()) return false;
            uint8_t next = uint8_t(bytes[i]);
            if (next != 0xDC && next != 0xDD) return false;
            b = next == 0xDC ? kEnd : kEsc;
        }
        frame.push_back(b);
    }
    return false;
}

// The command of a request the host sent, or 0 for anything else.
uint8_t RequestCommand(const std::string& sent) {
    size_t at = 0;
    std::vector<uint8_t> frame;
    if (!NextFrame(sent, at, frame) || frame.size() < 8 || frame[0] != 0) return 0;
    return frame[1];
}

// Whether the answer begins with the loader's success frame for the command; its
// value then, and where the frame ends.
bool AnswersSuccess(const std::string& answer, uint8_t command, uint32_t* value, size_t* end) {
    size_t at = 0;
    std::vector<uint8_t> f;
    if (!NextFrame(answer, at, f) || f.size() < 8 || f[0] != 1 || f[1] != command) return false;
    size_t length = Get16(&f[2]);
    if (f.size() != 8 + length || length != 2 || f[8] != 0 || f[9] != 0) return false;
    if (value) *value = Get32(&f[4]);
    if (end) *end = at;
    return true;
}

// Every request of a successful operation whose last transmission it is was answered
// with success; answers the distinct requests of the command sent.
size_t CheckRequests(const std::vector<fuzz::Exchange>& exchanges, uint8_t counted) {
    size_t count = 0;
    for (size_t i = 0; i < exchanges.size(); ++i) {
        uint8_t command = RequestCommand(exchanges[i].sent);
        if (command == 0) continue;
        bool repeated = false;
        for (size_t j = i + 1; j < exchanges.size() && !repeated; ++j)
            repeated = exchanges[j].sent == exchanges[i].sent;
        if (repeated) continue;
        if (!AnswersSuccess(exchanges[i].answer, command, nullptr, nullptr))
            Breach("success, but a request was never answered with success");
        if (command == counted) ++count;
    }
    return count;
}

// The value the last request was answered with.
uint32_t LastValue(const std::vector<fuzz::Exchange>& exchanges, uint8_t command) {
    uint32_t value = 0;
    if (exchanges.empty() || !AnswersSuccess(exchanges.back().answer, command, &value, nullptr))
        Breach("success, but the last request was never answered with success");
    return value;
}

// CRC-32 (reflected, polynomial 0x04C11DB7), as a table.
uint32_t Crc32(const std::vector<uint8_t>& bytes) {
    static const std::vector<uint32_t> table = [] {
        std::vector<uint32_t> t(256);
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// A flash read that succeeded: after the answer to the reader's start come its blocks
// and the CRC of them, and the stream holds the blocks' first bytes.
void CheckFlashRead(const std::vector<fuzz::Exchange>& exchanges, DataStream& stream,
                    uint32_t size) {
    size_t at = 0;
    if (exchanges.empty() || !AnswersSuccess(exchanges.back().answer, kMemEnd, nullptr, &at))
        Breach("success, but the flash reader was never started");
    const std::string& answer = exchanges.back().answer;
    uint32_t blockSize = size <= kFlashBlockSize ? size : kFlashBlockSize;
    std::vector<uint8_t> all, frame;
    for (uint32_t sent = 0; sent < size; sent += blockSize) {
        if (!NextFrame(answer, at, frame) || frame.size() != blockSize)
            Breach("success, but a block of the flash read is missing");
        all.insert(all.end(), frame.begin(), frame.end());
    }
    if (!NextFrame(answer, at, frame) || frame.size() != 4 || Get32(frame.data()) != Crc32(all))
        Breach("success, but the flash read's CRC was not sent");
    std::vector<uint8_t> held(size + 1);
    stream.Seek(0, SEEK_SET);
    if (stream.Read(held.data(), 1, held.size()) != size ||
        !std::equal(all.begin(), all.begin() + size, held.begin()))
        Breach("success, but the flash read holds other bytes than the reader sent");
}

enum Operation { Connect, FlashId, ReadMac, ReadFlash, WriteImage, Erase, Operations };

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const Operation op = Operation(data[0] % Operations);
    const uint8_t first = data[1], second = data[2];
    fuzz::DeviceLine line(data + 3, size - 3);
    LineChannel channel(line);
    EspLoader loader(channel);
    loader.optionFlags |= kQuiet;
    loader.connected = op != Connect;
    switch (op) {
    case Connect:
        if (loader.Connect(first % (kResetDtrOnly + 1)) == 0) CheckRequests(line.Exchanges(), 0);
        break;
    case FlashId: {
        uint32_t id = 0;
        if (loader.FlashId(&id) != 0) break;
        CheckRequests(line.Exchanges(), 0);
        if (LastValue(line.Exchanges(), kReadReg) != id) Breach("a flash id never answered");
        break;
    }
    case ReadMac: {
        uint8_t mac[12];
        if (loader.ReadMac(mac, sizeof mac) == 0) CheckRequests(line.Exchanges(), 0);
        break;
    }
    case ReadFlash: {
        DataStream stream;
        stream.Open("flash", "v");
        uint32_t length = 1 + second * 8u;
        if (loader.ReadFlash(stream, first * 16u, length) != 0) break;
        CheckRequests(line.Exchanges(), 0);
        CheckFlashRead(line.Exchanges(), stream, length);
        break;
    }
    case WriteImage: {
        // An image of two blocks, the second one short.
        std::vector<uint8_t> image(kFlashBlockSize + 1 + second);
        for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i * 13 + first);
        DataStream stream;
        stream.Open("image", "v");
        stream.Write(image.data(), 1, image.size());
        uint32_t address = (first & 1) ? kSectorSize : 0;
        if (loader.WriteImage(stream, 0, uint32_t(image.size()), address, 0, 0) != 0) break;
        if (CheckRequests(line.Exchanges(), kFlashData) != 2)
            Breach("success, but not every block was sent");
        break;
    }
    case Erase: {
        int result = first % 3 == 0   ? loader.EraseRegion(kSectorSize * (second % 32), kSectorSize)
                     : first % 3 == 1 ? loader.RunApplication()
                                      : loader.EraseChip();
        if (result == 0) CheckRequests(line.Exchanges(), 0);
        break;
    }
    case Operations: break;
    }
    return 0;
}
