/*
 * Prepares a download context, attaches a port to it and releases both, and carries messages and
 * progress to the caller. The order is InitDownloadContext, SetupDownloadPort, the operation, then
 * FreeDownloadContext, which uses the flags set on the way to decide what to close, restore or
 * free.
 */
#include "downloader/lib/context.h"

#include <cstdarg>
#include <cstdlib>
#include <vector>

#include "downloader/lib/session.h"

DownloaderSettings& Settings() {
    static DownloaderSettings settings;
    return settings;
}

void SetDiagFlags(uint32_t flags) { Settings().diagnosticFlags = flags; }

// Overwrites the context without releasing anything it held. The settings are copied, so later
// changes to them do not reach a context already set up.
void InitDownloadContext(DownloadContext* ctx, TQMessageCallback message, void* messageData,
                         TQProgressCallback progress, void* progressData) {
    *ctx = DownloadContext{};
    ctx->messageCallback = message;
    ctx->messageData = messageData;
    ctx->progressCallback = progress;
    ctx->progressData = progressData;
    const DownloaderSettings& s = Settings();
    ctx->downloadBaud = s.downloadBaud;
    ctx->runBaud = s.runBaud;
    ctx->deviceFamily = s.deviceFamily;
    ctx->clockFrequency = s.deviceClockFrequency;
}

void FreeDownloadContext(DownloadContext* ctx) {
    if (ctx->file) {
        fclose(ctx->file);
        ctx->file = nullptr;
    }
    // A port opened here is closed; a borrowed one stays open and gets back its earlier speed,
    // unless that was read as 0.
    if (ctx->handle != InvalidPort) {
        if (ctx->flags & CtxOwnsPort) {
            Serial().Close(ctx->handle);
            ctx->handle = InvalidPort;
        } else if ((ctx->flags & CtxRestoreBaud) && ctx->savedBaud != 0) {
            SetComBaud(ctx->handle, ctx->savedBaud);
        }
    }
    // With these flags cleared, a second call leaves the port alone.
    ctx->flags &= ~(CtxOwnsPort | CtxRestoreBaud);
    if (ctx->dataAllocated) free(ctx->data);
    ctx->data = nullptr;
    ctx->dataLength = 0;
    ctx->dataAllocated = false;
}

int32_t SetupDownloadPort(DownloadContext* ctx, uintptr_t port, uint32_t flags) {
    ctx->flags &= ~(CtxOwnsPort | CtxRestoreBaud | CtxSimulated | CtxAtnLine | CtxSpeedChange |
                    CtxAtnInverted | CtxAtnRts);
    if (flags & TQF_SIMULATED) ctx->flags |= CtxSimulated;
    if (!(flags & TQF_ATN_CHAR)) ctx->flags |= CtxAtnLine;
    if (!(flags & TQF_NO_SPEED_CHANGE)) ctx->flags |= CtxSpeedChange;
    if (flags & TQF_ATN_INVERTED) ctx->flags |= CtxAtnInverted;
    if (flags & TQF_ATN_RTS) ctx->flags |= CtxAtnRts;
    if (!(flags & TQF_HANDLE)) {
        const std::string& text = Settings().serialSettingsText;
        int32_t result =
            OpenDevicePort(static_cast<uint32_t>(port), text.empty() ? nullptr : text.c_str(), ctx);
        // Ownership is taken only after a successful open, so a failed one leaves nothing to
        // close.
        if (result == ResOk) ctx->flags |= CtxOwnsPort;
        return result;
    }
    ctx->handle = static_cast<PortHandle>(port);
    // The speed is read now, before the operation can change it.
    ctx->savedBaud = GetComBaud(ctx->handle);
    if (!(flags & TQF_STAY_IN_LOADER)) ctx->flags |= CtxRestoreBaud;
    return ResOk;
}

void ReportMessage(const DownloadContext* ctx, const char* format, ...) {
    if (!ctx->messageCallback) return;
    va_list args;
    va_start(args, format);
    // The first vsnprintf measures the text and uses up its argument list, so the second needs a
    // copy. The callback's text lives only until it returns.
    va_list again;
    va_copy(again, args);
    int length = vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::vector<char> text(length > 0 ? static_cast<size_t>(length) + 1 : 1, '\0');
    if (length > 0) vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    ctx->messageCallback(text.data(), ctx->messageData);
}

int32_t ReportProgress(const DownloadContext* ctx, uint32_t done, uint32_t total,
                       uint32_t retried) {
    if (!ctx->progressCallback) return 1;
    return ctx->progressCallback(done, total, retried, ctx->progressData);
}
