// Serial port set-up, attention signalling, the loader session and the waiting
// primitives shared by the protocols.
#pragma once

#include <cstdint>
#include <string>

#include "downloader/lib/context.h"

// Attention flags beside the context flags: wait for the prompt.
constexpr uint32_t AtnWaitPrompt = 0x40;

// Opens a serial device path at the baud with the settings text ("N,8,1" when null or
// empty) and releases the ATN line; the handle goes to the context. 0 or 5.
int32_t OpenComDevice(const char* path, const char* settings, DownloadContext* ctx, uint32_t baud,
                      uint32_t ctxFlags);
// The same for port number n (/dev/ttyS<n-1>).
int32_t OpenComPort(uint32_t port, const char* settings, DownloadContext* ctx, uint32_t baud,
                    uint32_t ctxFlags);
// OpenComPort at the run baud, with the message "Can't open COM%u." on failure.
int32_t OpenDevicePort(uint32_t port, const char* settings, DownloadContext* ctx);

void SetAtnLine(PortHandle h, uint32_t ctxFlags, bool asserted);
void PulseAtn(PortHandle h, int count, uint32_t ctxFlags, uint32_t period, uint32_t duty);

// Bytes the device sent that answer nothing: the first one, and how many came.
struct StrayBytes {
    int first = 0;
    uint32_t count = 0;

    void Add(int c) {
        if (count++ == 0) first = c;
    }
    // One line for the whole run of them, its place in the words after it (", record 3"):
    // a device that floods the line must not flood the messages too.
    void Report(const DownloadContext* ctx, const std::string& where) const;
};

// The longest a flush of the input may take: a device that keeps sending ends it.
constexpr uint32_t kFlushLimitMs = 250;
// Reads and drops what has arrived on the context's port. A device still sending after
// kFlushLimitMs ends the flush, and its bytes are reported as stray ones.
void FlushComInput(const DownloadContext* ctx);
void DrainComOutput(PortHandle h);
int32_t SetComBaud(PortHandle h, uint32_t baud);  // 0 or -1
uint32_t GetComBaud(PortHandle h);                // 0 on failure

// What ReadByteUntil answers when the port has failed or hung up.
constexpr int PortLost = -2;

// Reads one byte when one is pending: the byte, or -1 when none.
int ReadPendingByte(PortHandle h);
// Waits for one byte until the deadline, dispatching window messages while idle when
// asked: the byte, -1 after the time-out, or PortLost at once when the port fails.
int ReadByteUntil(PortHandle h, const Deadline& deadline, bool pump);
// The message of a port that failed, naming the record in work unless it is negative;
// result 5.
int32_t ReportPortLost(const DownloadContext* ctx, int64_t recordNumber = -1);

int32_t WaitForPrompt(PortHandle h, uint32_t milliseconds, uint8_t poke, char* prompt);
int32_t WaitForByte(PortHandle h, uint32_t milliseconds, uint8_t byte);

int32_t PrepareDevice(DownloadContext* ctx, bool attention);
int32_t AttentionDevice(DownloadContext* ctx, uint32_t attentionFlags);
int32_t AttentionOnHandle(PortHandle h, uint32_t attentionFlags);
int32_t EndDeviceSession(DownloadContext* ctx);
uint16_t BaudDivisor(const DownloadContext* ctx, uint32_t baud);
