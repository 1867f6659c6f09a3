// Reads the section table of a 32-bit little-endian ELF file, as the xtensa-lx106-elf
// linker writes it, and copies sections out.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ravlet/data_stream.h"

struct ElfSection {
    const char* name;  // into the name table; null when the section has no name
    uint32_t offset;
    uint32_t address;
    uint32_t size;
    uint32_t type;
    uint32_t flags;

    // Whether the section takes memory on the chip and has bytes in the file.
    bool Loaded() const;
};

class ElfFile {
public:
    ElfFile() = default;
    ElfFile(const ElfFile&) = delete;
    ElfFile& operator=(const ElfFile&) = delete;
    ~ElfFile() { Close(); }

    // -1 when the file can't be opened or is damaged; 0 otherwise, with nothing
    // open when the file is not ELF at all.
    int Open(const char* name);
    void Close();
    bool IsOpen() const { return file != nullptr; }
    const char* Name() const { return fileName.c_str(); }
    uint32_t Entry() const;

    // The section's number (1 to n - 1), else 0; its table entry is the number - 1.
    int FindSection(const char* name) const;
    uint32_t SectionSize(int entry) const;
    uint32_t SectionAddress(int entry) const;
    int CopySection(int entry, DataStream& stream, uint8_t& checksum, uint32_t minLength);
    int PrintSections(FILE* output) const;
    const std::vector<ElfSection>& Sections() const { return sections; }

private:
    bool ReadHeader();
    bool ReadNames(long fileSize);
    bool ReadSections(long fileSize);
    bool Refuse(const char* why);

    FILE* file = nullptr;
    std::string fileName;
    uint8_t header[52] = {};
    std::vector<ElfSection> sections;
    std::vector<char> names;
};
