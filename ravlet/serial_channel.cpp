/*
 * Drives a serial port through termios and ioctl calls and queues what it receives. RxQueue pulls
 * bytes in through the channel's virtual Port methods, so a simulated port can feed the same
 * queue, while writes go straight to the descriptor. Open has to succeed before data can flow; a
 * port of -1 means closed, and both Open and Close empty the queue. Time-outs and delays run on
 * the shared clock.
 */
#include "ravlet/serial_channel.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "common/util/clock.h"
#include "common/util/serialport.h"
#include "ravlet/serial_speed.h"

uint64_t NowMs() { return TheClock().NowUs() / 1000; }

void DelayMicros(uint64_t micros) { TheClock().Wait(micros, false); }

int RxQueue::Fill() {
    int pending = channel.PortPending();
    if (pending > 0) {
        // Room is needed for the kept bytes plus the waiting ones: with 3 kept and 12 pending, the
        // buffer grows to at least 15. It never shrinks.
        if (capacity < count + size_t(pending)) {
            capacity = count + size_t(pending);
            buffer.resize(capacity);
        }
        // Kept bytes move to the front so that the new ones fit behind them; the ranges may
        // overlap, hence memmove.
        if (first != 0 && count != 0) memmove(buffer.data(), buffer.data() + first, count);
        first = 0;
        int got = channel.PortRead(buffer.data() + count, size_t(pending));
        if (got > 0) count += size_t(got);
    }
    return int(count);
}

int RxQueue::Available() {
    Fill();
    // Fill has already counted what it took, so the second term adds only bytes that arrived since
    // or that it failed to read.
    return int(count) + channel.PortPending();
}

int RxQueue::Read(uint8_t* out, size_t n) {
    size_t delivered = 0;
    while (delivered < n) {
        if (count == 0) {
            Fill();
            // PortPending reports a failed port as 0 bytes, so an empty queue alone cannot tell
            // silence from a lost port; PortPoll can. While the port lives, this loop has no
            // overall time limit.
            if (count == 0) {
                // Callers make sure that the bytes are there; a vanished port ends the wait.
                if (channel.PortPoll(100) < 0) return int(delivered);
                continue;
            }
        }
        size_t piece = n - delivered < count ? n - delivered : count;
        memcpy(out + delivered, buffer.data() + first, piece);
        first += piece;
        count -= piece;
        delivered += piece;
    }
    return int(delivered);
}

void RxQueue::Purge() {
    count = first = 0;
    channel.PortFlush();
}

std::string SerialChannel::DevicePath(const char* portName) {
    // Skipping 4 characters turns "//./COM5" into "COM5". COM0 has no device before it and is
    // passed on as a plain path.
    const char* name = strncasecmp(portName, "//./COM", 7) == 0 ? portName + 4 : portName;
    uint32_t number;
    if (strncasecmp(name, "COM", 3) == 0 && ComPortNumber(name, &number) && number != 0)
        return ComPortPath(number);
    return portName;
}

int SerialChannel::Open(const char* portName, uint32_t baud, uint16_t lineWord) {
    Close();
    std::string path = DevicePath(portName);
    // Non-blocking open, so that a port without carrier does not hang the open.
    port = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (port < 0) return -1;
    termios settings;
    // TIOCEXCL makes later opens by ordinary users fail while this one lasts. Clearing the flags
    // drops O_NONBLOCK, so that writes wait for room.
    bool ok = ioctl(port, TIOCEXCL) == 0 && fcntl(port, F_SETFL, 0) == 0 &&
              tcgetattr(port, &settings) == 0;
    if (ok) {
        // Binary, 8 data bits, no parity, one stop bit, no flow control.
        cfmakeraw(&settings);
        settings.c_cflag |= CLOCAL | CREAD;
        settings.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
        // With both values 0, a read returns at once with whatever is there; waiting is left to
        // PortPoll.
        settings.c_cc[VMIN] = 0;
        settings.c_cc[VTIME] = 0;
        ok = tcsetattr(port, TCSANOW, &settings) == 0 && SetSerialSpeed(port, baud) == 0 &&
             SetModemLines(lineWord) == 0;
    }
    if (!ok) {
        // The caller says why: keep the failed call's reason past the close.
        int error = errno;
        Close();
        errno = error;
        return -1;
    }
    rx.Reset();
    return 0;
}

void SerialChannel::Close() {
    if (port >= 0) {
        ioctl(port, TIOCNXCL);
        close(port);
    }
    port = -1;
    rx.Reset();
}

int SerialChannel::Write(const uint8_t* bytes, size_t count) {
    while (count > 0) {
        ssize_t written = write(port, bytes, count);
        // A signal before any byte went out is retried; a partial write continues with the rest.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return -1;
        bytes += written;
        count -= size_t(written);
    }
    return 0;
}

int SerialChannel::SetBaud(uint32_t baud) { return port >= 0 ? SetSerialSpeed(port, baud) : -1; }

int SerialChannel::SetModemLines(uint16_t lineWord) {
    struct Line {
        uint16_t mask, clear, set;
        int bit;
    };
    // DTR first; an error stops.
    static const Line lines[] = {{0x0300, kDtrClear, kDtrSet, TIOCM_DTR},
                                 {0x3000, kRtsClear, kRtsSet, TIOCM_RTS}};
    for (const Line& line : lines) {
        // Each line has its own two bits: 0x3200 clears DTR and sets RTS, while a field of 0 or
        // 0x0100 leaves its line as it is.
        uint16_t select = lineWord & line.mask;
        if (select != line.clear && select != line.set) continue;
        int bit = line.bit;
        if (ioctl(port, select == line.set ? TIOCMBIS : TIOCMBIC, &bit) != 0) return -1;
    }
    return 0;
}

int SerialChannel::SendBreak(unsigned milliseconds) {
    if (ioctl(port, TIOCSBRK) != 0) return -1;
    // The line stays in the break state for this whole wait, until TIOCCBRK ends it.
    DelayMicros(uint64_t(milliseconds) * 1000);
    return ioctl(port, TIOCCBRK);
}

int SerialChannel::PortPending() {
    int pending = 0;
    if (port < 0 || ioctl(port, FIONREAD, &pending) != 0) return 0;
    return pending;
}

int SerialChannel::PortRead(uint8_t* bytes, size_t count) {
    ssize_t got = port < 0 ? -1 : read(port, bytes, count);
    return got < 0 ? -1 : int(got);
}

void SerialChannel::PortFlush() {
    // TCIFLUSH drops only received bytes that were not yet read; output still being sent is kept.
    if (port >= 0) tcflush(port, TCIFLUSH);
}

int SerialChannel::PortPoll(unsigned milliseconds) {
    if (port < 0) return -1;
    pollfd wait = {port, POLLIN, 0};
    // A signal that cuts the wait short is no failure of the port.
    if (poll(&wait, 1, int(milliseconds)) < 0) return errno == EINTR ? 0 : -1;
    // A port that hung up may still report input: the end of it, nothing to read.
    if (wait.revents & (POLLERR | POLLNVAL | POLLHUP)) return -1;
    return (wait.revents & POLLIN) ? 1 : 0;
}
