// The core operations behind the exports. The console downloader calls them with a
// context of its own; each ends by freeing the context, which stays usable.
#pragma once

#include <cstdint>

#include "downloader/lib/context.h"

// Opens and checks a download image without touching a port: 0, or the result (and the
// message) the download would give for it.
int32_t CheckImageFile(DownloadContext* ctx, const char* path);
int32_t DownloadImageFile(DownloadContext* ctx, const char* path, uintptr_t port, uint32_t flags);
int32_t IdentifyDeviceCore(DownloadContext* ctx, uintptr_t port, uint32_t flags);
int32_t ConfigureDeviceCore(DownloadContext* ctx, const uint8_t* data, int32_t length,
                            uintptr_t port, uint32_t flags);
int32_t ReadPersistentCore(DownloadContext* ctx, uintptr_t port, uint32_t flags, uint32_t address,
                           int32_t length, uint8_t* buffer);
// The work of TQUpdateEx on a context built by the caller.
int32_t UpdateFirmwareCore(DownloadContext* ctx, const char* path, uintptr_t port, uint32_t flags);
