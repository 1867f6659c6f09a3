// Identification of the device, configuration items written through small in-memory
// images, and reads of the device's Persistent memory.
#pragma once

#include <cstdint>

#include "downloader/lib/context.h"

int32_t QueryDeviceId(DownloadContext* ctx, bool report);
int QueryDeviceInfo(DownloadContext* ctx, char* text, int room);
int QueryPrompt(DownloadContext* ctx, const char* command, int length, char* reply, int room);
int ReadDeviceMemory(DownloadContext* ctx, uint32_t address, bool asText);
int32_t ReadPersistentChunk(DownloadContext* ctx, uint32_t address, int* count);
// The longest configuration data taken: far more items than a Persistent memory holds.
constexpr int32_t MaxConfigLength = 65536;
// 0, or 16 with its message for configuration data longer than MaxConfigLength.
int32_t CheckConfigLength(const DownloadContext* ctx, int32_t size);
int32_t BuildConfigImage(DownloadContext* ctx, const uint8_t* data, int32_t size);
bool ProbeRecordSupport(DownloadContext* ctx);

// Record text writers: the characters written, 0 for more than 16 data bytes.
int FormatHexRecord(char* out, const uint8_t* data, int count, uint32_t address, int type);
int FormatTqcRecord(char* out, const uint8_t* data, int count, uint32_t address, char letter);
