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

class SerialChannel;

// Bytes received from the port, kept until the protocol asks for them.
class RxQueue {
public:
    explicit RxQueue(SerialChannel& channel) : channel(channel) {}
    // Forgets what was kept, as a port newly opened or closed has nothing.
    void Reset() { count = first = 0; }
    int Fill();
    int Available();
    int Read(uint8_t* buffer, size_t n);
    void Purge();

private:
    SerialChannel& channel;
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
    RxQueue& Rx() { return rx; }

    // The port's receive side, which a simulated port replaces: the bytes waiting, a
    // read of them, a flush of them, and a wait of up to the given time for more (1
    // when input came, 0 when none, -1 when the port failed or hung up).
    virtual int PortPending();
    virtual int PortRead(uint8_t* bytes, size_t count);
    virtual void PortFlush();
    virtual int PortPoll(unsigned milliseconds);
    int Handle() const { return port; }

    // The device path that a port name stands for.
    static std::string DevicePath(const char* portName);

private:
    int port = -1;
    RxQueue rx{*this};
};

// Milliseconds of the clock in use (common/util/clock.h), for time-outs.
uint64_t NowMs();
// Waits the given number of microseconds on the clock in use.
void DelayMicros(uint64_t micros);
