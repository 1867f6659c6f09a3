// Helpers of the downloader tests: image files, callbacks that record, and a port
// opened on a simulated device.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/util/crc16.h"
#include "downloader/lib/context.h"
#include "downloader/lib/mavrindll.h"
#include "downloader/lib/session.h"
#include "downloader/lib/tests/tqsim.h"
#include "testing/support/files.h"

namespace harness {

// A temporary directory, removed with its files, and files written into it.
class TempDir : public vdtest::ScratchDir {
public:
    TempDir() : ScratchDir("mavrin-test") {}
    std::string Write(const std::string& name, const std::string& text) {
        std::string path = *this / name;
        vdtest::WriteText(path, text);
        return path;
    }
};

inline std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

// One text record line (with its line end).
inline std::string HexLine(int type, uint32_t address, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(data.size()),
                                  static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address),
                                  static_cast<uint8_t>(type)};
    bytes.insert(bytes.end(), data.begin(), data.end());
    uint8_t sum = 0;
    for (uint8_t b : bytes) sum = static_cast<uint8_t>(sum + b);
    bytes.push_back(static_cast<uint8_t>(-sum));
    return ":" + Hex(bytes) + "\n";
}

// A TQVM text image: device name, version, code, the Persistent header with the code's
// size and CRC, end record.
inline std::string TextImage(const std::vector<uint8_t>& code, const std::string& device = "TQ24",
                             std::vector<uint8_t> version = {1, 0, 0}) {
    std::vector<uint8_t> name(device.begin(), device.end());
    name.push_back(0);
    std::string text = HexLine(0x59, 0, name) + HexLine(0x58, 0, version);
    for (size_t i = 0; i < code.size(); i += 16)
        text += HexLine(
            0, static_cast<uint32_t>(i),
            std::vector<uint8_t>(code.begin() + static_cast<long>(i),
                                 code.begin() + static_cast<long>(std::min(i + 16, code.size()))));
    uint16_t crc = 0;
    Crc16UpdateBlock(crc, code.data(), static_cast<int>(code.size()));
    Crc16Update(crc, 0);
    Crc16Update(crc, 0);
    const auto size = static_cast<uint32_t>(code.size());
    text += HexLine(0x56, 8,
                    {static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8),
                     static_cast<uint8_t>(crc), static_cast<uint8_t>(crc >> 8)});
    return text + ":00000001ff\n";
}

// One "// TQC" record: head and data on one line, or the data in lines of 32 bytes.
inline std::string TqcRecord(char letter, uint32_t address, const std::vector<uint8_t>& data,
                             bool multiLine = false) {
    std::vector<uint8_t> head = {
        static_cast<uint8_t>(letter),           static_cast<uint8_t>(address >> 16),
        static_cast<uint8_t>(address >> 8),     static_cast<uint8_t>(address),
        static_cast<uint8_t>(data.size() >> 8), static_cast<uint8_t>(data.size())};
    uint16_t crc = 0;
    Crc16UpdateBlock(crc, head.data(), 6);
    if (!data.empty()) Crc16UpdateBlock(crc, data.data(), static_cast<int>(data.size()));
    Crc16Update(crc, 0);
    Crc16Update(crc, 0);
    std::string text(1, letter);
    text += Hex(std::vector<uint8_t>(head.begin() + 1, head.end()));
    if (multiLine && !data.empty()) {
        text += "\n";
        for (size_t i = 0; i < data.size(); i += 32) {
            if (i > 0) text += "\n";
            text += Hex(std::vector<uint8_t>(
                data.begin() + static_cast<long>(i),
                data.begin() + static_cast<long>(std::min(i + 32, data.size()))));
        }
    } else {
        text += Hex(data);
    }
    char tail[8];
    snprintf(tail, sizeof tail, "%04x\n", crc);
    return text + tail;
}

inline std::string TqcHeader() {
    return "// TQC\n// Target Device:    TQ24\n// Flash Page Size:  128\n";
}

inline std::vector<uint8_t> Pattern(size_t count, uint8_t seed) {
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 3));
    return bytes;
}

// The digits of an update file for these records, with the final record and its
// check value (the CRC step over the character codes of every digit before it).
inline std::string UpdateDigits(const std::vector<std::vector<uint8_t>>& records) {
    std::string digits;
    for (const std::vector<uint8_t>& r : records) {
        char length[8];
        snprintf(length, sizeof length, "%04X", static_cast<unsigned>(r.size()));
        digits += length + Hex(r);
    }
    uint16_t crc = 0;
    for (char c : digits) Crc16Update(crc, static_cast<uint8_t>(c));
    char final[16];
    snprintf(final, sizeof final, "0000%04x", crc);
    return digits + final;
}

// The digits in lines of the given widths (the last width repeats), with comments.
inline std::string UpdateFile(const std::string& digits, size_t width) {
    std::string text = "# firmware 2.2.0\n";
    for (size_t i = 0; i < digits.size(); i += width) text += digits.substr(i, width) + "\n";
    return text + "; end\n";
}

// Records every message line.
struct Messages {
    std::vector<std::string> lines;
    static int32_t Callback(const char* text, void* data) {
        static_cast<Messages*>(data)->lines.push_back(text);
        return 0;
    }
    bool Has(const std::string& line) const {
        for (const std::string& l : lines)
            if (l == line) return true;
        return false;
    }
    std::string All() const {
        std::string text;
        for (const std::string& l : lines) text += l + "|";
        return text;
    }
};

// Records every progress call; cancels at a record when asked.
struct Progress {
    std::vector<std::array<uint32_t, 3>> calls;
    uint32_t cancelAt = 0;
    static int32_t Callback(uint32_t done, uint32_t total, uint32_t retried, void* data) {
        Progress* p = static_cast<Progress*>(data);
        p->calls.push_back({done, total, retried});
        return done == p->cancelAt ? 0 : 1;
    }
};

// The library's own opening of the simulated device's port, handed to exports as an
// open handle.
class Port {
public:
    explicit Port(const tqsim::Device& device, uint32_t baud = 19200) {
        DownloadContext ctx;
        InitDownloadContext(&ctx, nullptr, nullptr, nullptr, nullptr);
        if (OpenComDevice(device.Path().c_str(), nullptr, &ctx, baud, 0) != 0)
            throw std::runtime_error("cannot open " + device.Path());
        fd_ = ctx.handle;
    }
    ~Port() { Serial().Close(fd_); }
    uintptr_t Handle() const { return static_cast<uintptr_t>(fd_); }
    int Fd() const { return fd_; }

private:
    int fd_;
};

// The result, messages and progress calls of one export call.
struct Outcome {
    int32_t result;
    Messages messages;
    Progress progress;
};

// Runs TQDownloadEx or TQUpdateEx with a file on a port opened on the device.
template <typename Export>
Outcome RunExport(Export run, const tqsim::Device& device, const std::string& path,
                  uint32_t flags) {
    Port port(device);
    Outcome out;
    out.result = run(path.c_str(), port.Handle(), flags, Progress::Callback, &out.progress,
                     Messages::Callback, &out.messages);
    return out;
}

// Attention by character without speed change: the quickest session.
constexpr uint32_t kQuick = TQF_HANDLE | TQF_ATN_CHAR | TQF_NO_SPEED_CHANGE;

}  // namespace harness
