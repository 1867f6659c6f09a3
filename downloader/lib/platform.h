// The small platform layer of the downloader: serial ports through termios, clocks
// and delays on the monotonic clock in use (common/util/clock.h), and the window
// messages handed to a host window.
#pragma once

#include <cstddef>
#include <cstdint>

#include "downloader/lib/mavrindll.h"

// An open serial port: a file descriptor.
using PortHandle = int;
constexpr PortHandle InvalidPort = -1;

enum class ModemLine { Dtr, Rts };

// Every serial operation goes through the active SerialIo, so that tests can watch
// what a pseudo-terminal cannot show (the modem lines).
class SerialIo {
public:
    virtual ~SerialIo() = default;
    // Opens a device path for reading and writing, exclusive; InvalidPort on failure.
    virtual PortHandle Open(const char* path);
    virtual void Close(PortHandle h);
    // Raw mode with the speed and framing of a "baud,parity,data,stop" text.
    virtual bool Configure(PortHandle h, const char* settings);
    virtual bool SetBaud(PortHandle h, uint32_t baud);
    virtual uint32_t GetBaud(PortHandle h);  // 0 on failure
    virtual bool SetLine(PortHandle h, ModemLine line, bool on);
    virtual int32_t InputCount(PortHandle h);   // -1 on failure
    virtual int32_t OutputCount(PortHandle h);  // -1 on failure
    virtual int32_t Read(PortHandle h, uint8_t* buffer, int32_t room);
    virtual bool Write(PortHandle h, const void* data, size_t count);
    // Idles up to the given time or until input arrives; false when the port has
    // failed or hung up (a device unplugged, the far end of a line closed).
    virtual bool WaitInput(PortHandle h, int milliseconds);
};

SerialIo& Serial();
// Replaces the active layer (null restores the termios one); returns the previous.
SerialIo* SetSerialIo(SerialIo* io);

// Whether the termios layer knows the speed.
bool IsSupportedSpeed(uint32_t baud);

// The clock in use, in microseconds and in milliseconds.
uint64_t MonotonicUs();
uint32_t TickCountMs();

// Busy wait of microseconds (16 bits).
void DelayUs(uint16_t microseconds);
// Wait of milliseconds (16 bits): the microsecond delay below 66 ms.
void DelayMs(uint16_t milliseconds);

// A time limit that starts when it is made; never runs out with diagnostic bit 0.
class Deadline {
public:
    explicit Deadline(uint32_t milliseconds);
    bool Expired() const;

private:
    uint32_t start_;
    uint32_t limit_;
};

// This platform has no message queue: dispatching pending window messages does nothing.
void PumpMessages(int limit);
// Hands a message to a host window; 0 without a window.
intptr_t SendWindowMessage(MavrinWindow* window, uint32_t message, uintptr_t wParam,
                           intptr_t lParam);
