// The download context that every operation builds for itself, the library-wide
// settings, the result codes, and the one place that formats messages.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "downloader/lib/mavrindll.h"
#include "downloader/lib/platform.h"

// Result codes of every operation.
enum Result : int32_t {
    ResOk = 0,
    ResBadArgument = 1,
    ResCantOpenFile = 2,
    ResBadImage = 3,
    ResBadUpdateFile = 4,
    ResPortFailed = 5,
    ResSpeedFailed = 6,
    ResNoAttention = 7,
    ResRetryLimit = 8,
    ResNoResponse = 9,
    ResNoVersionAnswer = 10,
    ResFirmwareTooOld = 11,
    ResRejected = 12,
    ResUnexpected = 13,
    ResCancelled = 14,
    ResOutOfMemory = 15,
    ResBadConfig = 16,
    ResWrongDevice = 17,
};

// Context flags.
enum : uint32_t {
    CtxOwnsPort = 0x1,
    CtxRestoreBaud = 0x2,
    CtxSimulated = 0x4,
    CtxCheckId = 0x8,
    CtxAtnLine = 0x10,
    CtxSpeedChange = 0x20,
    CtxAtnInverted = 0x80,
    CtxAtnRts = 0x100,
};

enum ImageKind : int32_t { ImageText = 0, ImageUpdate = 1, ImageTqc = 2 };

enum Dialect : int32_t { DialectNone = 0, DialectGt = 1, DialectPercent = 2 };

enum DeviceFamily : int32_t { FamilyClassic = 0, FamilyXmega = 1 };

// Diagnostic flags.
enum : uint32_t { DiagNoTimeouts = 0x1, DiagReportAcks = 0x2 };

// The largest "// TQC" record the senders take, framing included.
constexpr uint32_t MaxTqcRecord = 562;

struct DownloadContext {
    PortHandle handle = InvalidPort;
    uint32_t flags = 0;
    const char* path = nullptr;
    FILE* file = nullptr;
    int32_t imageKind = ImageText;
    char* data = nullptr;
    int32_t dataLength = 0;
    bool dataAllocated = false;  // data is ours to free
    int32_t recordCount = 0;
    uint32_t largestRecord = 0;
    uint32_t firstScrambledRecord = 0;  // number of the first 'F' record, 0 when none
    TQProgressCallback progressCallback = nullptr;
    void* progressData = nullptr;
    TQMessageCallback messageCallback = nullptr;
    void* messageData = nullptr;
    char deviceId[12] = {};
    uint32_t clockFrequency = 0;
    uint32_t savedBaud = 0;
    uint32_t runBaud = 0;
    uint32_t downloadBaud = 0;
    int32_t deviceFamily = FamilyClassic;
    int32_t dialect = DialectNone;
    char reply[34] = {};
};

// Process-wide settings, kept until changed.
struct DownloaderSettings {
    uint32_t atnPulsePeriod = 10;  // ms
    uint32_t atnDutyCycle = 1;     // percent
    uint8_t atnCharacter = 0x04;
    std::string serialSettingsText;  // empty: "N,8,1"
    int32_t deviceFamily = FamilyClassic;
    uint32_t deviceClockFrequency = 14745600;
    uint32_t runBaud = 19200;
    uint32_t downloadBaud = 115200;
    uint32_t diagnosticFlags = 0;
};

DownloaderSettings& Settings();
void SetDiagFlags(uint32_t flags);

void InitDownloadContext(DownloadContext* ctx, TQMessageCallback message, void* messageData,
                         TQProgressCallback progress, void* progressData);
void FreeDownloadContext(DownloadContext* ctx);
// Takes the caller's port (flag 0x1000) or opens port number "port"; 0 or 5.
int32_t SetupDownloadPort(DownloadContext* ctx, uintptr_t port, uint32_t flags);

// Sends one formatted message line to the caller's message callback, when there is one.
void ReportMessage(const DownloadContext* ctx, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// Calls the progress callback; 1 (continue) without one.
int32_t ReportProgress(const DownloadContext* ctx, uint32_t done, uint32_t total, uint32_t retried);
