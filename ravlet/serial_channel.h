// The serial port to the ESP8266 and its receive queue, over termios.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Modem-line word: bits 0x0300 select DTR, bits 0x3000 select RTS.
constexpr uint16_t kDtrClear = 0x0200;
constexpr uint16_t kDtrSet = 0x0300;
constexpr uint16_t kRtsClear = 0x2000;
constexpr uint16_t kRtsSet = 0x3000;

// Bytes received from the port, kept until the protocol asks for them.
class RxQueue {
public:
    void Attach(int handle) {
        port = handle;
        count = first = 0;
    }
    int Fill();
    int Available();
    int Read(uint8_t* buffer, size_t n);
    void Purge();

private:
    int Pending() const;

    int port = -1;
    size_t capacity = 0;
    size_t count = 0;
    size_t first = 0;
    std::vector<uint8_t> buffer;
};

class SerialChannel {
public:
    SerialChannel() = default;
    SerialChannel(const SerialChannel&) = delete;
    SerialChannel& operator=(const SerialChannel&) = delete;
    virtual ~SerialChannel() { Close(); }

    // "COM<n>" names /dev/ttyS<n-1>; any other name is a device path. 0 or -1.
    int Open(const char* portName, uint32_t baud, uint16_t lineWord);
    void Close();
    virtual bool IsOpen() const { return port >= 0; }
    virtual int Write(const uint8_t* bytes, size_t count);
    int SetBaud(uint32_t baud);
    virtual int SetModemLines(uint16_t lineWord);
    virtual int SendBreak(unsigned milliseconds);
    // Waits up to the given time for input; false when none came.
    bool WaitInput(unsigned milliseconds);
    RxQueue& Rx() { return rx; }
    int Handle() const { return port; }

    // The device path that a port name stands for.
    static std::string DevicePath(const char* portName);

private:
    int port = -1;
    RxQueue rx;
};

// Monotonic milliseconds, for time-outs.
uint64_t NowMs();
// Waits the given number of microseconds.
void DelayMicros(uint64_t micros);
