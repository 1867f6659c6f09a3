// The ROM boot loader's protocol: SLIP frames, requests and answers, and the device
// operations built on them.
#include "ravlet/esp_loader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ravlet/bytes.h"
#include "ravlet/report.h"

namespace {

constexpr uint8_t kSlipEnd = 0xC0;
constexpr uint8_t kSlipEsc = 0xDB;
constexpr uint8_t kSlipEscEnd = 0xDC;
constexpr uint8_t kSlipEscEsc = 0xDD;

constexpr unsigned kShortWait = 500;
// An erase is given at least this long, and longer by the sector for large ones:
// the slowest sector erase that flash data sheets allow, with room to spare.
constexpr unsigned kEraseWait = 10000;
constexpr unsigned kSectorEraseWait = 500;
constexpr int kFlashDataTries = 3;
constexpr uint32_t kSectorsPerBlock = 16;
constexpr uint32_t kCrcPolynomial = 0xEDB88320;

void SlipEncode(std::vector<uint8_t>& frame, const uint8_t* data, size_t length) {
    for (size_t i = 0; i < length; i++) {
        if (data[i] == kSlipEnd) {
            frame.push_back(kSlipEsc);
            frame.push_back(kSlipEscEnd);
        } else if (data[i] == kSlipEsc) {
            frame.push_back(kSlipEsc);
            frame.push_back(kSlipEscEsc);
        } else {
            frame.push_back(data[i]);
        }
    }
}

// Request data made of 32-bit words.
template <size_t N>
int WordCommand(EspLoader& loader, uint8_t command, const uint32_t (&words)[N], unsigned wait,
                uint32_t* value = nullptr) {
    uint8_t data[4 * N];
    for (size_t i = 0; i < N; i++) Put32(data + 4 * i, words[i]);
    return loader.Command(command, data, sizeof data, 0, value, wait);
}

uint32_t Sectors(uint64_t bytes) { return uint32_t((bytes + kSectorSize - 1) / kSectorSize); }

// The sectors that the ROM's FLASH_BEGIN really erases when asked for `asked`
// sectors from sector `first`: the sectors up to the end of the first 64 KB block
// (at most `asked`), and then `asked` more.
uint32_t RomErasedSectors(uint32_t first, uint32_t asked) {
    return std::min(kSectorsPerBlock - first % kSectorsPerBlock, asked) + asked;
}

// What to ask the ROM for so that it erases the sectors of [address, address +
// size): exactly those, or one sector more when their count is odd and less than
// twice the part of it in the first 64 KB block, which the ROM's rule can't avoid.
struct ErasePlan {
    uint32_t askBytes;     // the erase size sent
    uint32_t erasedBytes;  // what the ROM erases
};

ErasePlan PlanErase(uint32_t address, uint32_t size) {
    uint32_t first = address / kSectorSize;
    uint32_t needed = size == 0 ? 0 : Sectors(uint64_t(address) + size) - first;
    uint32_t head = std::min(kSectorsPerBlock - first % kSectorsPerBlock, needed);
    uint32_t ask = needed < 2 * head ? (needed + 1) / 2 : needed - head;
    return {ask * kSectorSize, RomErasedSectors(first, ask) * kSectorSize};
}

// How long FLASH_BEGIN may take: it answers once the ROM has erased.
unsigned FlashBeginWait(uint32_t offset, uint32_t eraseSize) {
    if (eraseSize == 0) return kShortWait;
    uint32_t sectors = RomErasedSectors(offset / kSectorSize, Sectors(eraseSize));
    return std::max(kEraseWait, sectors * kSectorEraseWait);
}

// CRC-32 as the flash reader computes it (reflected; started and ended inverted).
uint32_t Crc32Update(uint32_t crc, uint8_t byte) {
    crc ^= byte;
    for (int bit = 0; bit < 8; bit++) crc = (crc >> 1) ^ (kCrcPolynomial & (0u - (crc & 1)));
    return crc;
}

// One change of the reset and boot-select lines, a break, or a pause.
struct ResetStep {
    uint16_t lines;    // modem-line word, 0 for none
    unsigned breakMs;  // a break of this length, 0 for none
    unsigned waitUs;   // pause after the step
};

struct ResetSequence {
    const ResetStep* steps;
    size_t count;
};

template <size_t N>
constexpr ResetSequence Sequence(const ResetStep (&steps)[N]) {
    return {steps, N};
}

constexpr ResetStep autoLoader[] = {
    {kRtsSet | kDtrClear, 0, 1000}, {kDtrSet, 0, 1000}, {kDtrClear, 0, 100000}, {kRtsClear, 0, 0}};
constexpr ResetStep autoRun[] = {{kDtrSet, 0, 5000}, {kDtrClear, 0, 0}};
constexpr ResetStep ckLoader[] = {
    {kRtsSet | kDtrSet, 0, 5000}, {kRtsClear, 0, 75000}, {kDtrClear, 0, 0}};
constexpr ResetStep ckRun[] = {{kRtsSet | kDtrClear, 0, 5000}, {kRtsClear, 0, 0}};
constexpr ResetStep wifioLoader[] = {
    {kDtrClear, 0, 0}, {kDtrSet, 0, 5000}, {kDtrClear, 0, 0}, {0, 250, 250000}};
constexpr ResetStep wifioRun[] = {{kDtrClear, 0, 0}, {kDtrSet, 0, 5000}, {kDtrClear, 0, 0}};
constexpr ResetStep nodemcuLoader[] = {
    {kRtsSet | kDtrClear, 0, 5000}, {kRtsClear | kDtrSet, 0, 75000}, {kRtsSet, 0, 0}};
constexpr ResetStep nodemcuRun[] = {{kRtsSet | kDtrClear, 0, 5000}, {kRtsClear | kDtrClear, 0, 0}};
constexpr ResetStep dtrLoader[] = {{kDtrSet, 0, 100000}, {kDtrClear, 0, 0}};
constexpr ResetStep dtrRun[] = {{kDtrSet, 0, 10}, {kDtrClear, 0, 0}};

// By reset mode: into the loader, then to run the application.
constexpr ResetSequence resetSequences[][2] = {
    {{nullptr, 0}, {nullptr, 0}},
    {Sequence(autoLoader), Sequence(autoRun)},
    {Sequence(ckLoader), Sequence(ckRun)},
    {Sequence(wifioLoader), Sequence(wifioRun)},
    {Sequence(nodemcuLoader), Sequence(nodemcuRun)},
    {Sequence(dtrLoader), Sequence(dtrRun)},
};

}  // namespace

uint8_t EspLoader::Checksum(const uint8_t* data, size_t length, uint8_t seed) {
    for (size_t i = 0; i < length; i++) seed ^= data[i];
    return seed;
}

int EspLoader::SendRequest(uint8_t command, uint32_t checksum, const DataPiece* pieces,
                           size_t count) {
    if (command == 0) return 0;
    size_t size = 0;
    for (size_t i = 0; i < count; i++) size += pieces[i].length;
    uint8_t header[8] = {0x00, command};
    Put16(header + 2, uint16_t(size));
    Put32(header + 4, checksum);
    std::vector<uint8_t> frame{kSlipEnd};
    SlipEncode(frame, header, sizeof header);
    for (size_t i = 0; i < count; i++)
        SlipEncode(frame, static_cast<const uint8_t*>(pieces[i].data), pieces[i].length);
    frame.push_back(kSlipEnd);
    // Whatever came before belongs to no request of ours.
    channel.Rx().Purge();
    return channel.Write(frame.data(), frame.size()) == 0 ? 0 : kErrPortWrite;
}

// Waits until the receive queue holds the wanted number of bytes or the deadline passes.
bool EspLoader::WaitBytes(int wanted, uint64_t deadline) {
    for (;;) {
        int available = channel.Rx().Available();
        if (available >= wanted) return true;
        if (!(diagCode & 1) && NowMs() >= deadline) return false;
        // A port that failed or hung up brings nothing more: no use waiting out the time.
        if (available == 0) {
            if (channel.PortPoll(10) < 0) return false;
        } else {
            DelayMicros(200);
        }
    }
}

// Reads SLIP-decoded bytes of a frame's inside.
int EspLoader::ReadDecoded(uint8_t* out, size_t length, uint64_t deadline) {
    RxQueue& rx = channel.Rx();
    for (size_t i = 0; i < length; i++) {
        // Two bytes, so that an escape pair is read whole.
        if (!WaitBytes(2, deadline)) return kErrFrameShort;
        uint8_t byte;
        rx.Read(&byte, 1);
        if (byte == kSlipEnd) return kErrFraming;
        if (byte == kSlipEsc) {
            rx.Read(&byte, 1);
            if (byte == kSlipEscEnd)
                byte = kSlipEnd;
            else if (byte == kSlipEscEsc)
                byte = kSlipEsc;
            else
                return kErrFraming;
        }
        out[i] = byte;
    }
    return 0;
}

// Reads one raw byte: 1 when it is the frame marker, 0 when it is something else.
int EspLoader::ReadRawMarker(uint64_t deadline) {
    if (!WaitBytes(1, deadline)) return kErrTimeout;
    uint8_t byte;
    channel.Rx().Read(&byte, 1);
    return byte == kSlipEnd ? 1 : 0;
}

int EspLoader::ReadResponse(uint8_t command, uint32_t* value, unsigned timeoutMs) {
    uint64_t deadline = NowMs() + timeoutMs;
    int marker = ReadRawMarker(deadline);
    if (marker <= 0) return marker < 0 ? marker : kErrFraming;
    uint8_t header[8];
    if (int error = ReadDecoded(header, sizeof header, deadline)) return error;
    if (header[0] != 0x01 || (command != 0 && header[1] != command)) return kErrDirection;
    std::vector<uint8_t> body(Get16(header + 2));
    if (int error = ReadDecoded(body.data(), body.size(), deadline)) return error;
    marker = ReadRawMarker(deadline);
    if (marker <= 0) return marker < 0 ? kErrFrameShort : kErrFraming;
    if (value != nullptr) *value = Get32(header + 4);
    return body.size() == 2 && body[0] == 0 && body[1] == 0 ? 2 : 0;
}

int EspLoader::Command(uint8_t command, const void* data, size_t length, uint32_t checksum,
                       uint32_t* value, unsigned timeoutMs) {
    DataPiece piece = {data, length};
    if (int error = SendRequest(command, checksum, &piece, length != 0 ? 1 : 0)) return error;
    return ReadResponse(command, value, timeoutMs) == 2 ? 0 : kErrCommand;
}

int EspLoader::Sync() {
    uint8_t data[36] = {0x07, 0x07, 0x12, 0x20};
    memset(data + 4, 0x55, 32);
    int result = Command(kSync, data, sizeof data, 0, nullptr, kShortWait);
    if (result != 0) {
        // Start the next attempt clean.
        DelayMicros(100000);
        channel.Rx().Purge();
        return result;
    }
    // The loader answers one SYNC several times.
    while (ReadResponse(kSync, nullptr, kShortWait) >= 0) {}
    return 0;
}

int EspLoader::Connect(int resetMode) {
    if (connected) return 0;
    if (!Quiet()) Progress("Connecting ");
    bool dots = false;
    for (int round = 0; round < 4; round++) {
        ResetDevice(resetMode, false);
        for (int attempt = 0; attempt < 4; attempt++) {
            if (Sync() == 0) {
                Progress("%sconnection established\n", dots ? " " : "");
                connected = true;
                return 0;
            }
            Progress(".");
            dots = true;
        }
    }
    if (!Quiet()) Progress("%sconnection attempt failed\n", " ");
    return kErrNoConnection;
}

int EspLoader::ResetDevice(int resetMode, bool run) {
    if (!channel.IsOpen() || resetMode < 0 || resetMode > kResetDtrOnly) return 0;
    const ResetSequence& sequence = resetSequences[resetMode][run ? 1 : 0];
    for (size_t i = 0; i < sequence.count; i++) {
        const ResetStep& step = sequence.steps[i];
        if (step.lines != 0 && channel.SetModemLines(step.lines) != 0) return kErrGeneral;
        if (step.breakMs != 0 && channel.SendBreak(step.breakMs) != 0) return kErrGeneral;
        if (step.waitUs != 0) DelayMicros(step.waitUs);
    }
    return 0;
}

int EspLoader::FlashBegin(uint32_t address, uint32_t eraseSize, uint32_t blocks) {
    uint32_t offset = address & ~(kFlashBlockSize - 1);
    const uint32_t words[] = {eraseSize, blocks, kFlashBlockSize, offset};
    return WordCommand(*this, kFlashBegin, words, FlashBeginWait(offset, eraseSize));
}

int EspLoader::FlashEnd(bool reboot) {
    const uint32_t words[] = {reboot ? 0u : 1u};
    return WordCommand(*this, kFlashEnd, words, kShortWait);
}

int EspLoader::MemBegin(uint32_t size, uint32_t blocks, uint32_t blockSize, uint32_t address) {
    const uint32_t words[] = {size, blocks, blockSize, address};
    return WordCommand(*this, kMemBegin, words, kShortWait);
}

int EspLoader::MemData(const uint8_t* data, uint32_t length, uint32_t sequence) {
    std::vector<uint8_t> request(16 + length);
    Put32(request.data(), length);
    Put32(request.data() + 4, sequence);
    memcpy(request.data() + 16, data, length);
    return Command(kMemData, request.data(), request.size(), Checksum(data, length), nullptr,
                   kShortWait);
}

int EspLoader::MemEnd(uint32_t entry) {
    const uint32_t words[] = {entry == 0 ? 1u : 0u, entry};
    return WordCommand(*this, kMemEnd, words, kShortWait);
}

int EspLoader::ReadReg(uint32_t address, uint32_t* value) {
    const uint32_t words[] = {address};
    return WordCommand(*this, kReadReg, words, kShortWait, value);
}

int EspLoader::WriteReg(uint32_t address, uint32_t value, uint32_t mask, uint32_t delay) {
    const uint32_t words[] = {address & ~3u, value, mask, delay};
    return WordCommand(*this, kWriteReg, words, kShortWait);
}

int EspLoader::FlashId(uint32_t* id) {
    int result = FlashBegin(0, 0);
    if (result == 0) result = WriteReg(0x60000240, 0, 0xFFFFFFFF, 0);
    if (result == 0) result = WriteReg(0x60000200, 0x10000000, 0xFFFFFFFF, 0);
    if (result == 0) result = ReadReg(0x60000240, id);
    return result;
}

int EspLoader::EraseChip() {
    int result = FlashBegin(0, 0);
    if (result == 0) result = MemBegin(0, 0, 0, kStubAddress);
    if (result == 0) result = MemEnd(kEraseChipEntry);
    return result;
}

int EspLoader::EraseRegion(uint32_t address, uint32_t size) {
    if (size == 0 || address % kSectorSize != 0 || size % kSectorSize != 0) return kErrArgument;
    if (!FitsFlash("The region to erase", address, size)) return kErrArgument;
    ErasePlan plan = PlanErase(address, size);
    if (!Quiet()) Progress("Erasing %u bytes at 0x%06x ...\n", plan.erasedBytes, address);
    return FlashBegin(address, plan.askBytes, plan.askBytes / kFlashBlockSize);
}

bool EspLoader::FitsFlash(const std::string& what, uint32_t address, uint64_t size) {
    if (uint64_t(address) + size <= flashSize) return true;
    ReportError("%s ends at 0x%llx, beyond the end of the flash (0x%x).\n", what.c_str(),
                static_cast<unsigned long long>(address + size), flashSize);
    return false;
}

int EspLoader::FlashData(const uint8_t* block, uint32_t sequence) {
    std::vector<uint8_t> request(16 + kFlashBlockSize);
    Put32(request.data(), kFlashBlockSize);
    Put32(request.data() + 4, sequence);
    memcpy(request.data() + 16, block, kFlashBlockSize);
    int result = 0;
    for (int tries = 0; tries < kFlashDataTries; tries++) {
        result = Command(kFlashData, request.data(), request.size(),
                         Checksum(block, kFlashBlockSize), nullptr, kShortWait);
        if (result == 0) break;
    }
    return result;
}

int EspLoader::WriteImage(DataStream& stream, long offset, uint32_t size, uint32_t address,
                          uint16_t parmValue, uint16_t parmMask) {
    uint32_t blocks = uint32_t((uint64_t(size) + kFlashBlockSize - 1) / kFlashBlockSize);
    if (stream.Seek(offset, SEEK_SET) != 0) return kErrSeek;
    ErasePlan plan = PlanErase(address, size);
    if (!Quiet()) Progress("Erasing %u bytes...\n", plan.erasedBytes);
    if (int error = FlashBegin(address, plan.askBytes, blocks)) return error;
    bool shown = false;
    int result = 0;
    for (uint32_t i = 0; i < blocks && result == 0; i++) {
        uint8_t block[kFlashBlockSize];
        // Only the image's own bytes are read; the rest of the last block stays erased.
        uint32_t wanted = size - i * kFlashBlockSize;
        if (wanted > kFlashBlockSize) wanted = kFlashBlockSize;
        size_t got = stream.Read(block, 1, wanted);
        if (got < wanted && !stream.AtEnd()) {
            result = kErrRead;
            break;
        }
        memset(block + got, 0xFF, kFlashBlockSize - got);
        if (i == 0 && address == 0 && block[0] == 0xE9 && parmMask != 0) {
            uint16_t old = Get16(block + 2);
            Put16(block + 2, uint16_t((parmValue & parmMask) | (old & ~parmMask)));
        }
        if (!Quiet()) {
            Progress("\rWriting block %u of %u at 0x%06x", i + 1, blocks,
                     address + kFlashBlockSize * i);
            shown = true;
        }
        result = FlashData(block, i);
    }
    if (result != 0) {
        if (shown) Progress("\n");
        return result;
    }
    if (!Quiet()) Progress("\n%u bytes written successfully.\n", size);
    return 0;
}

// Reads one frame that the flash reader sends: a block, or at the end its CRC.
// Every byte goes into the CRC; those up to the requested size go to the stream.
int EspLoader::ReadFlashFrame(uint8_t* out, uint32_t length) {
    int marker = ReadRawMarker(NowMs() + kShortWait);
    if (marker <= 0) return marker < 0 ? marker : kErrFrameStart;
    for (uint32_t i = 0; i < length; i++)
        if (int error = ReadDecoded(out + i, 1, NowMs() + kShortWait)) return error;
    marker = ReadRawMarker(NowMs() + kShortWait);
    return marker == 1 ? 0 : kErrFrameEnd;
}

int EspLoader::ReadFlashBlock(DataStream& stream, uint32_t blockSize, uint32_t& remaining,
                              uint32_t& crc) {
    std::vector<uint8_t> block(blockSize);
    if (int error = ReadFlashFrame(block.data(), blockSize)) return error;
    for (uint8_t byte : block) {
        crc = Crc32Update(crc, byte);
        if (remaining > 0) {
            if (stream.Write(&byte, 1, 1) != 1) return kErrWrite;
            remaining--;
        }
    }
    return 0;
}

int EspLoader::ReadFlash(DataStream& stream, uint32_t address, uint32_t size) {
    if (!stream.IsOpen() || size == 0) return kErrArgument;
    uint32_t blockSize = size <= kFlashBlockSize ? size : kFlashBlockSize;
    uint32_t blocks = (size + blockSize - 1) / blockSize;
    if (!FitsFlash("The region to read", address, size)) return kErrArgument;
    std::vector<uint8_t> program(kFlashReadStub, kFlashReadStub + kFlashReadStubSize);
    Put32(program.data(), address);
    Put32(program.data() + 4, blockSize);
    Put32(program.data() + 8, blocks);
    uint32_t length = uint32_t(program.size());
    int result = FlashBegin(0, 0);
    if (result == 0) result = MemBegin(length, 1, length, kStubAddress);
    if (result == 0) result = MemData(program.data(), length, 0);
    if (result == 0) result = MemEnd(kStubEntry);
    uint32_t remaining = size;
    uint32_t crc = 0xFFFFFFFF;
    for (uint32_t i = 0; i < blocks && result == 0; i++)
        result = ReadFlashBlock(stream, blockSize, remaining, crc);
    uint8_t chipCrc[4];
    if (result == 0) result = ReadFlashFrame(chipCrc, sizeof chipCrc);
    if (result != 0) return result;
    if (Get32(chipCrc) != ~crc) {
        ReportError(
            "The data received does not match the CRC computed on the chip: it was "
            "damaged on the line.\n");
        return kErrVerify;
    }
    if (stream.Flush() != 0) return kErrWrite;
    if (!Quiet()) Progress("%u bytes written to \"%s\".\n", size, stream.Name());
    return 0;
}

int EspLoader::DumpMemory(DataStream& stream, uint32_t address, uint32_t size, FILE* progress) {
    address &= ~3u;
    unsigned dots = 0;
    for (uint32_t step = 0; step < size; step += 4) {
        if (step != 0 && step % 256 == 0 && !Quiet()) {
            if (++dots > 69) {
                fputc('\n', progress);
                dots = 0;
            }
            fputc('.', progress);
            fflush(progress);
        }
        uint32_t value = 0;
        if (int error = ReadReg(address + step, &value))
            FatalError("%sAn error occurred while reading memory at 0x%08x (%d).\n",
                       dots != 0 ? "\n" : "", address + step, error);
        uint8_t bytes[4];
        Put32(bytes, value);
        if (stream.Write(bytes, 1, 4) != 4)
            FatalError("%sAn error occurred while writing to \"%s\".\n", dots != 0 ? "\n" : "",
                       stream.Name());
    }
    if (dots != 0) fputc('\n', progress);
    if (stream.Flush() != 0)
        FatalError("An error occurred while writing to \"%s\".\n", stream.Name());
    if (!Quiet()) Progress("%u bytes written to \"%s\".\n", size, stream.Name());
    return 0;
}

// The manufacturer prefix is in eFuse when the word at 0x3FF0005C is not 0;
// otherwise a code selects one of two. The access point's address differs from the
// station's in the locally administered bit where the prefix is not shared.
int EspLoader::ReadMac(uint8_t* buffer, size_t size) {
    if (size < 6) return kErrArgument;
    uint32_t words[4];
    for (int i = 0; i < 4; i++)
        if (int error = ReadReg(0x3FF00050 + 4 * i, &words[i])) return error;
    if (!(words[2] & 0x8000)) return kErrMacUnset;
    uint8_t prefix[3] = {uint8_t(words[3] >> 16), uint8_t(words[3] >> 8), uint8_t(words[3])};
    uint8_t apBit = 0x02;
    if (words[3] == 0) {
        static const uint8_t coded[2][3] = {{0x18, 0xFE, 0x34}, {0xAC, 0xD0, 0x74}};
        uint8_t code = uint8_t(words[1] >> 16);
        if (code > 1) {
            buffer[0] = code;
            return kErrMacPrefix;
        }
        memcpy(prefix, coded[code], 3);
        apBit = code == 0 ? 0x02 : 0x00;
    }
    for (int which = 0; which < (size >= 12 ? 2 : 1); which++) {
        uint8_t* mac = buffer + 6 * which;
        memcpy(mac, prefix, 3);
        mac[0] |= which == 1 ? apBit : 0;
        mac[3] = uint8_t(words[1] >> 8);
        mac[4] = uint8_t(words[1]);
        mac[5] = uint8_t(words[0] >> 24);
    }
    return 0;
}

int EspLoader::RunApplication() {
    int result = FlashBegin(0, 0);
    return result == 0 ? FlashEnd(true) : result;
}
