/*
 * Plays the chip's end of a serial line. A background thread polls the master side of a
 * pseudo-terminal, rebuilds SLIP frames from whatever chunks arrive, dispatches each request and
 * writes the answer back. Starting a program in RAM runs it on an XtensaCore within the same
 * thread, and its loads, stores and ROM calls come back through the Bus overrides. The thread
 * holds the lock while it handles what it read, so code called from there must not take it again:
 * std::mutex does not nest.
 */
#include "ravlet/tests/sim_loader.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include "ravlet/bytes.h"
#include "ravlet/esp_loader.h"

namespace {

// The checksum that kFlashData and kMemData requests carry: the bytes XORed onto the seed 0xEF. It
// covers the block without its 16-byte header; 01 02 gives EF ^ 01 ^ 02 = EC.
uint8_t XorSum(const uint8_t* data, size_t length) {
    uint8_t sum = 0xEF;
    for (size_t i = 0; i < length; i++) sum ^= data[i];
    return sum;
}

constexpr uint32_t kSectorsPerBlock = 16;
constexpr uint32_t kIramStart = 0x40100000;
constexpr uint32_t kDramStart = 0x3FFE8000;
// The ROM routines that a program in RAM may call.
constexpr uint32_t kRomSpiRead = 0x40004B1C;
constexpr uint32_t kRomSendPacket = 0x40003C80;
// Enough for the flash reader to read a megabyte.
constexpr uint64_t kMaxSteps = 200000000;

}  // namespace

SimLoader::SimLoader(size_t flashSize) : flash(flashSize), iram(0x10000), dram(0x18000) {
    // A recognisable pattern, so that a read-back shows which bytes came from where;
    // no byte of it reads as erased.
    for (size_t i = 0; i < flash.size(); i++) {
        // i * 7 alone repeats every 256 bytes; adding i >> 10 makes neighbouring kilobytes differ,
        // so offset 0 holds 0x00 and offset 1024 holds 0x01. Offset 73 would give 0xFF and gets
        // 0x5A.
        uint8_t byte = uint8_t(i * 7 + (i >> 10));
        flash[i] = byte == 0xFF ? 0x5A : byte;
    }
    master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        throw std::runtime_error("no pseudo-terminal");
    port = ptsname(master);
    // Raw from the start, so that nothing is echoed or translated before the tool
    // sets the line up itself.
    int slave = open(port.c_str(), O_RDWR | O_NOCTTY);
    termios settings;
    tcgetattr(slave, &settings);
    cfmakeraw(&settings);
    tcsetattr(slave, TCSANOW, &settings);
    // The settings outlive this descriptor while the master stays open. With the slave closed the
    // master reports a hang-up, which lets Loop tell when a tool opens the port.
    close(slave);
    SetRegister(0x3FF00050, 0x5D000000);
    SetRegister(0x3FF00054, 0x0000A10B);
    SetRegister(0x3FF00058, 0x00008000);
    SetRegister(0x3FF0005C, 0);
    thread = std::thread([this] { Loop(); });
}

// Loop must have ended before the descriptor it polls is closed. When idle it sees stop within one
// 10 ms poll; a program running in RAM finishes first.
SimLoader::~SimLoader() {
    stop = true;
    thread.join();
    close(master);
}

std::vector<uint8_t> SimLoader::Flash() {
    std::lock_guard<std::mutex> guard(lock);
    return flash;
}

void SimLoader::SetFlash(uint32_t offset, const std::vector<uint8_t>& bytes) {
    std::lock_guard<std::mutex> guard(lock);
    memcpy(flash.data() + offset, bytes.data(), bytes.size());
}

std::vector<uint8_t> SimLoader::Commands() {
    std::lock_guard<std::mutex> guard(lock);
    return commands;
}

bool SimLoader::Rebooted() {
    std::lock_guard<std::mutex> guard(lock);
    return rebooted;
}

void SimLoader::SetSilent(bool value) {
    std::lock_guard<std::mutex> guard(lock);
    silent = value;
}

// Answer uses up one per answer, not per request: with a count of 1, a SYNC gets one broken answer
// and then two good ones.
void SimLoader::CorruptAnswers(int count) {
    std::lock_guard<std::mutex> guard(lock);
    corruptAnswers = count;
}

// Stays in force for the object's life. The command's handler is not run either, so a failed
// kFlashBegin erases nothing.
void SimLoader::FailCommand(uint8_t command) {
    std::lock_guard<std::mutex> guard(lock);
    failing.insert(command);
}

void SimLoader::CutStream() {
    std::lock_guard<std::mutex> guard(lock);
    cutStream = true;
}

void SimLoader::DamageRead() {
    std::lock_guard<std::mutex> guard(lock);
    damageRead = true;
}

void SimLoader::SlowErase(unsigned msPerSector) {
    std::lock_guard<std::mutex> guard(lock);
    eraseMsPerSector = msPerSector;
}

// The banner goes out when Loop next sees the port change from closed to open, and again at each
// later opening; a port already seen open gets none until then.
void SimLoader::ConsoleMode(const std::string& text) {
    std::lock_guard<std::mutex> guard(lock);
    consoleMode = true;
    banner = text;
}

void SimLoader::ConsoleAfterReboot(const std::string& text) {
    std::lock_guard<std::mutex> guard(lock);
    rebootBanner = text;
}

void SimLoader::SetRegister(uint32_t address, uint32_t value) {
    for (auto& entry : registers)
        if (entry.first == address) {
            entry.second = value;
            return;
        }
    registers.push_back({address, value});
}

void SimLoader::Loop() {
    bool opened = false;
    while (!stop) {
        pollfd wait = {master, POLLIN, 0};
        poll(&wait, 1, 10);
        // Without an open slave side the master reports a hang-up.
        if (wait.revents & POLLHUP) {
            opened = false;
            usleep(5000);
            continue;
        }
        if (!opened) {
            opened = true;
            std::lock_guard<std::mutex> guard(lock);
            if (consoleMode && !banner.empty()) {
                usleep(200000);  // until the tool has set the line up
                SendRaw(banner);
            }
        }
        if (!(wait.revents & POLLIN)) continue;
        uint8_t buffer[4096];
        ssize_t got = read(master, buffer, sizeof buffer);
        if (got > 0) {
            std::lock_guard<std::mutex> guard(lock);
            Receive(buffer, size_t(got));
        }
    }
}

// The frame state lives in members because a frame may span several reads. Console mode is tested
// for each byte, since a kFlashEnd earlier in the same chunk can switch it on.
void SimLoader::Receive(const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; i++) {
        uint8_t byte = bytes[i];
        if (consoleMode) {
            HandleConsole(byte);
            continue;
        }
        if (byte == 0xC0) {
            // One 0xC0 both ends a frame and starts the next, so the following frame may come with
            // or without its own opening mark; the empty frame between two marks is skipped.
            if (inFrame && !frame.empty()) HandleFrame(frame);
            frame.clear();
            inFrame = true;
            escaped = false;
        } else if (!inFrame) {
            continue;
        } else if (escaped) {
            // DB DC stands for C0 and DB DD for DB. Another byte after DB becomes 00, so a bad
            // escape still yields a frame.
            frame.push_back(byte == 0xDC ? 0xC0 : byte == 0xDD ? 0xDB : 0x00);
            escaped = false;
        } else if (byte == 0xDB) {
            escaped = true;
        } else {
            frame.push_back(byte);
        }
    }
}

void SimLoader::HandleConsole(uint8_t byte) {
    if (byte != '\n') {
        typed += char(byte);
        return;
    }
    SendRaw("typed: " + typed + "\r\n");
    typed.clear();
}

void SimLoader::HandleFrame(const std::vector<uint8_t>& request) {
    if (request.size() < 8 || request[0] != 0x00) return;
    uint8_t command = request[1];
    commands.push_back(command);
    std::vector<uint8_t> data(request.begin() + 8, request.end());
    // The request is already recorded, so Commands shows unanswered ones too. While a program in
    // RAM has the line, only SYNC is heard, and Handle then gives control back to the loader.
    if (silent || (stubRunning && command != kSync)) return;
    if (Get16(request.data() + 2) != data.size()) {
        Answer(command, 0, false);
        return;
    }
    uint32_t value = 0;
    bool ok = !failing.count(command) && Handle(command, data, Get32(request.data() + 4), value);
    if (command == kSync) {
        // The ROM answers one SYNC several times.
        for (int i = 0; i < 3; i++) Answer(command, value, ok);
        return;
    }
    Answer(command, value, ok);
    // Only after the answer, or the program's packets would reach the tool ahead of it. Handle has
    // checked that the body is 8 bytes, so the entry at offset 4 exists.
    if (ok && command == kMemEnd) MemEnd(Get32(data.data() + 4));
    if (ok && command == kFlashEnd && rebooted && !rebootBanner.empty()) {
        consoleMode = true;
        SendRaw(rebootBanner);
    }
}

bool SimLoader::Handle(uint8_t command, const std::vector<uint8_t>& data, uint32_t checksum,
                       uint32_t& value) {
    switch (command) {
    case kSync: {
        static const uint8_t start[4] = {0x07, 0x07, 0x12, 0x20};
        bool ok = data.size() == 36 && memcmp(data.data(), start, 4) == 0;
        for (size_t i = 4; ok && i < 36; i++) ok = data[i] == 0x55;
        stubRunning = false;
        return ok;
    }
    case kFlashBegin: return FlashBegin(data);
    case kFlashData: return FlashData(data, checksum);
    case kFlashEnd:
        if (data.size() != 4) return false;
        rebooted = Get32(data.data()) == 0;
        return true;
    case kMemBegin: return MemBegin(data);
    case kMemData: return MemData(data, checksum);
    case kMemEnd:
        // The first word must be 1 when the entry is 0, and 0 otherwise: (1, 0) and (0,
        // 0x40100000) pass, (0, 0) is refused.
        return data.size() == 8 && Get32(data.data()) == (Get32(data.data() + 4) == 0 ? 1u : 0u);
    case kWriteReg:
        if (data.size() != 16) return false;
        // This one pair is not stored: it puts flashId at 0x60000240, where a later kReadReg finds
        // it.
        if (Get32(data.data()) == 0x60000200 && Get32(data.data() + 4) == 0x10000000)
            SetRegister(0x60000240, flashId);
        else
            SetRegister(Get32(data.data()), Get32(data.data() + 4));
        return true;
    case kReadReg: {
        if (data.size() != 4) return false;
        uint32_t address = Get32(data.data());
        value = address ^ 0xA5A5A5A5;  // memory without a register reads as a pattern
        for (auto& entry : registers)
            if (entry.first == address) value = entry.second;
        return true;
    }
    default: return false;
    }
}

// The ROM's FLASH_BEGIN: asked to erase m sectors from sector s, it erases the
// sectors up to the end of the 64 KB block (at most m) and then m more.
bool SimLoader::FlashBegin(const std::vector<uint8_t>& data) {
    if (data.size() != 16) return false;
    uint32_t erase = Get32(data.data());
    uint32_t blocks = Get32(data.data() + 4);
    uint32_t blockSize = Get32(data.data() + 8);
    uint32_t offset = Get32(data.data() + 12);
    if (blockSize != 1024 || offset % 1024 != 0 || offset >= flash.size()) return false;
    uint32_t first = offset / kSectorSize;
    uint32_t asked = uint32_t((uint64_t(erase) + kSectorSize - 1) / kSectorSize);
    // With 4 KB sectors, 0x5000 bytes at 0xE000 are 5 sectors from sector 14. Two are left in the
    // block, so head is 2 and sectors 14 to 20 go: 7 erased for 5 asked.
    uint32_t head = std::min(kSectorsPerBlock - first % kSectorsPerBlock, asked);
    Erase(first, head + asked);
    // FlashData places and limits its blocks by these two. flashBlocks starts at 0, so data sent
    // before any kFlashBegin is refused.
    flashOffset = offset;
    flashBlocks = blocks;
    return true;
}

void SimLoader::Erase(uint32_t firstSector, uint32_t sectors) {
    uint64_t from = uint64_t(firstSector) * kSectorSize;
    uint64_t to = std::min<uint64_t>(from + uint64_t(sectors) * kSectorSize, flash.size());
    if (from < to) memset(flash.data() + from, 0xFF, to - from);
    // Counts the sectors asked for, even those past the end of the flash. kFlashBegin is answered
    // only afterwards, so the tool sees the delay: 7 sectors at 50 ms take 350 ms.
    if (eraseMsPerSector != 0) usleep(useconds_t(sectors) * eraseMsPerSector * 1000);
}

// A flash write can only turn bits from 1 to 0: what was not erased stays damaged.
bool SimLoader::FlashData(const std::vector<uint8_t>& data, uint32_t checksum) {
    if (data.size() < 16) return false;
    uint32_t length = Get32(data.data());
    uint32_t sequence = Get32(data.data() + 4);
    uint64_t at = flashOffset + uint64_t(sequence) * 1024;
    // The size tests stand before XorSum, which reads length bytes and relies on them being there.
    if (length != 1024 || data.size() != 16 + length || sequence >= flashBlocks ||
        at + length > flash.size() || checksum != XorSum(data.data() + 16, length))
        return false;
    for (uint32_t i = 0; i < length; i++) flash[at + i] &= data[16 + i];
    return true;
}

bool SimLoader::MemBegin(const std::vector<uint8_t>& data) {
    if (data.size() != 16) return false;
    ramBlockSize = Get32(data.data() + 8);
    ramAddress = Get32(data.data() + 12);
    return true;
}

bool SimLoader::MemData(const std::vector<uint8_t>& data, uint32_t checksum) {
    if (data.size() < 16) return false;
    uint32_t length = Get32(data.data());
    uint64_t at = ramAddress + uint64_t(Get32(data.data() + 4)) * ramBlockSize;
    // Tested in 64 bits before the cast, so that a high block number cannot wrap round to a valid
    // address.
    uint8_t* ram = at + length <= 0xFFFFFFFFu ? Ram(uint32_t(at), length) : nullptr;
    if (data.size() != 16 + length || ram == nullptr ||
        checksum != XorSum(data.data() + 16, length))
        return false;
    memcpy(ram, data.data() + 16, length);
    return true;
}

// The bytes of RAM at an address, or null when the range is not all RAM.
uint8_t* SimLoader::Ram(uint32_t address, uint32_t length) {
    for (auto [start, memory] : {std::pair{kIramStart, &iram}, std::pair{kDramStart, &dram}})
        if (address >= start && uint64_t(address - start) + length <= memory->size())
            return memory->data() + (address - start);
    return nullptr;
}

// After its answer the ROM jumps to the entry: the chip-erase routine, or a
// program loaded into RAM.
void SimLoader::MemEnd(uint32_t entry) {
    if (entry == 0) return;
    if (entry == kEraseChipEntry) {
        Erase(0, uint32_t(flash.size() / kSectorSize));
        return;
    }
    stubRunning = true;
    packetsSent = 0;
    XtensaCore core;
    // Runs to its end on the loop's thread, so incoming bytes wait. However it stops, stubRunning
    // stays set until the next SYNC.
    core.Run(*this, entry, kMaxSteps);
}

bool SimLoader::Fetch(uint32_t address, uint8_t* bytes, unsigned count) {
    uint8_t* code = address >= kIramStart ? Ram(address, count) : nullptr;
    if (code != nullptr) memcpy(bytes, code, count);
    return code != nullptr;
}

// Instruction RAM takes whole words only, so a byte load from there fails and the core stops with
// a fault instead of hiding the program's mistake.
bool SimLoader::Load8(uint32_t address, uint8_t& value) {
    uint8_t* byte = address < kIramStart ? Ram(address, 1) : nullptr;
    if (byte != nullptr) value = *byte;
    return byte != nullptr;
}

bool SimLoader::Load32(uint32_t address, uint32_t& value) {
    uint8_t* word = address % 4 == 0 ? Ram(address, 4) : nullptr;
    if (word != nullptr) value = Get32(word);
    return word != nullptr;
}

bool SimLoader::Store32(uint32_t address, uint32_t value) {
    uint8_t* word = address % 4 == 0 ? Ram(address, 4) : nullptr;
    if (word != nullptr) Put32(word, value);
    return word != nullptr;
}

// Arguments come in a2 onwards and the result goes back in a2. Returning false makes the core stop
// with a fault.
bool SimLoader::CallRom(uint32_t address, uint32_t (&regs)[16]) {
    if (address == kRomSpiRead) {
        // SPIRead(flash address, destination, length): 0 when done.
        uint8_t* to = Ram(regs[3], regs[4]);
        bool ok = to != nullptr && uint64_t(regs[2]) + regs[4] <= flash.size();
        if (ok) memcpy(to, flash.data() + regs[2], regs[4]);
        regs[2] = ok ? 0 : 1;
        return true;
    }
    if (address == kRomSendPacket) {
        SendPacket(regs[2], regs[3]);
        regs[2] = 0;
        // A stream cut short ends with its first frame.
        return !cutStream;
    }
    return false;
}

// send_packet(data, length): the bytes as one SLIP frame, damaged when asked.
void SimLoader::SendPacket(uint32_t address, uint32_t length) {
    uint8_t* bytes = Ram(address, length);
    if (bytes == nullptr) return;
    // A copy, so that the damage below touches only what is sent and the program's RAM stays as it
    // was.
    std::vector<uint8_t> packet(bytes, bytes + length);
    if (damageRead && packetsSent == 0 && !packet.empty()) packet[packet.size() / 2] ^= 0x10;
    packetsSent++;
    SendFrame(packet, !cutStream);
}

void SimLoader::Answer(uint8_t command, uint32_t value, bool ok) {
    std::vector<uint8_t> payload(8);
    payload[0] = 0x01;
    payload[1] = command;
    Put16(payload.data() + 2, 2);
    Put32(payload.data() + 4, value);
    payload.push_back(ok ? 0x00 : 0x01);
    payload.push_back(ok ? 0x00 : 0x05);
    if (corruptAnswers > 0) {
        corruptAnswers--;
        // DB must be followed by DC or DD; the 00 here makes the escape invalid.
        static const uint8_t broken[] = {0xC0, 0x01, 0xDB, 0x00, 0x00, 0x00, 0xC0};
        write(master, broken, sizeof broken);
        return;
    }
    SendFrame(payload);
}

// C0 01 DB goes out as C0 DB DC 01 DB DD C0. When closed is false the final C0 is left off and the
// receiver sees no end.
void SimLoader::SendFrame(const std::vector<uint8_t>& payload, bool closed) {
    std::vector<uint8_t> out{0xC0};
    for (uint8_t byte : payload) {
        if (byte == 0xC0) {
            out.push_back(0xDB);
            out.push_back(0xDC);
        } else if (byte == 0xDB) {
            out.push_back(0xDB);
            out.push_back(0xDD);
        } else {
            out.push_back(byte);
        }
    }
    if (closed) out.push_back(0xC0);
    // A tool that has gone away no longer drains the line: give up once nothing has
    // moved for a while (a busy machine may stall a tool that is still there).
    for (size_t done = 0, waits = 0; done < out.size() && waits < 10000 && !stop;) {
        ssize_t written = write(master, out.data() + done, out.size() - done);
        if (written <= 0) {
            usleep(1000);
            // 10000 waits of 1 ms make about 10 seconds without progress; any byte written sets
            // the count back to 0.
            waits++;
            continue;
        }
        done += size_t(written);
        waits = 0;
    }
}

void SimLoader::SendRaw(const std::string& text) { write(master, text.data(), text.size()); }
