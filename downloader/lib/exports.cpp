// The eleven exports of libMavrinDLL.so: each builds its own context and runs one
// core operation.
#include <cstdio>

#include "downloader/lib/mavrindll.h"
#include "downloader/lib/operations.h"

extern "C" {

int32_t TQDownload(const char* path, uintptr_t port, uint32_t flags, TQProgressCallback progress,
                   void* progressData) {
    // Null message and progress data arguments are passed on unchanged, so this form differs from
    // TQDownloadEx only in having no message callback.
    return TQDownloadEx(path, port, flags, progress, progressData, nullptr, nullptr);
}

int32_t TQUpdate(const char* path, uintptr_t port, uint32_t flags, TQProgressCallback progress,
                 void* progressData) {
    return TQUpdateEx(path, port, flags, progress, progressData, nullptr, nullptr);
}

int32_t TQIdentify(uintptr_t port, uint32_t flags, TQMessageCallback message, void* messageData) {
    // The context lives on the stack for this one call, so nothing kept in it carries over to the
    // next export. It has to be initialised before the core operation uses it.
    DownloadContext ctx;
    InitDownloadContext(&ctx, message, messageData, nullptr, nullptr);
    return IdentifyDeviceCore(&ctx, port, flags);
}

int32_t TQConfigure(const uint8_t* data, int32_t length, uintptr_t port, uint32_t flags,
                    TQMessageCallback message, void* messageData) {
    DownloadContext ctx;
    InitDownloadContext(&ctx, message, messageData, nullptr, nullptr);
    return ConfigureDeviceCore(&ctx, data, length, port, flags);
}

int32_t TQDownloadEx(const char* path, uintptr_t port, uint32_t flags, TQProgressCallback progress,
                     void* progressData, TQMessageCallback message, void* messageData) {
    DownloadContext ctx;
    InitDownloadContext(&ctx, message, messageData, progress, progressData);
    return DownloadImageFile(&ctx, path, port, flags);
}

int32_t TQUpdateEx(const char* path, uintptr_t port, uint32_t flags, TQProgressCallback progress,
                   void* progressData, TQMessageCallback message, void* messageData) {
    DownloadContext ctx;
    InitDownloadContext(&ctx, message, messageData, progress, progressData);
    return UpdateFirmwareCore(&ctx, path, port, flags);
}

int32_t TQDownloadWnd(const char* path, uintptr_t port, uint32_t flags, MavrinWindow* window,
                      uint32_t message, uintptr_t param) {
    // The target is a local whose address becomes the callback's data, so progress may be reported
    // through it only until TQDownload returns.
    WindowProgressTarget target = {window, message, param, flags};
    return TQDownload(path, port, flags, TQHWndProgressCB, &target);
}

int32_t TQUpdateWnd(const char* path, uintptr_t port, uint32_t flags, MavrinWindow* window,
                    uint32_t message, uintptr_t param) {
    WindowProgressTarget target = {window, message, param, flags};
    return TQUpdate(path, port, flags, TQHWndProgressCB, &target);
}

// Turns a progress report into a window message and answers 1 to continue or 0 to stop. Without a
// target there is no window to ask, so the answer is 1.
int32_t TQHWndProgressCB(uint32_t done, uint32_t total, uint32_t, void* data) {
    const WindowProgressTarget* target = static_cast<const WindowProgressTarget*>(data);
    if (!target) return 1;
    int32_t percent = 0;
    // A total of 0 skips the division and leaves the percentage at 0.
    if (total != 0) {
        // Signed 32-bit arithmetic, as the percentage has always been computed.
        int64_t numerator = static_cast<int32_t>(done * 100u + 50u);
        percent = static_cast<int32_t>(numerator / static_cast<int32_t>(total));
        // The added 50 can overshoot at the end of a short image: 10 of 10 gives 1050 / 10 = 105,
        // which is cut to 100.
        if (percent > 100) percent = 100;
    }
    intptr_t sent;
    if (target->flags & TQF_PERCENT_TEXT) {
        char text[16];
        snprintf(text, sizeof text, "%u%%", static_cast<uint32_t>(percent));
        // The text exists only in this block, so the window must use or copy it while handling the
        // message. The caller's messageParameter is not passed in this form.
        sent = SendWindowMessage(target->windowHandle, target->messageNumber, 0,
                                 reinterpret_cast<intptr_t>(text));
    } else {
        sent = SendWindowMessage(target->windowHandle, target->messageNumber,
                                 static_cast<uintptr_t>(percent),
                                 static_cast<intptr_t>(target->messageParameter));
    }
    // The conditional binds last: the result is 1 if the flag is set or the window answered
    // nonzero, otherwise 0.
    return (target->flags & TQF_ALWAYS_CONTINUE) || sent != 0 ? 1 : 0;
}

// Stores one value in the shared settings, not in a context. The answer is 1 when it was stored
// and 0 for an unknown type or a value out of range, which leaves the settings as they were.
int32_t TQSetParameter(uint32_t type, uintptr_t value) {
    DownloaderSettings& s = Settings();
    switch (type) {
    case 0:
        // The range is tested on the full pointer-sized value before narrowing, so a large value
        // cannot wrap into the range.
        if (value < 5 || value > 25) return 0;
        s.atnPulsePeriod = static_cast<uint32_t>(value);
        return 1;
    case 1:
        if (value < 1 || value > 99) return 0;
        s.atnDutyCycle = static_cast<uint32_t>(value);
        return 1;
    // Only the low eight bits are kept: 0x141 is stored as 0x41.
    case 2: s.atnCharacter = static_cast<uint8_t>(value); return 1;
    case 3: {
        // For this type the value is the address of a text, and null stands for an empty one.
        const char* text = reinterpret_cast<const char*>(value);
        s.serialSettingsText = text ? text : "";
        return 1;
    }
    case 4: s.deviceFamily = static_cast<int32_t>(value); return 1;
    case 5: s.deviceClockFrequency = static_cast<uint32_t>(value); return 1;
    case 6: s.runBaud = static_cast<uint32_t>(value); return 1;
    case 7: s.downloadBaud = static_cast<uint32_t>(value); return 1;
    default: return 0;
    }
}

int32_t TQGetPersistent(uintptr_t port, uint32_t flags, uint32_t address, int32_t length,
                        uint8_t* buffer, TQMessageCallback message, void* messageData) {
    DownloadContext ctx;
    InitDownloadContext(&ctx, message, messageData, nullptr, nullptr);
    return ReadPersistentCore(&ctx, port, flags, address, length, buffer);
}

}  // extern "C"
