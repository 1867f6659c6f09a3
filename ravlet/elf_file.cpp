/*
 * Loads the header, section names and section table of an ELF file when it is opened, then answers
 * lookups from memory and goes back to the file only to copy a section's bytes. Opening runs in a
 * fixed order: the header gives the table's place, the names are read and the table's bounds
 * checked next, and the sections come last because they point into the names. The table's entry 0
 * is not kept, so a section's number is one more than its index in the vector.
 */
#include "ravlet/elf_file.h"

#include <cstring>

#include "common/util/files.h"
#include "ravlet/bytes.h"
#include "ravlet/report.h"

namespace {

// The two sizes are those of the ELF32 format. Table entries may be larger than 40 bytes; only the
// first 40 of each are read.
constexpr unsigned headerSize = 52;
constexpr unsigned sectionHeaderSize = 40;
constexpr uint32_t sectionNoBits = 8;  // a section without bytes in the file (.bss)
constexpr uint32_t sectionAlloc = 2;   // flag: the section takes memory on the chip

// Whether offset + size lies within the file, without overflow.
bool Fits(uint64_t offset, uint64_t size, long fileSize) {
    // Callers pass 32-bit values or a product of two 16-bit ones, so the 64-bit sum can't wrap:
    // 0xFFFFFFF0 + 0x20 gives 0x100000010, not 0x10.
    return offset + size <= uint64_t(fileSize);
}

}  // namespace

int ElfFile::Open(const char* name) {
    Close();
    if (name == nullptr || *name == '\0') return -1;
    // A FIFO or a device would be waited on, a directory read as nothing.
    file = OpenRegularFile(name, "rb");
    if (file == nullptr) return -1;
    fileName = name;
    if (!ReadHeader()) {
        Close();
        return 0;
    }
    // The size bounds every offset checked by ReadNames and ReadSections; a negative one would
    // turn into a huge bound in Fits, so it is refused first.
    long fileSize = -1;
    if (fseek(file, 0, SEEK_END) == 0) fileSize = ftell(file);
    if (fileSize < 0 || !ReadNames(fileSize) || !ReadSections(fileSize)) return -1;
    return 0;
}

// Reads the 52-byte header; false when the file does not start like an ELF file.
bool ElfFile::ReadHeader() {
    return fread(header, 1, headerSize, file) == headerSize && memcmp(header,
                                                                      "\x7f"
                                                                      "ELF",
                                                                      4) == 0;
}

// The file trusts nothing it reads: a damaged file is closed with a message.
bool ElfFile::Refuse(const char* why) {
    ReportError("The ELF file \"%s\" is not usable: %s.\n", fileName.c_str(), why);
    Close();
    return false;
}

// Besides the names, this checks the entry size and the bounds of the section table. ReadSections
// relies on that and must run after it.
bool ElfFile::ReadNames(long fileSize) {
    if (header[4] != 1) return Refuse("it is not a 32-bit ELF file");
    if (header[5] != 1) return Refuse("it is not a little-endian ELF file");
    uint32_t tableOffset = Get32(header + 32);
    uint16_t entrySize = Get16(header + 46);
    uint16_t count = Get16(header + 48);
    uint16_t namesIndex = Get16(header + 50);
    // A file without sections may give an entry size of 0, so the size counts only when there are
    // entries.
    if (count != 0 && entrySize < sectionHeaderSize)
        return Refuse("its section headers are too small");
    if (!Fits(tableOffset, uint64_t(count) * entrySize, fileSize))
        return Refuse("its section table lies beyond the end of the file");
    // Index 0 means that the file has no name table. The names stay empty, and ReadSections then
    // refuses a section with a name offset other than 0.
    if (namesIndex == 0) return true;
    if (namesIndex >= count) return Refuse("its section name index is out of range");
    uint8_t entry[sectionHeaderSize];
    if (fseek(file, long(tableOffset + namesIndex * entrySize), SEEK_SET) != 0 ||
        fread(entry, 1, sizeof entry, file) != sizeof entry)
        return Refuse("its section name table can't be read");
    uint32_t offset = Get32(entry + 16);
    uint32_t size = Get32(entry + 20);
    if (size == 0) return true;
    if (!Fits(offset, size, fileSize))
        return Refuse("its section name table lies beyond the end of the file");
    names.resize(size_t(size) + 1);  // a final 0 ends the last name even in a bad table
    if (fseek(file, long(offset), SEEK_SET) != 0 || fread(names.data(), 1, size, file) != size)
        return Refuse("its section name table can't be read");
    return true;
}

// Starts at index 1 because ELF reserves entry 0, which describes no section.
bool ElfFile::ReadSections(long fileSize) {
    uint32_t tableOffset = Get32(header + 32);
    uint16_t entrySize = Get16(header + 46);
    uint16_t count = Get16(header + 48);
    for (unsigned index = 1; index < count; index++) {
        uint8_t entry[sectionHeaderSize];
        if (fseek(file, long(tableOffset + index * entrySize), SEEK_SET) != 0 ||
            fread(entry, 1, sizeof entry, file) != sizeof entry)
            break;
        uint32_t nameOffset = Get32(entry + 0);
        // The values follow the field order of ElfSection, not that of the file, where the address
        // (12) stands before the offset (16).
        ElfSection section = {nullptr,           Get32(entry + 16), Get32(entry + 12),
                              Get32(entry + 20), Get32(entry + 4),  Get32(entry + 8)};
        if (nameOffset != 0) {
            // The size includes the added final 0, so an offset just behind the table is still
            // accepted and reads as an empty name.
            if (nameOffset >= names.size())
                return Refuse("a section name lies outside the name table");
            // The pointer holds as long as the vector isn't resized, which happens in ReadNames
            // before this and in Close, where the sections go too.
            section.name = names.data() + nameOffset;
        }
        // A section without bytes may carry an offset and size that reach past the file's end, as
        // a large .bss does.
        if (section.type != sectionNoBits && !Fits(section.offset, section.size, fileSize))
            return Refuse("a section lies beyond the end of the file");
        sections.push_back(section);
    }
    return true;
}

bool ElfSection::Loaded() const {
    return (flags & sectionAlloc) != 0 && type != sectionNoBits && size != 0;
}

void ElfFile::Close() {
    if (file != nullptr) fclose(file);
    file = nullptr;
    fileName.clear();
    sections.clear();
    names.clear();
}

uint32_t ElfFile::Entry() const { return Get32(header + 24); }

// With duplicate names the first section wins. 0 means not found, so callers test for it before
// they subtract 1 to get the entry.
int ElfFile::FindSection(const char* name) const {
    if (name == nullptr || *name == '\0') return 0;
    for (size_t i = 0; i < sections.size(); i++)
        if (sections[i].name != nullptr && strcmp(sections[i].name, name) == 0) return int(i + 1);
    return 0;
}

// Takes the entry, not the number; one out of range, such as -1, gives 0.
uint32_t ElfFile::SectionSize(int entry) const {
    return entry >= 0 && size_t(entry) < sections.size() ? sections[entry].size : 0;
}

uint32_t ElfFile::SectionAddress(int entry) const {
    return entry >= 0 && size_t(entry) < sections.size() ? sections[entry].address : 0;
}

// Appends the section to the stream, folds its bytes into the caller's checksum by XOR and answers
// the bytes written: 0 for an empty section, -1 on failure. Shorter sections are filled with zeros
// up to minLength: 10 bytes with a minLength of 12 write 12. The zeros are left out of the
// checksum, as XOR with 0 changes nothing.
int ElfFile::CopySection(int entry, DataStream& stream, uint8_t& checksum, uint32_t minLength) {
    if (sections.empty() || !stream.IsOpen() || entry < 0 || size_t(entry) >= sections.size())
        return -1;
    const ElfSection& section = sections[entry];
    if (section.size == 0) return 0;
    if (fseek(file, long(section.offset), SEEK_SET) != 0) return -1;
    uint32_t length = section.size > minLength ? section.size : minLength;
    // Reserves a memory block's space at once; for a file it does nothing.
    stream.Grow(length);
    uint8_t buffer[1024];
    for (uint32_t done = 0; done < section.size;) {
        uint32_t piece = section.size - done < sizeof buffer ? section.size - done : sizeof buffer;
        if (fread(buffer, 1, piece, file) != piece) return -1;
        for (uint32_t i = 0; i < piece; i++) checksum ^= buffer[i];
        if (stream.Write(buffer, 1, piece) != piece) return -1;
        done += piece;
    }
    if (length > section.size && stream.Fill(0, length - section.size) != 0) return -1;
    return int(length);
}

int ElfFile::PrintSections(FILE* output) const {
    if (file == nullptr) return -1;
    fprintf(output, "Address     Size        Name\n");
    for (const ElfSection& section : sections)
        fprintf(output, "0x%08x  0x%08x  %s\n", section.address, section.size,
                section.name != nullptr ? section.name : "");
    return 0;
}
