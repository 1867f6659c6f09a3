/*
 * Runs each downloader operation from start to finish on one context. What can be checked without
 * the device comes first, then the port and the device's attention, then the transfer, the session
 * end and the release of the context. A failure up to the attention goes straight to Finish; a
 * later one still passes through EndSession, so a failed transfer does not by itself leave the
 * device in its loader. The steps share their findings through the context, such as the image
 * kind, the first scrambled record and the loader dialect.
 */
#include "downloader/lib/operations.h"

#include <algorithm>

#include "common/util/files.h"
#include "downloader/lib/devinfo.h"
#include "downloader/lib/imagecheck.h"
#include "downloader/lib/imagesend.h"
#include "downloader/lib/session.h"
#include "downloader/lib/update.h"

namespace {

// Every operation ends here: port released, file closed, in-memory image freed.
int32_t Finish(DownloadContext* ctx, int32_t result) {
    FreeDownloadContext(ctx);
    return result;
}

// Takes the port and gets the device's attention.
int32_t StartSession(DownloadContext* ctx, uintptr_t port, uint32_t flags, bool attention) {
    int32_t result = SetupDownloadPort(ctx, port, flags);
    if (result != ResOk) return result;
    return PrepareDevice(ctx, attention);
}

// Lets the device run its program again, unless the caller keeps it in its loader.
void EndSession(DownloadContext* ctx, uint32_t flags) {
    if (!(flags & TQF_STAY_IN_LOADER)) EndDeviceSession(ctx);
}

// Opens the image or update file named by the caller: a regular file only, so that
// a FIFO or a device never blocks the call.
int32_t OpenImageFile(DownloadContext* ctx, const char* path) {
    if (!path || !*path) return ResBadArgument;
    ctx->path = path;
    bool notRegular = false;
    ctx->file = OpenRegularFile(path, "r", &notRegular);
    if (ctx->file) return ResOk;
    // The flag only chooses the message; both failures return the same code.
    if (notRegular)
        ReportMessage(ctx, "File \"%s\" is not a regular file.", path);
    else
        ReportMessage(ctx, "Can't open file \"%s\" for reading.", path);
    return ResCantOpenFile;
}

// Opens the image and checks it whole, before any port is touched.
int32_t OpenCheckedImage(DownloadContext* ctx, const char* path) {
    const int32_t opened = OpenImageFile(ctx, path);
    if (opened != ResOk) return opened;
    DetectImageKind(ctx);
    if (!ValidateImage(ctx)) {
        ReportMessage(ctx, "File \"%s\" does not contain a proper download image.", ctx->path);
        return ResBadImage;
    }
    // The limit holds for "// TQC" images only, and a record of exactly MaxTqcRecord still passes.
    if (ctx->imageKind == ImageTqc && ctx->largestRecord > MaxTqcRecord) {
        ReportMessage(ctx, "File \"%s\" contains records that are too large to be handled.",
                      ctx->path);
        return ResBadImage;
    }
    return ResOk;
}

// Downloads and, when asked, verifies the checked image.
int32_t TransferImage(DownloadContext* ctx, uint32_t flags) {
    // The '%' loader cannot take scrambled code: refuse before any record goes out.
    if (ctx->imageKind == ImageTqc && ctx->dialect == DialectPercent &&
        ctx->firstScrambledRecord != 0) {
        // This cannot be tested with the other image checks, because the dialect is known only
        // after the attention. A firstScrambledRecord of 0 means there is none.
        ReportMessage(ctx, "Unexpected record type, record %u.", ctx->firstScrambledRecord);
        return ResNoResponse;
    }
    int32_t result = SendImage(ctx, ModeDownload);
    if (result != ResOk) return result;
    // The pause lets late loader bytes arrive so that the flush can drop them; otherwise they
    // could be taken for the answer to the next command.
    DelayMs(100);
    FlushComInput(ctx);
    if (flags & TQF_VERIFY) result = SendImage(ctx, ModeVerify);
    return result;
}

}  // namespace

int32_t CheckImageFile(DownloadContext* ctx, const char* path) {
    // The check runs as an argument, so it is complete and its messages are out before Finish
    // frees the context.
    return Finish(ctx, OpenCheckedImage(ctx, path));
}

int32_t DownloadImageFile(DownloadContext* ctx, const char* path, uintptr_t port, uint32_t flags) {
    int32_t result = OpenCheckedImage(ctx, path);
    // Runs only for an image that passed, so a bad file never touches the port; both failures
    // leave through the next line.
    if (result == ResOk) result = StartSession(ctx, port, flags, true);
    if (result != ResOk) return Finish(ctx, result);
    if (flags & (TQF_REPORT_ID | TQF_CHECK_ID)) {
        // Stored before the query, so that the query and the transfer after it work with the same
        // context flags.
        if (flags & TQF_CHECK_ID) ctx->flags |= CtxCheckId;
        QueryDeviceId(ctx, (flags & TQF_REPORT_ID) != 0);
    }
    // Without TQF_DOWNLOAD the result stays ResOk and no record is sent. TQF_VERIFY is read only
    // inside TransferImage: flags 0x3 download and verify, 0x2 alone does neither.
    if (flags & TQF_DOWNLOAD) result = TransferImage(ctx, flags);
    EndSession(ctx, flags);
    return Finish(ctx, result);
}

int32_t IdentifyDeviceCore(DownloadContext* ctx, uintptr_t port, uint32_t flags) {
    int32_t result = StartSession(ctx, port, flags, true);
    if (result != ResOk) return Finish(ctx, result);
    QueryDeviceId(ctx, true);
    result = ResOk;
    // An empty deviceId is the sign that no answer came; the session is still ended below.
    if (!ctx->deviceId[0]) {
        ReportMessage(ctx, "No response to identification request.");
        result = ResNoResponse;
    }
    EndSession(ctx, flags);
    return Finish(ctx, result);
}

int32_t ConfigureDeviceCore(DownloadContext* ctx, const uint8_t* data, int32_t length,
                            uintptr_t port, uint32_t flags) {
    if (!data || length <= 0) return Finish(ctx, ResBadArgument);
    int32_t result = CheckConfigLength(ctx, length);
    if (result != ResOk) return Finish(ctx, result);
    result = StartSession(ctx, port, flags, true);
    if (result != ResOk) return Finish(ctx, result);
    result = BuildConfigImage(ctx, data, length);
    // Skipped when building failed, but the session has started by then and is ended either way.
    if (result == ResOk) result = SendImage(ctx, ModeConfig | ModeDownload);
    EndSession(ctx, flags);
    return Finish(ctx, result);
}

int32_t ReadPersistentCore(DownloadContext* ctx, uintptr_t port, uint32_t flags, uint32_t address,
                           int32_t length, uint8_t* buffer) {
    if (!buffer || length <= 0) return Finish(ctx, ResBadArgument);
    int32_t result = StartSession(ctx, port, flags, true);
    if (result != ResOk) return Finish(ctx, result);
    if (ctx->flags & CtxSimulated) {
        // Simulated data is the low byte of the index: 0 to 255, then 0 again.
        for (int32_t i = 0; i < length; ++i) buffer[i] = static_cast<uint8_t>(i);
    } else {
        // Advances by what was taken: a length of 40 gives chunks of 16, 16 and 8 at address,
        // address + 16 and address + 32. After a failure the buffer holds the first "done" bytes.
        for (int32_t done = 0; done < length;) {
            int count = 0;
            result = ReadPersistentChunk(ctx, address, &count);
            if (result != ResOk) break;
            // Every chunk but the last holds 16 bytes: fewer is a broken answer.
            int take = std::min(16, length - done);
            // Only too few bytes are an error; for a last chunk of 8, an answer of 16 is fine and
            // the rest is ignored.
            if (count < take) {
                ReportMessage(ctx, "Device answered %d of %d bytes at Persistent address 0x%04x.",
                              count, take, address);
                result = ResUnexpected;
                break;
            }
            for (int i = 0; i < take; ++i) buffer[done + i] = static_cast<uint8_t>(ctx->reply[i]);
            done += take;
            address += static_cast<uint32_t>(take);
        }
    }
    EndSession(ctx, flags);
    return Finish(ctx, result);
}

int32_t UpdateFirmwareCore(DownloadContext* ctx, const char* path, uintptr_t port, uint32_t flags) {
    int32_t result = OpenImageFile(ctx, path);
    if (result != ResOk) return Finish(ctx, result);
    // Set by hand, since OpenImageFile does not detect a kind.
    ctx->imageKind = ImageUpdate;
    if (!ValidateUpdateFile(ctx)) return Finish(ctx, ReportBadUpdateFile(ctx));
    // A device that already waits for update data gets no attention. The dialect is then
    // DialectNone, so EndDeviceSession sends no exit command.
    result = StartSession(ctx, port, flags, !(flags & TQF_DEVICE_WAITING));
    if (result != ResOk) return Finish(ctx, result);
    uint32_t retried = 0;
    // The low byte holds both update flags, 0x1 and 0x2; the shared flags from 0x1000 up are cut
    // off.
    result = SendUpdateFile(ctx, flags & 0xFF, &retried);
    if (result == ResOk) {
        // Stays empty without retries; 1 gives " (with 1 retry)" and 3 gives " (with 3 retries)".
        char suffix[32] = "";
        if (retried > 0)
            snprintf(suffix, sizeof suffix, " (with %u retr%s)", retried,
                     retried == 1 ? "y" : "ies");
        ReportMessage(ctx, "Firmware update completed successfully%s.", suffix);
    }
    EndSession(ctx, flags);
    return Finish(ctx, result);
}
