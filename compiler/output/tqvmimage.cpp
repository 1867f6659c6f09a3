// The TQVM download image: the target and version records, the placed code with its
// CRC, the Persistent header fields and user area, and the end record. In a system
// library build the same code becomes one row of the compiler's system-routine table.
#include "compiler/output/tqvmimage.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/util/crc16.h"
#include "common/util/dtype.h"
#include "compiler/core/code.h"
#include "compiler/core/compiler.h"
#include "compiler/core/flagwords.h"
#include "compiler/routines/procedure.h"
#include "compiler/target/codegen.h"
#include "compiler/target/device.h"

namespace {

// The bytes of the placed code in address order, and the offsets of the 16-bit
// code addresses inside it that move with the code.
struct ImageCode {
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> fixups;
};

// The code bytes cut into records of HexRecordBytes at offsets counted from the first
// placed item, whichever items they come from; the CRC runs over every byte.
class CodeRecords {
public:
    explicit CodeRecords(HexLineBuffer& out) : out(out) {}
    // Whole records are written from the item's own bytes; only the records that an
    // item boundary cuts are gathered first.
    void Add(const uint8_t* data, uint32_t size) {
        while (size) {
            if (!filled && size >= HexRecordBytes) {
                Write(data, HexRecordBytes);
                data += HexRecordBytes;
                size -= HexRecordBytes;
                continue;
            }
            const uint32_t n = std::min(size, HexRecordBytes - filled);
            std::memcpy(record + filled, data, n);
            filled += n;
            data += n;
            size -= n;
            if (filled == HexRecordBytes) Flush();
        }
    }
    // Writes the last, shorter record.
    void Flush() {
        if (!filled) return;
        Write(record, filled);
        filled = 0;
    }
    uint32_t Size() const { return total; }
    uint16_t Crc() const { return crc; }

private:
    void Write(const uint8_t* data, uint32_t n) {
        Crc16UpdateBlock(crc, data, static_cast<int>(n));
        total += n;
        WriteHexRecord(out, data, n, address, HexCode);
    }

    HexLineBuffer& out;
    uint8_t record[HexRecordBytes] = {};
    uint32_t filled = 0;
    uint32_t address = 0;
    uint32_t total = 0;
    uint16_t crc = 0;
};

}  // namespace

void WriteHexRecord(HexLineBuffer& out, const uint8_t* data, uint32_t& count, uint32_t& address,
                    int type) {
    const auto kind = static_cast<uint8_t>(type);
    if (type == HexEnd) {
        WriteHexLine(out, kind, 0, nullptr, 0, HexCase::Lower);
        return;
    }
    if (type == HexSegment) {
        // The record holds the address divided by 16: 0x1000 for each 64 KB.
        const uint32_t segment = (address / 16) & 0xF000;
        const uint8_t value[2] = {static_cast<uint8_t>(segment >> 8), 0};
        WriteHexLine(out, kind, 0, value, 2, HexCase::Lower);
        return;
    }
    if (!data || count == 0) return;
    WriteHexLine(out, kind, address, data, count, HexCase::Lower);
    address += count;
    count = 0;
}

void WritePersistentRange(HexLineBuffer& out, Code& buffer, int type, uint32_t start,
                          uint32_t count) {
    const uint32_t end = std::min(start + count, buffer.Size());
    uint32_t lastSegment = 0;
    for (uint32_t offset = start; offset < end; offset += HexRecordBytes) {
        uint32_t n = std::min(HexRecordBytes, end - offset);
        uint32_t address = buffer.base + offset;
        if ((address & 0xF0000) != lastSegment) {
            lastSegment = address & 0xF0000;
            WriteHexRecord(out, nullptr, n, address, HexSegment);
        }
        WriteHexRecord(out, buffer.data + offset, n, address, type);
    }
}

int32_t Compiler::WriteOutput(const char*, FILE* stream, const char* outputName,
                              const char* entryName, bool systemLibrary, bool library,
                              ImageSideFiles* side) {
    if (codeGen && IsCCodeType(codeGen->mode))
        return WriteNativeImage(stream, outputName, library, side);
    return WriteTqvmImage(stream, entryName, systemLibrary);
}

// Every placed item with code, in address order, handed to `visit` with its start; an
// item's start must be where the code so far ends.
template <typename Visit>
static void ForEachPlacedCode(const ObjPtrList& placed, Visit visit) {
    uint32_t end = 0;
    for (int32_t i = 0; i < placed.Count(); i++) {
        auto* item = static_cast<Symbol*>(placed.GetAt(i));
        Code* code = item->CodeBuffer();
        if (!code || code->Size() == 0 || (item->Address() == 0 && item->UseCount() == 0)) continue;
        if (item->Address() != end) ThrowInternal("address mismatch while outputting code");
        visit(*code, end);
        end += code->Size();
    }
}

static ImageCode CollectImageCode(const ObjPtrList& placed) {
    ImageCode image;
    ForEachPlacedCode(placed, [&](Code& code, uint32_t start) {
        image.bytes.insert(image.bytes.end(), code.data, code.data + code.Size());
        for (CodeRef* fixup = code.addressFixups; fixup; fixup = fixup->next)
            if (fixup->rebaseFlag) image.fixups.push_back(start + fixup->offset);
    });
    return image;
}

int32_t Compiler::WriteTqvmImage(FILE* stream, const char* routineName, bool isLibrary) {
    if (!stream) return 0;
    if (isLibrary) {
        WriteLibraryEntry(stream, routineName);
        return 0;
    }
    if (device->consoleSpeedSet) RequireMinVersion("3.0.4");
    HexLineBuffer out(stream);
    uint32_t count = 0;
    uint32_t address = 0;
    if (addTarget) {
        count = static_cast<uint32_t>(std::strlen(device->name)) + 1;
        WriteHexRecord(out, reinterpret_cast<const uint8_t*>(device->name), count, address,
                       HexDevice);
    }
    if (firmwareVersion) {
        address = 0;
        count = 3;
        WriteHexRecord(out, minVersion, count, address, HexVersion);
    }
    Symbol* entry = routineName ? FindSymbol(routineName, nullptr, 0, LanguageMode()) : nullptr;
    if (entry && entry->Kind() == SymProcedure) {
        uint32_t stackSize = mainTaskStackSize;
        if (!stackSize && heapLimit == -1)
            stackSize = static_cast<uint32_t>(static_cast<Procedure*>(entry)->TaskStackSize(true));
        if (stackSize && staticDataEnd + stackSize < RamEnd())
            derivedHeapSize = RamEnd() - (staticDataEnd + stackSize) + 1;
    }
    // The code goes out item by item: the image is never held whole.
    CodeRecords records(out);
    ForEachPlacedCode(placedItems,
                      [&](Code& code, uint32_t) { records.Add(code.data, code.Size()); });
    records.Flush();
    StoreCodeFigures(records.Size(), records.Crc());

    const int persistent = HexPersistent;
    if (systemPersistentEmit) {
        WritePersistentRange(out, imageHeader, persistent, 0, SystemPersistentSize());
    } else {
        WritePersistentRange(out, imageHeader, persistent, 1, 1);
        if ((optionBitsOn | optionBitsOff) & OptSignOn)
            WritePersistentRange(out, imageHeader, persistent, 5, 1);
        WritePersistentRange(out, imageHeader, persistent, 8, 4);
        if (ExtRamEnabled()) WritePersistentRange(out, imageHeader, persistent, 14, 2);
        if (atnCharGiven) WritePersistentRange(out, imageHeader, persistent, 19, 1);
        if (device->consoleSpeedSet) WritePersistentRange(out, imageHeader, persistent, 20, 1);
    }
    if (userPersistentInitGiven && persistentSize > SystemPersistentSize()) {
        while (imageHeader.Size() < persistentSize)
            imageHeader.EmitByte(static_cast<uint8_t>(userPersistentInit));
        WritePersistentRange(out, imageHeader, persistent, SystemPersistentSize(),
                             persistentSize - SystemPersistentSize());
    }
    WriteHexRecord(out, nullptr, count, address, HexEnd);
    out.Flush();
    return 0;
}

// The code size and the CRC (finished by two zero bytes) go into the header words at
// 8 and 10.
void Compiler::StoreCodeFigures(uint32_t size, uint16_t crc) {
    static const uint8_t zeros[2] = {0, 0};
    Crc16UpdateBlock(crc, zeros, 2);
    codeSize = size;
    imageCrc = crc;
    if (imageHeader.Size() < 12) imageHeader.FillBytes(0, 12 - imageHeader.Size());
    imageHeader.PutWord(8, size);
    imageHeader.PutWord(10, crc);
}

// One row of the system-routine table: name, code as a C string, fixup offsets, sizes,
// type and version.
void Compiler::WriteLibraryEntry(FILE* stream, const char* routineName) {
    Procedure* routine = nullptr;
    if (routineName) {
        std::string name(routineName);
        if (name.size() > 2 && name.compare(name.size() - 2, 2, "__") == 0)
            name.resize(name.size() - 2);
        std::fprintf(stream, "\t\"$%s\",\n", name.c_str());
        Symbol* found = FindSymbol(routineName, nullptr, 0, LanguageMode());
        if (found && found->Kind() == SymProcedure) routine = static_cast<Procedure*>(found);
    }
    std::fprintf(stream, "\n\t// code\n");
    ImageCode image = CollectImageCode(placedItems);
    const auto size = static_cast<uint32_t>(image.bytes.size());
    for (uint32_t offset = 0; offset < size; offset += HexRecordBytes) {
        std::fprintf(stream, "\t\"");
        for (uint32_t i = offset; i < size && i < offset + HexRecordBytes; i++)
            std::fprintf(stream, "\\x%02x", image.bytes[i]);
        std::fprintf(stream, "\"\n");
    }
    std::fprintf(stream, "\t\"\"\n");
    // Program Memory data items are placed code items: their fixups are among these.
    std::string fixups;
    for (uint32_t offset : image.fixups) {
        if (!fixups.empty()) fixups += ',';
        fixups += std::to_string(offset);
    }
    std::fprintf(stream, "\n\t// fixup list: offsets to word values in the code above\n");
    std::fprintf(stream, "\t, \"%s\"\n\n", fixups.c_str());
    uint16_t crc = 0;
    Crc16UpdateBlock(crc, image.bytes.data(), static_cast<int>(size));
    StoreCodeFigures(size, crc);

    std::fprintf(stream, "\t// other data\n");
    char value[64];
    auto row = [&](const char* comment) {
        std::fprintf(stream, "%-20.20s// %s\n", value, comment);
    };
    std::snprintf(value, sizeof value, "\t, %u", size);
    row("code size");
    std::snprintf(value, sizeof value, "\t, %u",
                  routine ? static_cast<uint32_t>(routine->StackUse(false)) : 0u);
    row("stack use");
    std::snprintf(value, sizeof value, "\t, %u",
                  routine ? static_cast<uint32_t>(routine->ParamBytes()) : 0u);
    row("parameter bytes");
    std::snprintf(value, sizeof value, "\t, %s",
                  DataTypeEnumName(routine ? routine->DataType() : DtypeNull));
    row("type");
    std::snprintf(value, sizeof value, "\t, \"%u.%u.%u\"", minVersion[0], minVersion[1],
                  minVersion[2]);
    row("minimum version");
}
