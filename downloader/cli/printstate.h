// Progress marks and message lines of the console downloader.
#pragma once

#include <cstdint>
#include <cstdio>

// Shared by the progress and message callbacks of every operation.
struct PrintState {
    bool quiet = false;
    uint32_t marks = 0;     // progress marks on the current line
    uint32_t retried = 0;   // retried count at the last mark
    uint32_t markMask = 0;  // a mark for records whose number AND mask is 0
    FILE* stream = stderr;
};

// Mark masks: every 32nd record of a download, every other update record.
constexpr uint32_t DownloadMarkMask = 31;
constexpr uint32_t UpdateMarkMask = 1;

int32_t PrintMessageCB(const char* text, void* state);
int32_t PrintProgressCB(uint32_t done, uint32_t total, uint32_t retried, void* state);
