// Firmware update files: their integrity check and their transfer to the device's
// update loader.
#pragma once

#include <cstdint>

#include "downloader/lib/context.h"

int ValidateUpdateFile(DownloadContext* ctx);
// Refuses the update file with its message; also for a file that changed after its
// check, whatever part of it went out. Result 4.
int32_t ReportBadUpdateFile(const DownloadContext* ctx);
// Flags: the low byte of the caller's flags. Stores the records that needed a retry.
int32_t SendUpdateFile(DownloadContext* ctx, uint32_t flags, uint32_t* retried);
// What WaitUpdateAck answers when the port failed (its message given).
constexpr int UpdatePortLost = 3;
// 0 accepted, 1 refused or no answer, 2 the device asked to try again, or UpdatePortLost.
int WaitUpdateAck(DownloadContext* ctx, uint32_t recordNumber);
