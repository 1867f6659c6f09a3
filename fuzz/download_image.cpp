// The downloader's checks of what it is handed before the port is touched: the image
// kind and validation of a download image held in memory and read from a file, and
// the integrity check of an update file.
#include <cstdlib>
#include <cstring>
#include <string>

#include "downloader/lib/context.h"
#include "downloader/lib/imagecheck.h"
#include "downloader/lib/update.h"
#include "fuzz/scratch_file.h"

namespace {

// Validates the image as the download does: its kind from the first line, then the
// validator of that kind; the verdict.
int Validate(DownloadContext& ctx) {
    return ctx.imageKind == ImageTqc ? ValidateTqcImage(&ctx) : ValidateHexImage(&ctx);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    const std::string& path = fuzz::ScratchFile(data, size);

    DownloadContext ctx;
    InitDownloadContext(&ctx, nullptr, nullptr, nullptr, nullptr);
    ctx.file = fopen(path.c_str(), "r");
    DetectImageKind(&ctx);
    const int fromFile = Validate(ctx);
    // The same image held in memory, as the configuration images are.
    FILE* file = ctx.file;
    ctx.file = nullptr;
    ctx.data = text.data();
    ctx.dataLength = static_cast<int32_t>(text.size());
    // An image is the same image read from a file or held in memory.
    if (Validate(ctx) != fromFile) abort();
    ctx.data = nullptr;
    ctx.dataLength = 0;
    ctx.file = file;
    ctx.imageKind = ImageUpdate;
    ValidateUpdateFile(&ctx);
    FreeDownloadContext(&ctx);
    return 0;
}
