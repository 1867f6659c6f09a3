// ESP8266 application images built from ELF sections, the sparse and padded combined
// files, and what they hold.
#include <cstring>
#include <iterator>
#include <span>
#include <strings.h>
#include <string>
#include <vector>

#include "ravlet/bytes.h"
#include "ravlet/esp_loader.h"
#include "ravlet/report.h"

namespace {

// One option's name and its code, already shifted to its place in the parameter word of the image
// header. The byte count is 0 in the mode and frequency tables, where it has no meaning.
struct Designator {
    const char* name;
    uint16_t value;
    uint32_t bytes;  // of a flash size
};

constexpr uint32_t KB = 1024;
constexpr uint32_t MB = 1024 * KB;

constexpr Designator modes[] = {{"QIO", 0, 0}, {"QOUT", 1, 0}, {"DIO", 2, 0}, {"DOUT", 3, 0}};
// The size codes of the ESP8266's image header; 32M is named to be refused.
constexpr Designator sizes[] = {{"512K", 0x0000, 512 * KB}, {"256K", 0x1000, 256 * KB},
                                {"1M", 0x2000, 1 * MB},     {"2M", 0x3000, 2 * MB},
                                {"4M", 0x4000, 4 * MB},     {"8M", 0x8000, 8 * MB},
                                {"16M", 0x9000, 16 * MB},   {"32M", kNoFlashCode, 0}};
// Codes that images may carry but no designator selects: 2 MB and 4 MB used with a
// map of 1024 + 1024 KB.
constexpr Designator mappedSizes[] = {{"2MB-c1", 0x5000, 2 * MB}, {"4MB-c1", 0x6000, 4 * MB}};
constexpr Designator freqs[] = {
    {"40M", 0x000, 0}, {"26M", 0x100, 0}, {"20M", 0x200, 0}, {"80M", 0xF00, 0}};

// All codes of one kind, with the bits of the parameter word they occupy.
struct DesignatorTable {
    const Designator* entries;
    size_t count;
    uint16_t mask;
};

// Indexed by DesignatorKind, so the rows must keep the order of its values, and the counts must
// follow the arrays above. The masks don't overlap, which lets one word hold all three codes:
// 0x4F02 is 4M, 80M and DIO.
constexpr DesignatorTable tables[] = {{modes, 4, 0x0003}, {sizes, 8, 0xF000}, {freqs, 4, 0x0F00}};

// The entry of a size code among the designators and the mapped sizes, or null.
const Designator* FindSize(uint16_t parm) {
    // Spans let one loop search two arrays of different lengths. The mask drops the mode and
    // frequency bits, so a whole parameter word can be passed.
    for (std::span<const Designator> table :
         {std::span<const Designator>(sizes), std::span<const Designator>(mappedSizes)})
        for (const Designator& size : table)
            if (size.value == (parm & 0xF000)) return &size;
    return nullptr;
}

// How an image's size code is shown: a designator with "B" behind it, or the name
// of a mapped size.
std::string FlashSizeText(uint16_t parm) {
    const Designator* size = FindSize(parm);
    if (size == nullptr) return "<unknown>";
    // An entry's address tells which table it came from: 0x2000 is shown as "1MB", while 0x5000
    // stays "2MB-c1".
    bool designator = size >= std::begin(sizes) && size < std::end(sizes);
    return size->name + std::string(designator ? "B" : "");
}

// An address range whose end is the first address behind it.
struct Region {
    uint32_t start;
    uint32_t end;
};

// Where the ROM loader can put an image's segments: the DPORT words, data RAM and
// instruction RAM.
constexpr Region ramRegions[] = {
    {0x3FF00000, 0x3FF00010}, {0x3FFE8000, 0x40000000}, {0x40100000, 0x40110000}};

// The section must lie in one region as a whole. The size is compared with the room left instead
// of being added to the address, so the sum can't wrap: at 0x4010FF00 there are 0x100 bytes left,
// and a section of 0x104 is refused.
bool InRam(const ElfSection& section) {
    for (const Region& region : ramRegions)
        if (section.address >= region.start && section.address <= region.end &&
            section.size <= region.end - section.address)
            return true;
    return false;
}

constexpr uint8_t kImageMagic = 0xE9;
// Flash appears in the address space from here on, so an address less this base is an offset in
// the flash.
constexpr uint32_t kIromBase = 0x40200000;
constexpr const char* kFlashSection = ".irom0.text";
// The image header keeps the number of segments in a single byte.
constexpr size_t kMaxSegments = 255;
constexpr size_t kMaxNames = 249;
constexpr size_t kMaxPath = 1024;
constexpr unsigned kMaxSparseImages = 255;

// Gives 8 for 5 and for 8, and 0 for 0.
uint32_t RoundUp4(uint32_t size) { return (size + 3) & ~3u; }

// An image of an extraction: in memory or a file, placed at a flash address.
struct ExtractedImage {
    // Borrowed, not owned. It may still be closed, in which case ExtractImages opens it by the
    // name when its turn comes.
    DataStream* stream;
    std::string name;
    uint32_t address;
};

// Reads a number of bytes in pieces and hands each piece on: kErrRead when the
// stream ends early, kErrWrite when a piece can't be used.
template <typename Use>
int ReadPieces(DataStream& stream, uint32_t size, Use use) {
    // Reading starts at the stream's present position. A size of 2500 is handed on as 1024, 1024
    // and 452 bytes, and a size of 0 reads nothing and succeeds.
    uint8_t buffer[1024];
    for (uint32_t done = 0; done < size;) {
        uint32_t piece = size - done < sizeof buffer ? size - done : uint32_t(sizeof buffer);
        if (stream.Read(buffer, 1, piece) != piece) return kErrRead;
        if (!use(buffer, piece)) return kErrWrite;
        done += piece;
    }
    return 0;
}

}  // namespace

uint16_t DesignatorMask(DesignatorKind kind) { return tables[kind].mask; }

// Letter case is ignored. The result is an int because 0 is a real code (QIO, 512K, 40M), so a
// missing name needs -1, which no 16-bit code can equal.
int FindDesignator(DesignatorKind kind, const char* name) {
    const DesignatorTable& table = tables[kind];
    for (size_t i = 0; i < table.count; i++)
        if (strcasecmp(table.entries[i].name, name) == 0) return table.entries[i].value;
    return -1;
}

// The value is masked first, so a whole parameter word will do: 0x4F02 asked for its mode gives
// "DIO". A code in no row, such as the frequency 0x300, gives null, and so do the mapped sizes,
// which FindSize knows instead.
const char* FindDesignatorByValue(DesignatorKind kind, uint16_t value) {
    const DesignatorTable& table = tables[kind];
    for (size_t i = 0; i < table.count; i++)
        if (table.entries[i].value == (value & table.mask)) return table.entries[i].name;
    return nullptr;
}

// Mapped sizes count too, so 0x6000 gives 4 MB. An unknown code gives 0.
uint32_t FlashSizeBytes(uint16_t parm) {
    const Designator* size = FindSize(parm);
    return size != nullptr ? size->bytes : 0;
}

// Writes one of two things: the bare bytes of a single section, or an application image when it is
// forced or when the names hold a comma. Success is the number of bytes for the bare copy but 0
// for the application image, so a positive result is no error.
int EspLoader::BuildImage(DataStream& stream, const char* sectionNames, uint16_t parmValue,
                          bool force) {
    if (force || strchr(sectionNames, ',') != nullptr)
        return BuildAppImage(stream, sectionNames, parmValue);
    int number = elf.FindSection(sectionNames);
    if (number == 0) {
        ReportError("Can't find section \"%s\" in the ELF file \"%s\".\n", sectionNames,
                    elf.Name());
        return kErrArgument;
    }
    // An empty image is refused wherever it would go.
    if (elf.SectionSize(number - 1) == 0) return EmptySection(sectionNames);
    // CopySection needs a checksum to fold into, but a bare copy has no place to store one, so it
    // is dropped.
    uint8_t checksum = 0;
    int result = elf.CopySection(number - 1, stream, checksum, 0);
    // Flushing brings out a write error that buffering would hide until the stream is closed.
    if (result < 0 || stream.Flush() != 0) {
        ReportError("An error occurred writing the image file \"%s\".\n", stream.Name());
        return result < 0 ? kErrGeneral : kErrWrite;
    }
    return result;
}

// An application image from a list of section names.
int EspLoader::BuildAppImage(DataStream& stream, const char* sectionNames, uint16_t parmValue) {
    std::string list(sectionNames, strnlen(sectionNames, kMaxNames));
    // Every name is resolved before the first byte is written, so an unknown one leaves the stream
    // untouched. The segments follow the order of the list.
    std::vector<int> entries;
    for (size_t start = 0;;) {
        size_t comma = list.find(',', start);
        // For the last name comma is npos, and the length then reaches past the end, which substr
        // cuts to the rest. An empty name, as in "a,,b", is not found and ends in the error below.
        std::string name = list.substr(start, comma - start);
        int number = elf.FindSection(name.c_str());
        if (number == 0) {
            ReportError("Can't find section \"%s\" in the ELF file \"%s\".\n", name.c_str(),
                        elf.Name());
            return kErrArgument;
        }
        entries.push_back(number - 1);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return WriteAppImage(stream, entries, parmValue);
}

// An application image of the ROM loader: header, one segment per section, padding
// with the checksum in its last byte.
int EspLoader::WriteAppImage(DataStream& stream, const std::vector<int>& entries,
                             uint16_t parmValue) {
    // Byte 0 is the magic, byte 1 the segment count, bytes 2 and 3 the flash parameters and bytes
    // 4 to 7 the entry point. The count fits its byte: RamSections allows 255 at most, and a list
    // cut to 249 characters holds no more than 125 names.
    uint8_t header[8] = {kImageMagic, uint8_t(entries.size())};
    Put16(header + 2, parmValue);
    Put32(header + 4, elf.Entry());
    if (stream.Write(header, 1, sizeof header) != sizeof header) {
        ReportError("An error occurred writing the image header from \"%s\".\n", stream.Name());
        return kErrWrite;
    }
    // The checksum starts from this value, and PrintImageInfo must start from the same one. It
    // covers the segments' data, not the image header or the segment headers.
    uint8_t checksum = 0xEF;
    uint32_t length = sizeof header;
    for (int entry : entries) {
        // Segment sizes are multiples of 4. The rounded size goes into the segment header and to
        // CopySection as its minimum length, so the data written matches what the header says:
        // 0x135 bytes become 0x138.
        uint32_t size = RoundUp4(elf.SectionSize(entry));
        uint8_t segment[8];
        Put32(segment, elf.SectionAddress(entry));
        Put32(segment + 4, size);
        if (stream.Write(segment, 1, sizeof segment) != sizeof segment) {
            ReportError("An error occurred writing a section header to \"%s\".\n", stream.Name());
            return kErrWrite;
        }
        // An empty section still leaves its segment header, with size 0, because the image header
        // has already counted it.
        if (size != 0 && elf.CopySection(entry, stream, checksum, size) < 0) {
            ReportError("An error occurred writing a section data to \"%s\".\n", stream.Name());
            return kErrGeneral;
        }
        length += sizeof segment + size;
    }
    uint8_t padding[16] = {};
    // The result is 1 to 16, never 0, so there is room for the checksum even when the length is
    // already a multiple of 16. A length of 40 gets 8 bytes and one of 48 gets 16; the checksum
    // thus ends the image on a 16-byte boundary.
    size_t padLength = 16 - length % 16;
    padding[padLength - 1] = checksum;
    if (stream.Write(padding, 1, padLength) != padLength) {
        ReportError("An error occurred writing the image padding to \"%s\".\n", stream.Name());
        return kErrWrite;
    }
    if (stream.Flush() != 0) {
        ReportError("An error occurred writing the image file \"%s\".\n", stream.Name());
        return kErrWrite;
    }
    return 0;
}

// The sections that the chip loads into RAM, in the ELF file's order. Any other
// section with bytes to load, but the flash section, has no place in an image.
int EspLoader::RamSections(std::vector<int>& entries) {
    const std::vector<ElfSection>& sections = elf.Sections();
    for (size_t i = 0; i < sections.size(); i++) {
        const ElfSection& section = sections[i];
        const char* name = section.name != nullptr ? section.name : "";
        // The flash section is passed over because ExtractImages writes it as an image of its own.
        // That holds only while it lies outside RAM; a section of that name inside RAM becomes a
        // segment like the others.
        if (!section.Loaded() || (!InRam(section) && strcmp(name, kFlashSection) == 0)) continue;
        if (!InRam(section)) {
            ReportError(
                "The section \"%s\" (0x%08x, %u bytes) of the ELF file \"%s\" can't be "
                "placed in an image: it lies neither in RAM nor in \"%s\".\n",
                name, section.address, section.size, elf.Name(), kFlashSection);
            return kErrArgument;
        }
        // Stores the index, which is what CopySection and SectionSize take, not the section's
        // number.
        entries.push_back(int(i));
    }
    if (entries.size() > kMaxSegments) {
        ReportError(
            "The ELF file \"%s\" has %zu sections to load, more than an image holds "
            "(%zu).\n",
            elf.Name(), entries.size(), kMaxSegments);
        return kErrArgument;
    }
    return 0;
}

// Reports and answers the error in one step, so that callers can return the call itself.
int EspLoader::EmptySection(const char* name) {
    ReportError("The section \"%s\" in the ELF file \"%s\" is empty.\n", name, elf.Name());
    return kErrEmptyImage;
}

// The flash section's number and its offset in the flash, or an error value after
// a message when it is missing, placed below the flash window, or empty.
int EspLoader::FindFlashSection(uint32_t& offset) {
    // Section numbers are positive and the errors negative, which is how the caller tells them
    // apart. The offset is set only on success.
    int number = elf.FindSection(kFlashSection);
    if (number == 0) {
        ReportError("Can't find section \"%s\" in the ELF file \"%s\".\n", kFlashSection,
                    elf.Name());
        return kErrGeneral;
    }
    uint32_t address = elf.SectionAddress(number - 1);
    // The base itself is refused as well: its offset would be 0, where the first image goes.
    if (address <= kIromBase) {
        ReportError("Invalid start address for section %s - 0x%08x\n", kFlashSection, address);
        return kErrGeneral;
    }
    if (elf.SectionSize(number - 1) == 0) return EmptySection(kFlashSection);
    // For example, 0x40210000 gives 0x10000.
    offset = address - kIromBase;
    return number;
}

// Makes two images from the ELF file: the RAM segments for flash address 0 and the flash section
// for its own offset. Without an open combined stream they become files beside the ELF file. With
// one, they are built in memory and added to it in address order, together with an additional
// image file if one is named.
int EspLoader::ExtractImages(DataStream* combined, uint16_t parmValue, bool padded,
                             const char* additionalName, uint32_t additionalAddress) {
    bool combining = combined != nullptr && combined->IsOpen();
    // An additional image makes sense only inside a combined file, so its name and address are
    // ignored otherwise.
    if (!combining) additionalName = nullptr;
    std::string base = elf.Name();
    // Only a dot of the file's own name starts an extension, not one of a folder.
    size_t dot = base.rfind('.');
    size_t slash = base.rfind('/');
    // "out/app.elf" becomes "out/app", while "out.d/app" stays as it is because its dot stands
    // before the slash.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.erase(dot);
    // A suffix with a five-digit address, such as "_0x10000.bin", has 12 characters; 13 leaves
    // room for one more.
    if (base.size() + 13 > kMaxPath) {
        ReportError("The file name \"%s\" is too long.\n", elf.Name());
        return kErrNameLength;
    }
    if (additionalName != nullptr && strlen(additionalName) > kMaxPath) {
        ReportError("The file name \"%s\" is too long.\n", additionalName);
        return kErrNameLength;
    }
    // When combining, the same names are given to memory blocks, where they serve for messages
    // alone and no such files are made.
    const char* mode = combining ? "v" : "wb";
    auto imageName = [&](uint32_t address) {
        char suffix[32];
        snprintf(suffix, sizeof suffix, "_0x%05x.bin", address);
        return base + suffix;
    };

    // Both images are checked before either is made.
    std::vector<int> ramSections;
    if (int error = RamSections(ramSections)) return error;
    uint32_t offset = 0;
    int number = FindFlashSection(offset);
    if (number < 0) return number;
    std::string sectionName = imageName(offset);
    if (!FitsFlash("The image file \"" + sectionName + "\"", offset, elf.SectionSize(number - 1)))
        return kErrArgument;

    DataStream first;
    std::string firstName = imageName(0);
    if (first.Open(firstName.c_str(), mode) != 0) {
        ReportError("Can't create image file \"%s\".\n", firstName.c_str());
        return kErrGeneral;
    }
    if (int error = WriteAppImage(first, ramSections, parmValue)) {
        // Closing would put the half-written file in place of an older one, so it is discarded
        // instead.
        first.Discard();
        return error;
    }
    if (!Quiet()) Progress("Created image file \"%s\".\n", firstName.c_str());

    DataStream section;
    if (section.Open(sectionName.c_str(), mode) != 0) {
        ReportError("Can't create image file \"%s\".\n", sectionName.c_str());
        return kErrGeneral;
    }
    // The flash section is written bare, without header or checksum, so this value goes unused.
    uint8_t checksum = 0;
    int copied = elf.CopySection(number - 1, section, checksum, 0);
    if (!Quiet()) Progress("Created image file \"%s\".\n", sectionName.c_str());
    if (copied < 0 || section.Flush() != 0) {
        section.Discard();
        ReportError("An error occurred writing the image file \"%s\".\n", sectionName.c_str());
        return kErrGeneral;
    }
    if (!combining) {
        // A file takes its final name when it is closed, and that can fail. The explicit calls
        // catch the result, which the destructors would lose. The second file is closed here only
        // if the first one succeeded.
        const char* unfinished = first.Close() != 0     ? firstName.c_str()
                                 : section.Close() != 0 ? sectionName.c_str()
                                                        : nullptr;
        if (unfinished != nullptr) {
            ReportError("An error occurred writing the image file \"%s\".\n", unfinished);
            return kErrGeneral;
        }
        return 0;
    }

    DataStream additional;
    // AddToCombined refuses an address below the end of what it has already added, so the list
    // must rise by address. With the flash section at 0x10000, an additional image for 0x8000 goes
    // before it and one for 0x7E000 behind it.
    std::vector<ExtractedImage> images = {{&first, firstName, 0}};
    ExtractedImage extra = {&additional, additionalName ? additionalName : "", additionalAddress};
    if (additionalName != nullptr && additionalAddress < offset) images.push_back(extra);
    images.push_back({&section, sectionName, offset});
    if (additionalName != nullptr && additionalAddress >= offset) images.push_back(extra);

    int result = 0;
    for (ExtractedImage& image : images) {
        // The two built images are still open in memory; the additional one is opened from its
        // file here.
        if (!image.stream->IsOpen() && image.stream->Open(image.name.c_str(), "rb") != 0) {
            ReportError("Can't open the image file \"%s\".\n", image.name.c_str());
            result = kErrImageOpen;
            break;
        }
        // The built images stand at their ends after being written. AddToCombined takes the bytes
        // from the present position on, so without this it would find them empty.
        if (image.stream->Seek(0, SEEK_SET) != 0) {
            ReportError("Can't reposition the image file \"%s\".\n", image.name.c_str());
            result = kErrSeek;
            break;
        }
        result = AddToCombined(*combined, *image.stream, image.address, padded);
        if (result != 0) break;
    }
    if (!Quiet()) {
        Progress("Combined \"%s\"", images[0].name.c_str());
        if (images.size() == 2)
            Progress(" and \"%s\"", images[1].name.c_str());
        else
            Progress(", \"%s\" and \"%s\"", images[1].name.c_str(), images[2].name.c_str());
        Progress(" %s.\n", padded ? "with padding" : "sparsely");
    }
    return result;
}

// Starts a sparse file with its header, or counts one more image in the header of
// an existing one and moves to its end.
int EspLoader::StartSparseEntry(DataStream& combined, bool existing) {
    // A sparse file starts with "esp" and the number of images. Each image then follows as an
    // address, a length and its data.
    uint8_t header[4] = {'e', 's', 'p', 1};
    if (!existing) {
        if (combined.Write(header, 1, 4) == 4) return 0;
        ReportError("An error occurred while writing the combined file \"%s\".\n", combined.Name());
        return kErrWrite;
    }
    // Each image's data is filled up to a multiple of 4 and the headers have 4 and 8 bytes, so any
    // other size means a damaged or foreign file.
    if (combined.Size() % 4 != 0) {
        ReportError("The combined file \"%s\" is not a multiple of 4 bytes in size.\n",
                    combined.Name());
        return kErrRead;
    }
    if (combined.Seek(0, SEEK_SET) != 0 || combined.Read(header, 1, 4) != 4) {
        ReportError("An error occurred while reading the combined file \"%s\".\n", combined.Name());
        return kErrRead;
    }
    if (memcmp(header, "esp", 3) != 0) {
        ReportError("The combined file \"%s\" does not have the correct header.\n",
                    combined.Name());
        return kErrArgument;
    }
    // The count is one byte: a 256th image would turn it back to 0.
    if (header[3] >= kMaxSparseImages) {
        ReportError("The combined file \"%s\" already holds %u images, the most it can hold.\n",
                    combined.Name(), kMaxSparseImages);
        return kErrArgument;
    }
    header[3]++;
    // The new count goes over the old header. The seek before writing is needed in any case, since
    // stdio wants one between a read and a write on the same stream. The last seek puts the new
    // entry behind the existing images.
    if (combined.Seek(0, SEEK_SET) != 0 || combined.Write(header, 1, 4) != 4 ||
        combined.Seek(0, SEEK_END) != 0) {
        ReportError("An error occurred while writing the combined file \"%s\".\n", combined.Name());
        return kErrWrite;
    }
    return 0;
}

// Copies an image's bytes into the combined file in pieces.
int EspLoader::CopyImageBytes(DataStream& combined, DataStream& image, uint32_t size) {
    // Starts at the image's present position. A short write makes the function answer false, which
    // ReadPieces turns into kErrWrite, so the messages below can name the file that failed.
    int result = ReadPieces(image, size, [&](const uint8_t* piece, uint32_t length) {
        return combined.Write(piece, 1, length) == length;
    });
    if (result == kErrRead)
        ReportError("An error occurred while reading the image file \"%s\".\n", image.Name());
    else if (result == kErrWrite)
        ReportError("An error occurred while writing the combined file \"%s\".\n", combined.Name());
    return result;
}

// Appends one image to a combined file and moves combinedEnd, the flash address behind the last
// image added, which is kept from call to call. A padded file mirrors the flash, with the gaps
// filled in, so a position in it is a flash address. A sparse file stores the address in front of
// each image instead.
int EspLoader::AddToCombined(DataStream& combined, DataStream& image, uint32_t address,
                             bool padded) {
    if (!combined.IsOpen() || !image.IsOpen()) return kErrArgument;
    // Taken before anything is written, because it decides below whether a sparse file is started
    // or continued.
    long combinedSize = combined.Size();
    // A padded file that held data before this run continues at its end.
    if (combinedEnd == 0 && padded && combinedSize > 0) combinedEnd = uint32_t(combinedSize);
    long imageStart = image.Tell();
    long imageSize = image.Size();
    if (imageStart < 0 || imageSize < 0) {
        ReportError("An error occurred while reading the image file \"%s\".\n", image.Name());
        return kErrRead;
    }
    // The image is what lies between the stream's present position and its end.
    uint32_t size = uint32_t(imageSize - imageStart);
    if (size == 0) {
        ReportError("The image file \"%s\" is zero length.\n", image.Name());
        return kErrEmptyImage;
    }
    // Images may touch but not overlap: after 0x6000 bytes at address 0 the next may start at
    // 0x6000. This also keeps the subtraction for the padding below from wrapping.
    if (address < combinedEnd) {
        ReportError(
            "The address specified for the image file \"%s\" is less than the current "
            "image size.\n",
            image.Name());
        return kErrRead;
    }
    // Rounding keeps a sparse file at the multiple of 4 that StartSparseEntry demands when the
    // next image comes. A padded file needs none, as the next gap is filled from the exact end.
    uint32_t written = padded ? size : RoundUp4(size);
    if (!FitsFlash("The image file \"" + std::string(image.Name()) + "\"", address, written))
        return kErrArgument;
    if (padded) {
        // The gap gets 0xFF, the value of erased flash. From an end of 0x6000 to an address of
        // 0x10000 that is 0xA000 bytes.
        if (combined.Seek(0, SEEK_END) != 0 || combined.Fill(0xFF, address - combinedEnd) != 0) {
            ReportError("An error occurred while writing the combined file \"%s\".\n",
                        combined.Name());
            return kErrWrite;
        }
    } else {
        if (int error = StartSparseEntry(combined, combinedSize > 0)) return error;
        uint8_t entry[8];
        Put32(entry, address);
        // The entry gives the rounded length, so a reader can step from one image to the next
        // without knowing about the fill.
        Put32(entry + 4, written);
        if (combined.Write(entry, 1, sizeof entry) != sizeof entry) {
            ReportError("An error occurred while writing the combined file \"%s\".\n",
                        combined.Name());
            return kErrWrite;
        }
    }
    if (int error = CopyImageBytes(combined, image, size)) return error;
    // Adds the up to 3 zeros of a sparse image, such as 2 for a size of 10. For a padded file the
    // difference is 0 and nothing is added.
    if (combined.Fill(0, written - size) != 0 || combined.Flush() != 0) {
        ReportError("An error occurred while writing the combined file \"%s\".\n", combined.Name());
        return kErrWrite;
    }
    combinedEnd = address + written;
    if (!Quiet()) Progress("Added \"%s\" at 0x%08x, %u bytes.\n", image.Name(), address, written);
    return 0;
}

// Writes a file to the flash: a sparse file image by image to the addresses it holds, with the
// address given here ignored, and any other file whole to that address.
int EspLoader::WriteDownloadFile(DataStream& stream, uint32_t address, uint16_t parmValue,
                                 uint16_t parmMask) {
    long size = stream.Size();
    if (size <= 0) {
        ReportError("The download file \"%s\" is zero length.\n", stream.Name());
        return kErrSeek;
    }
    uint8_t header[4];
    if (stream.Seek(0, SEEK_SET) != 0 || stream.Read(header, 1, 4) != 4) {
        ReportError("Can't read the download file \"%s\".\n", stream.Name());
        return kErrRead;
    }
    // Assumes a plain file at first: one entry that covers all of it from position 0.
    std::vector<SparseEntry> entries = {{address, uint32_t(size), 0}};
    if (memcmp(header, "esp", 3) == 0) {
        if (header[3] == 0) return kErrGeneral;
        entries.clear();
        // The stream stands just behind the four header bytes here, where the first entry begins.
        if (int error = ReadSparseEntries(stream, header[3], size, entries)) return error;
    }
    // Nothing is written unless every image fits.
    std::string what = "The download file \"" + std::string(stream.Name()) + "\"";
    for (const SparseEntry& entry : entries)
        if (!FitsFlash(what, entry.address, entry.length)) return kErrArgument;
    // The first failure ends the loop; images written before it stay in the flash.
    for (const SparseEntry& entry : entries)
        if (int error =
                WriteImage(stream, entry.start, entry.length, entry.address, parmValue, parmMask))
            return error;
    return 0;
}

// The images of a sparse file, each where the file holds it and whole.
int EspLoader::ReadSparseEntries(DataStream& stream, unsigned count, long size,
                                 std::vector<SparseEntry>& entries) {
    // Needs the stream behind the file header and goes from entry to entry, passing over the data.
    // The positions are kept so that all entries can be checked before the first is written.
    for (unsigned i = 0; i < count; i++) {
        uint8_t entry[8];
        if (stream.Read(entry, 1, sizeof entry) != sizeof entry) {
            ReportError("An error occurred while reading the image file \"%s\".\n", stream.Name());
            return kErrRead;
        }
        long start = stream.Tell();
        // The bounds test below adds in 64 bits: data of the first entry starts at 12, and 12 +
        // 0xFFFFFFFF would wrap to 11 in 32 bits and pass.
        uint32_t length = Get32(entry + 4);
        // An entry that claims more than the file holds is damaged, not short.
        if (start < 0 || uint64_t(start) + length > uint64_t(size)) {
            ReportError("An error occurred while reading the image file \"%s\".\n", stream.Name());
            return kErrRead;
        }
        // A write starts at a whole block, or its data would land below its address.
        if (Get32(entry) % kFlashBlockSize != 0) {
            ReportError("The address 0x%x is not an integral multiple of the block size (%u).\n",
                        Get32(entry), kFlashBlockSize);
            return kErrArgument;
        }
        entries.push_back({Get32(entry), length, start});
        if (stream.Seek(start + long(length), SEEK_SET) != 0) {
            ReportError("An error occurred while reading the image file \"%s\".\n", stream.Name());
            return kErrSeek;
        }
    }
    return 0;
}

// The first bytes choose between a single application image and a sparse file; a padded file that
// starts with an application image is shown as one, with the rest as additional data.
int EspLoader::PrintFileInfo(DataStream& stream, FILE* output) {
    uint8_t header[4];
    if (stream.Seek(0, SEEK_SET) != 0 || stream.Read(header, 1, 4) != 4) {
        ReportError("An error occurred reading the image file \"%s\".\n", stream.Name());
        return kErrRead;
    }
    if (header[0] == kImageMagic) {
        fprintf(output, "%s:\n", stream.Name());
        return PrintImageInfo(stream, 0, stream.Size(), "", output);
    }
    if (memcmp(header, "esp", 3) != 0) {
        ReportError("The file \"%s\" is neither a standard ESP image nor a combined image.\n",
                    stream.Name());
        return kErrGeneral;
    }
    fprintf(output, "%s:\n", stream.Name());
    fprintf(output, "Combined image file containing %u images:\n", header[3]);
    for (unsigned i = 0; i < header[3]; i++) {
        uint8_t entry[8];
        if (stream.Read(entry, 1, sizeof entry) != sizeof entry) {
            ReportError("An error occurred reading the image file \"%s\".\n", stream.Name());
            return kErrRead;
        }
        uint32_t size = Get32(entry + 4);
        fprintf(output, "  Image %2u: Flash address 0x%06x, size 0x%06x\n", i, Get32(entry), size);
        long start = stream.Tell();
        // Peek leaves the position alone. An image that doesn't start with the magic, such as a
        // bare flash section, is listed with its address and size alone.
        uint8_t magic = 0;
        if (stream.Peek(&magic, 1) == 1 && magic == kImageMagic) {
            if (int error = PrintImageInfo(stream, start, long(size), "    ", output)) return error;
        }
        // Seeks from the remembered start, because PrintImageInfo may have left the stream
        // anywhere within the image.
        if (stream.Seek(start + long(size), SEEK_SET) != 0) {
            ReportError("An error occurred while reading the image file \"%s\".\n", stream.Name());
            return kErrSeek;
        }
    }
    return 0;
}

// Prints the segments of an image and folds their data into the checksum.
int EspLoader::PrintSegments(DataStream& stream, unsigned count, const char* indent, FILE* output,
                             uint8_t& checksum) {
    // The stream must stand behind the image header. It ends up behind the last segment's data,
    // where PrintImageInfo looks for the padding.
    for (unsigned i = 0; i < count; i++) {
        uint8_t segment[8];
        if (stream.Read(segment, 1, sizeof segment) != sizeof segment) {
            ReportError("An error occurred reading the image file \"%s\".\n", stream.Name());
            return kErrRead;
        }
        uint32_t size = Get32(segment + 4);
        fprintf(output, "%ssegment %2u: address 0x%08x, size 0x%06x\n", indent, i, Get32(segment),
                size);
        // The checksum runs on from piece to piece and from segment to segment. The function
        // accepts every piece, so the only failure left is a segment longer than the rest of the
        // stream.
        int result = ReadPieces(stream, size, [&](const uint8_t* piece, uint32_t length) {
            checksum = Checksum(piece, length, checksum);
            return true;
        });
        if (result != 0) {
            ReportError("An error occurred reading the image file \"%s\".\n", stream.Name());
            return result;
        }
    }
    return 0;
}

// Shows one image that begins at the offset and may be followed by other data up to the length. A
// wrong checksum is printed, not answered as an error.
int EspLoader::PrintImageInfo(DataStream& stream, long offset, long length, const char* indent,
                              FILE* output) {
    uint8_t header[8];
    if (stream.Seek(offset, SEEK_SET) != 0) {
        ReportError("An error occurred while reading the image file \"%s\".\n", stream.Name());
        return kErrSeek;
    }
    if (stream.Read(header, 1, sizeof header) != sizeof header) {
        ReportError("An error occurred reading the image file \"%s\".\n", stream.Name());
        return kErrRead;
    }
    if (header[0] != kImageMagic) {
        ReportError("The file \"%s\" is not a valid ESP image.\n", stream.Name());
        return kErrGeneral;
    }
    uint16_t parm = Get16(header + 2);
    const char* mode = FindDesignatorByValue(kFlashMode, parm);
    const char* freq = FindDesignatorByValue(kFlashFreq, parm);
    fprintf(output, "%sFlash parameters: ", indent);
    fprintf(output, "size=%s, ", FlashSizeText(parm).c_str());
    fprintf(output, "mode=%s, ", mode != nullptr ? mode : "<unknown>");
    if (freq != nullptr)
        fprintf(output, "freq=%sHz\n", freq);
    else
        fprintf(output, "freq=%s\n", "<unknown>");
    uint8_t checksum = 0xEF;
    if (int error = PrintSegments(stream, header[1], indent, output, checksum)) return error;
    // Counted from the image's own start, since the padding was laid out that way. Inside a sparse
    // file the first image begins at 12, and absolute positions would give the wrong padding.
    long position = stream.Tell() - offset;
    // The same rule as in WriteAppImage: a position of 40 leaves 8 bytes and one of 48 a full 16.
    size_t padLength = size_t(16 - position % 16);
    uint8_t padding[16];
    if (stream.Read(padding, 1, padLength) != padLength) {
        ReportError("An error occurred reading the image file \"%s\".\n", stream.Name());
        return kErrRead;
    }
    // The last padding byte is the stored checksum itself, so it stays out of the sum it is
    // compared with.
    checksum = Checksum(padding, padLength - 1, checksum);
    uint8_t stored = padding[padLength - 1];
    fprintf(output, "%sThe checksum is %scorrect: 0x%02x\n", indent, checksum == stored ? "" : "in",
            stored);
    long imageLength = position + long(padLength);
    // Whatever follows the checksum is shown with its address relative to the image's start. If
    // the segments end at 0x328, the image ends at 0x330, and a length of 0x1000 leaves 0xCD0
    // bytes.
    if (imageLength < length) {
        fprintf(output, "\n%sAdditional Flash data:\n", indent);
        fprintf(output, "%s              address 0x%06x, size 0x%06x\n", indent,
                unsigned(imageLength), unsigned(length - imageLength));
    }
    return 0;
}
