// Sending a checked download image to a device in its loader, and reading it back
// for verification: text records line by line, "// TQC" records binary ('>' loader)
// or as text commands ('%' loader).
#pragma once

#include <cstdint>

#include "downloader/lib/context.h"

// Mode word of SendImage.
enum : uint32_t {
    ModeDownload = 1,
    ModeVerify = 2,
    ModeQuiet = 0x40000000u,
    ModeConfig = 0x80000000u,
};

// Record status of the per-record senders; other values are result codes.
enum RecordStatus : int32_t {
    RecAck = 50,
    RecNak = 51,
    RecVerifyError = 52,
    RecSignatureMismatch = 53,
    RecUnexpected = 54,
    RecBadType = 55,
    RecNoResponse = 56,
    RecPortLost = 57,
};

int32_t SendImage(DownloadContext* ctx, uint32_t mode);
int32_t SendTextImage(DownloadContext* ctx, uint32_t mode);
int32_t SendRecordImage(DownloadContext* ctx, uint32_t mode);
int32_t SendRecordGt(DownloadContext* ctx, uint32_t mode, uint32_t address, uint32_t length,
                     const uint8_t* record, uint32_t byteCount, uint32_t recordNumber);
int32_t SendRecordPct(DownloadContext* ctx, uint32_t mode, uint32_t address, uint32_t length,
                      const uint8_t* record, uint32_t byteCount, uint32_t recordNumber);
// One text command of the '%' loader with its answer: 0 or the reply bytes on
// success, a negated record status on failure, -1 without a port.
int32_t DeviceCommand(DownloadContext* ctx, const char* command, int commandLength,
                      const uint8_t* data, int dataLength, uint8_t* reply, int replyLength,
                      uint32_t recordNumber);
