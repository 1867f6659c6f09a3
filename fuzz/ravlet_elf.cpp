// ravlet's reader of ELF files and the images it builds from them: the section table
// read and listed, an application image of the loaded sections, and both images of an
// extraction combined sparsely and padded. Images and combined files are built in
// memory, as ravlet builds the images it combines: nothing is written.
#include <string>

#include "fuzz/quiet_loader.h"
#include "fuzz/scratch_file.h"

namespace {

constexpr uint32_t MaxFlash = 1u << 20;

// The names of the sections the chip loads, joined by commas: an image of them all.
std::string LoadedSectionNames(const ElfFile& elf) {
    std::string names;
    for (const ElfSection& section : elf.Sections()) {
        if (!section.Loaded() || !section.name || !*section.name ||
            std::string(section.name).find(',') != std::string::npos)
            continue;
        names += (names.empty() ? "" : ",") + std::string(section.name);
    }
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::ScratchFile(data, size, "fuzz.elf");
    fuzz::QuietLoader quiet;
    EspLoader& loader = quiet.loader;
    // A flash of 1 MiB bounds the padded images: addresses beyond it are refused, so that
    // one input never builds images of many megabytes.
    loader.flashSize = MaxFlash;
    if (loader.elf.Open(path.c_str()) != 0 || !loader.elf.IsOpen()) return 0;
    loader.elf.PrintSections(fuzz::NullStream());
    const std::string names = LoadedSectionNames(loader.elf);
    if (!names.empty()) {
        DataStream image;
        image.Open("image", "v");
        loader.BuildImage(image, names.c_str(), 0x0200, true);
    }
    for (bool padded : {false, true}) {
        DataStream combined;
        combined.Open("combined", "v");
        loader.combinedEnd = 0;
        loader.ExtractImages(&combined, 0x0200, padded, nullptr, 0);
    }
    return 0;
}
