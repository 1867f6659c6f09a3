// The ESP8266's ROM boot loader over a serial port, and the image files that go to
// its flash. One EspLoader owns the serial channel's use, the open ELF file and the
// tool's settings; esp_loader.cpp holds the protocol and the device operations,
// esp_image.cpp the image formats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ravlet/data_stream.h"
#include "ravlet/elf_file.h"
#include "ravlet/serial_channel.h"

// Error values of the tool.
enum EspError {
    kErrGeneral = -1,
    kErrTimeout = -2,
    kErrArgument = -4,
    kErrPortWrite = -7,
    kErrNoConnection = -8,
    kErrCommand = -9,
    kErrImageOpen = -10,
    kErrRead = -12,
    kErrWrite = -13,
    kErrSeek = -14,
    kErrDirection = -17,
    kErrFrameStart = -18,
    kErrFraming = -19,
    kErrFrameShort = -21,
    kErrFrameEnd = -22,
    kErrMacPrefix = -23,
    kErrEmptyImage = -24,
    kErrMacUnset = -25,
    kErrNameLength = -26,
    kErrVerify = -27,  // a flash read damaged on the line
};

// ROM loader commands.
enum EspCommand : uint8_t {
    kFlashBegin = 0x02,
    kFlashData = 0x03,
    kFlashEnd = 0x04,
    kMemBegin = 0x05,
    kMemEnd = 0x06,
    kMemData = 0x07,
    kSync = 0x08,
    kWriteReg = 0x09,
    kReadReg = 0x0A,
};

// Reset modes: how DTR and RTS reach the chip's reset and boot-select pins.
enum ResetMode { kResetNone, kResetAuto, kResetCk, kResetWifio, kResetNodemcu, kResetDtrOnly };

constexpr uint32_t kFlashBlockSize = 1024;
constexpr uint32_t kSectorSize = 4096;  // the flash's unit of erasing
constexpr uint32_t kMaxFlashSize = 0x1000000;
constexpr uint32_t kStubAddress = 0x40100000;
constexpr uint32_t kStubEntry = 0x4010001C;
constexpr uint32_t kEraseChipEntry = 0x40004984;
// The flash reader (flashread.S), assembled when the project is built. After the
// blocks it sends one more frame: the CRC-32 of everything it read.
extern const uint8_t kFlashReadStub[];
extern const size_t kFlashReadStubSize;

// Option flags.
constexpr uint32_t kQuiet = 1;
constexpr uint32_t kRunAfter = 2;

// Kinds of flash parameter designators.
enum DesignatorKind { kFlashMode, kFlashSize, kFlashFreq };
// The mask of the flash parameter bits of a kind.
uint16_t DesignatorMask(DesignatorKind kind);
// A designator's value (matched without regard to case), or -1.
int FindDesignator(DesignatorKind kind, const char* name);
// The designator of a value (masked by the kind), or null.
const char* FindDesignatorByValue(DesignatorKind kind, uint16_t value);
// The value of a flash size designator that the ESP8266 has no code for.
constexpr uint16_t kNoFlashCode = 0xFFFF;
// The flash size in bytes that a flash parameter word declares, or 0 for none.
uint32_t FlashSizeBytes(uint16_t parm);

// One image of a download file: its flash address, length and place in the file.
struct SparseEntry {
    uint32_t address;
    uint32_t length;
    long start;
};

// One piece of a request's data.
struct DataPiece {
    const void* data;
    size_t length;
};

class EspLoader {
public:
    explicit EspLoader(SerialChannel& channel) : channel(channel) {}

    SerialChannel& channel;
    ElfFile elf;
    bool connected = false;
    uint32_t optionFlags = kRunAfter;
    uint32_t combinedEnd = 0;
    // The flash's size: what the flash parameters declare, else the largest there is.
    uint32_t flashSize = kMaxFlashSize;
    // Bit 0: answers are awaited without a time-out.
    uint16_t diagCode = 0;

    bool Quiet() const { return optionFlags & kQuiet; }

    // Transport.
    static uint8_t Checksum(const uint8_t* data, size_t length, uint8_t seed = 0xEF);
    int SendRequest(uint8_t command, uint32_t checksum, const DataPiece* pieces, size_t count);
    int ReadResponse(uint8_t command, uint32_t* value, unsigned timeoutMs);
    int Command(uint8_t command, const void* data, size_t length, uint32_t checksum,
                uint32_t* value, unsigned timeoutMs);

    // Device operations: 0 or an error value.
    int Sync();
    int Connect(int resetMode);
    int ResetDevice(int resetMode, bool run);
    // Sends FLASH_BEGIN as it is: the erase size goes to the ROM unchanged.
    int FlashBegin(uint32_t address, uint32_t eraseSize, uint32_t blocks = 0);
    int FlashEnd(bool reboot);
    int MemBegin(uint32_t size, uint32_t blocks, uint32_t blockSize, uint32_t address);
    int MemData(const uint8_t* data, uint32_t length, uint32_t sequence);
    int MemEnd(uint32_t entry);
    int ReadReg(uint32_t address, uint32_t* value);
    int WriteReg(uint32_t address, uint32_t value, uint32_t mask, uint32_t delay);
    int FlashId(uint32_t* id);
    int EraseChip();
    int EraseRegion(uint32_t address, uint32_t size);
    int WriteImage(DataStream& stream, long offset, uint32_t size, uint32_t address,
                   uint16_t parmValue, uint16_t parmMask);
    int ReadFlash(DataStream& stream, uint32_t address, uint32_t size);
    int DumpMemory(DataStream& stream, uint32_t address, uint32_t size, FILE* progress);
    int ReadMac(uint8_t* buffer, size_t size);
    int RunApplication();

    // Images and combined files.
    int BuildImage(DataStream& stream, const char* sectionNames, uint16_t parmValue, bool force);
    int ExtractImages(DataStream* combined, uint16_t parmValue, bool padded,
                      const char* additionalName, uint32_t additionalAddress);
    int AddToCombined(DataStream& combined, DataStream& image, uint32_t address, bool padded);
    int WriteDownloadFile(DataStream& stream, uint32_t address, uint16_t parmValue,
                          uint16_t parmMask);
    int PrintFileInfo(DataStream& stream, FILE* output);
    int PrintImageInfo(DataStream& stream, long offset, long length, const char* indent,
                       FILE* output);

private:
    bool WaitBytes(int wanted, uint64_t deadline);
    int ReadDecoded(uint8_t* out, size_t length, uint64_t deadline);
    int ReadRawMarker(uint64_t deadline);
    int FlashData(const uint8_t* block, uint32_t sequence);
    // True when [address, address + size) lies within the flash; else says so.
    bool FitsFlash(const std::string& what, uint32_t address, uint64_t size);
    int ReadFlashFrame(uint8_t* out, uint32_t length);
    int ReadFlashBlock(DataStream& stream, uint32_t blockSize, uint32_t& remaining, uint32_t& crc);
    int BuildAppImage(DataStream& stream, const char* sectionNames, uint16_t parmValue);
    int WriteAppImage(DataStream& stream, const std::vector<int>& entries, uint16_t parmValue);
    int RamSections(std::vector<int>& entries);
    int FindFlashSection(uint32_t& offset);
    // Refuses an empty section as an image: kErrEmptyImage after the message.
    int EmptySection(const char* name);
    int ReadSparseEntries(DataStream& stream, unsigned count, long size,
                          std::vector<SparseEntry>& entries);
    int CopyImageBytes(DataStream& combined, DataStream& image, uint32_t size);
    int StartSparseEntry(DataStream& combined, bool existing);
    int PrintSegments(DataStream& stream, unsigned count, const char* indent, FILE* output,
                      uint8_t& checksum);
};
