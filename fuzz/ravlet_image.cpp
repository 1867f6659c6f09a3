// ravlet's reading of image files: an application image or a combined file described
// (-oi), the file added to a combined file sparsely and padded, and the file taken as
// an existing sparse file that one more image joins. Combined files are built in
// memory: nothing is written.
#include <string>

#include "fuzz/quiet_loader.h"
#include "fuzz/scratch_file.h"

namespace {

// A memory stream that holds the bytes, read from its start.
void Fill(DataStream& stream, const char* name, const uint8_t* data, size_t size) {
    stream.Open(name, "v");
    stream.Write(data, 1, size);
    stream.Seek(0, SEEK_SET);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::ScratchFile(data, size, "fuzz.bin");
    fuzz::QuietLoader quiet;
    EspLoader& loader = quiet.loader;
    DataStream input;
    if (input.Open(path.c_str(), "rb") != 0) return 0;
    loader.PrintFileInfo(input, fuzz::NullStream());
    for (bool padded : {false, true}) {
        DataStream combined;
        combined.Open("combined", "v");
        loader.combinedEnd = 0;
        input.Seek(0, SEEK_SET);
        loader.AddToCombined(combined, input, 0x1000, padded);
    }
    const uint8_t small[16] = {0xE9};
    DataStream existing, image;
    Fill(existing, "existing", data, size);
    Fill(image, "image", small, sizeof small);
    loader.combinedEnd = 0;
    loader.AddToCombined(existing, image, 0x10000, false);
    return 0;
}
