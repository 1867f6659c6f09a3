// The device image of a native build: a "// TQC" record file for devices with the
// standard boot loader, Intel HEX with an ".eep" file of the EEPROM for other AVR
// chips, the raw image bytes for the ESP8266 or when asked.
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "common/util/crc16.h"
#include "common/util/numbers.h"
#include "common/util/outfile.h"
#include "common/util/paths.h"
#include "compiler/core/compiler.h"
#include "compiler/output/hexrecord.h"
#include "compiler/target/device.h"
#include "compiler/target/processor.h"

namespace {

constexpr uint32_t HexRecordBytes = 16;
constexpr uint32_t TqcLineBytes = 32;

// Data records of a byte range at an address, with an extended segment address record
// wherever the address passes a 64 KB boundary.
void WriteHexRange(HexLineBuffer& out, const uint8_t* data, uint32_t n, uint32_t address,
                   uint32_t& segment) {
    for (uint32_t i = 0; i < n;) {
        const uint32_t at = address + i;
        if ((at >> 16) != segment) {
            segment = at >> 16;
            // The record holds the address divided by 16: 0x1000 for each 64 KB.
            const uint32_t value = (at / 16) & 0xF000;
            const uint8_t base[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
            WriteHexLine(out, 0x02, 0, base, 2, HexCase::Upper);
        }
        uint32_t count = n - i < HexRecordBytes ? n - i : HexRecordBytes;
        const uint32_t toBoundary = 0x10000 - (at & 0xFFFF);
        if (count > toBoundary) count = toBoundary;
        WriteHexLine(out, 0x00, at, data + i, count, HexCase::Upper);
        i += count;
    }
}

void WriteHexEnd(HexLineBuffer& out) { WriteHexLine(out, 0x01, 0, nullptr, 0, HexCase::Upper); }

// The program's own position-dependent scrambling of F records; the loader of a TQ
// device undoes it.
uint8_t Scramble(uint8_t byte, uint32_t address, uint32_t position) {
    const uint32_t key = (address + position) * 0x1Du + 0x5Au;
    return static_cast<uint8_t>(byte ^ (key ^ (key >> 8)));
}

}  // namespace

int32_t Compiler::WriteNativeImage(FILE* file, const char* outputPath, bool raw,
                                   ImageSideFiles* side) {
    if (!file) return 0;
    if (raw) {
        std::fwrite(programImage.image.data, 1, programImage.image.length, file);
        return 0;
    }
    if (side) return WriteTqcFile(file, outputPath, *side);
    OutputFile eeprom, hex;
    ImageSideFiles own{&eeprom, &hex};
    int32_t errors = WriteTqcFile(file, outputPath, own);
    for (OutputFile* written : {&eeprom, &hex})
        if (written->IsOpen() && !written->Commit()) errors++;
    return errors;
}

void Compiler::WriteTqcRecord(FILE* file, char type, uint32_t address, const uint8_t* data,
                              uint32_t length, bool oneLine) {
    if (length && !data) return;
    std::string bytes(data ? reinterpret_cast<const char*>(data) : "", length);
    if (type == 'F')
        for (uint32_t i = 0; i < length; i++)
            bytes[i] = static_cast<char>(Scramble(static_cast<uint8_t>(bytes[i]), address, i));
    const uint8_t head[6] = {
        static_cast<uint8_t>(type),         static_cast<uint8_t>(address >> 16),
        static_cast<uint8_t>(address >> 8), static_cast<uint8_t>(address),
        static_cast<uint8_t>(length >> 8),  static_cast<uint8_t>(length)};
    uint16_t crc = 0;
    Crc16UpdateBlock(crc, head, 6);
    Crc16UpdateBlock(crc, bytes.data(), static_cast<int>(length));
    const uint8_t zeros[2] = {0, 0};
    Crc16UpdateBlock(crc, zeros, 2);
    // The record is encoded whole and written once.
    std::string line(12 + 2 * size_t{length} + length / TqcLineBytes + 6, '\0');
    char* end = line.data();
    *end++ = type;
    end = PutHex(end, address & 0xFFFFFF, 6);
    end = PutHex(end, length & 0xFFFF, 4);
    if (!oneLine && length) *end++ = '\n';
    const auto* encoded = reinterpret_cast<const uint8_t*>(bytes.data());
    for (uint32_t at = 0; at < length; at += TqcLineBytes) {
        const uint32_t n = length - at < TqcLineBytes ? length - at : TqcLineBytes;
        end = PutHexBytes(end, encoded + at, n);
        if (!oneLine && at + n < length) *end++ = '\n';
    }
    end = PutHex(end, crc, 4);
    *end++ = '\n';
    std::fwrite(line.data(), 1, static_cast<size_t>(end - line.data()), file);
}

// The program and its boot block as Intel HEX, the form of a chip without the standard
// boot loader.
void Compiler::WriteProgramHex(FILE* file) {
    const Code& program = programImage.image;
    uint32_t segment = 0;
    HexLineBuffer out(file);
    WriteHexRange(out, program.data, program.length, 0, segment);
    if (bootBlockImage.image.length)
        WriteHexRange(out, bootBlockImage.image.data, bootBlockImage.image.length,
                      bootBlockImage.image.base, segment);
    WriteHexEnd(out);
    out.Flush();
}

// A file beside the image, named like it with another extension, opened for the caller
// to commit; false (and an error) when it cannot be made. An image written into a device
// or a pipe has no place beside it, and an image of that very name takes its place:
// nothing is opened then and the answer is true.
bool Compiler::OpenBesideImage(OutputFile& side, const char* outputPath, const char* extension,
                               const char* what) {
    if (!outputPath || WrittenInPlace(outputPath)) return true;
    OwnedStr path(ReplaceExtension(nullptr, outputPath, extension));
    if (path && std::strcmp(path.get(), outputPath) == 0) return true;
    if (path && side.Open(path.get())) return true;
    Error(MsgError, "can't create %s file \"%s\"", what, path ? path.get() : "");
    return false;
}

int32_t Compiler::WriteTqcFile(FILE* file, const char* outputPath, ImageSideFiles& side) {
    if (!file || !device) return 0;
    const Code& program = programImage.image;
    if (!TargetIsAVR()) {
        std::fwrite(program.data, 1, program.length, file);
        return 0;
    }
    const uint32_t system = SystemPersistentSize();
    const uint32_t userEnd = persistentSize > eepromDataSize ? persistentSize - eepromDataSize : 0;
    uint32_t fill = 0;
    const bool userInit = UserPersistentInit(fill) && fill != 0;
    // The persistent image, padded with the user fill value up to the EEPROM data.
    std::string persist(
        reinterpret_cast<const char*>(imageHeader.data),
        imageHeader.length > eepromDataSize ? imageHeader.length - eepromDataSize : 0);
    if (persist.size() < system) persist.resize(system, '\0');
    if (persist.size() < userEnd) persist.resize(userEnd, static_cast<char>(fill));
    const uint8_t* persistBytes = reinterpret_cast<const uint8_t*>(persist.data());
    const uint8_t* eepromData = imageHeader.length >= eepromDataSize
                                    ? imageHeader.data + imageHeader.length - eepromDataSize
                                    : nullptr;
    const uint32_t page = FlashPageSize() ? FlashPageSize() : 128;

    // The EEPROM's image: the system area, the user area when it is initialised and the
    // build's EEPROM data.
    auto writeEeprom = [&](FILE* eep) {
        uint32_t segment = 0;
        HexLineBuffer eepOut(eep);
        WriteHexRange(eepOut, persistBytes, system, 0, segment);
        if (userInit && userEnd > system)
            WriteHexRange(eepOut, persistBytes + system, userEnd - system, system, segment);
        if (eepromDataSize && eepromData)
            WriteHexRange(eepOut, eepromData, eepromDataSize, persistentSize - eepromDataSize,
                          segment);
        WriteHexEnd(eepOut);
        eepOut.Flush();
    };
    if (!device->UsesStdBootloader()) {
        WriteProgramHex(file);
        if (!OpenBesideImage(*side.eeprom, outputPath, ".eep", "EEPROM")) return 1;
        if (side.eeprom->IsOpen()) writeEeprom(side.eeprom->Stream());
        return 0;
    }
    // A record file is for the device's boot loader; a simulator loads the same program
    // and EEPROM from the Intel HEX files beside it.
    if (!OpenBesideImage(*side.hex, outputPath, ".hex", "Intel HEX") ||
        !OpenBesideImage(*side.eeprom, outputPath, ".eep", "EEPROM"))
        return 1;
    if (side.hex->IsOpen()) WriteProgramHex(side.hex->Stream());
    if (side.eeprom->IsOpen()) writeEeprom(side.eeprom->Stream());

    std::fputs("// TQC\n", file);
    std::fprintf(file, "// Target Device:    %s\n", device->name);
    if (!TargetIsTQ())
        std::fprintf(file, "// Signature:        0x%s\n", device->processor->signature);
    std::fprintf(file, "// Flash Page Size:  %u\n", FlashPageSize());
    std::fprintf(file, "// Compiler Version: %s\n", VersionString());
    const time_t now = std::time(nullptr);
    std::string when = std::ctime(&now);
    while (!when.empty() && (when.back() == '\n' || when.back() == ' ')) when.pop_back();
    std::fprintf(file, "// Generated:        %s\n", when.c_str());
    std::fprintf(file, "// Code size:        %u (words), %04x (hex)\n", program.length / 2,
                 program.length / 2);
    std::fprintf(file, "// Code CRC:         %04x (hex)\n", imageCrc);
    if (TargetIsTQ()) {
        WriteTqcRecord(file, 'S', 0, reinterpret_cast<const uint8_t*>(device->name),
                       static_cast<uint32_t>(std::strlen(device->name)), true);
    } else {
        uint8_t signature[10];
        const uint32_t n = device->processor->SignatureBytes(signature, sizeof signature);
        WriteTqcRecord(file, 'S', 0, signature, n, true);
    }
    const char codeType = TargetIsTQ() ? 'F' : 'f';
    for (uint32_t at = 0; at < program.length; at += page)
        WriteTqcRecord(file, codeType, at, program.data + at,
                       program.length - at < page ? program.length - at : page, false);
    if (SystemPersistentEmit()) {
        for (uint32_t at = 0; at < system; at += page)
            WriteTqcRecord(file, 'E', at, persistBytes + at,
                           system - at < page ? system - at : page, false);
    } else {
        auto field = [&](uint32_t offset, uint32_t n) {
            WriteTqcRecord(file, 'E', offset, persistBytes + offset, n, true);
        };
        field(1, 1);
        if ((optionBitsOn | optionBitsOff) & 0x80000000u) field(5, 1);
        field(8, 4);
        if (ExtRamEnabled()) field(14, 2);
        if (atnCharGiven) field(19, 1);
    }
    if (userInit)
        for (uint32_t at = system; at < userEnd; at += page)
            WriteTqcRecord(file, 'E', at, persistBytes + at,
                           userEnd - at < page ? userEnd - at : page, true);
    if (eepromDataSize && eepromData)
        WriteTqcRecord(file, 'E', persistentSize - eepromDataSize, eepromData, eepromDataSize,
                       true);
    WriteTqcRecord(file, 'X', 0, nullptr, 0, true);
    return 0;
}
