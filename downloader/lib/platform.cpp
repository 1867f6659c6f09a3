/*
 * Implements serial port access on termios, ioctl and poll, together with the clock, the delays
 * and the time limits used for waiting. Callers reach the port through Serial(), which returns one
 * process-wide object that SetSerialIo can replace for all later calls. Ports are opened
 * non-blocking and set to raw mode, so a read returns at once and the waiting happens in poll.
 * Delays and deadlines use the same clock.
 */
#include "downloader/lib/platform.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "common/util/clock.h"
#include "downloader/lib/context.h"

namespace {

struct SpeedEntry {
    uint32_t baud;
    speed_t speed;
};

// Searched in both directions: by number when setting a speed, by constant in GetBaud. A speed
// that is not listed is refused everywhere.
const SpeedEntry kSpeeds[] = {
    {300, B300},         {600, B600},         {1200, B1200},       {2400, B2400},
    {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},
    {500000, B500000},   {576000, B576000},   {921600, B921600},   {1000000, B1000000},
    {1152000, B1152000}, {1500000, B1500000}, {2000000, B2000000},
};

bool SpeedOf(uint32_t baud, speed_t* speed) {
    for (const SpeedEntry& e : kSpeeds)
        if (e.baud == baud) {
            *speed = e.speed;
            return true;
        }
    return false;
}

// Parses "baud,parity,data,stop" (parity N, E, O, M or S; data 5 to 8; stop 1 or 2).
bool ParseSettings(const char* text, termios* tio) {
    char* end;
    unsigned long baud = strtoul(text, &end, 10);
    speed_t speed;
    // The comma must follow the digits directly. For "9600,N,8,1" end stops at the first comma and
    // p then points at 'N'.
    if (end == text || *end != ',' || !SpeedOf(static_cast<uint32_t>(baud), &speed)) return false;
    const char* p = end + 1;
    tcflag_t parity;
    switch (*p) {
    case 'N':
    case 'n': parity = 0; break;
    case 'E':
    case 'e': parity = PARENB; break;
    case 'O':
    case 'o': parity = PARENB | PARODD; break;
    case 'M':
    // With CMSPAR the parity bit is constant: 1 with PARODD (mark), 0 without it (space).
    case 'm': parity = PARENB | PARODD | CMSPAR; break;
    case 'S':
    case 's': parity = PARENB | CMSPAR; break;
    default: return false;
    }
    // Tested from left to right, so a text that ends early fails at its NUL and nothing behind it
    // is read.
    if (p[1] != ',' || p[2] < '5' || p[2] > '8' || p[3] != ',') return false;
    static const tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    tcflag_t size = kSizes[p[2] - '5'];
    const char* stop = p + 4;
    tcflag_t stopBits;
    // Compares the whole rest of the text, so "1.5" or trailing characters are refused.
    if (strcmp(stop, "1") == 0)
        stopBits = 0;
    else if (strcmp(stop, "2") == 0)
        stopBits = CSTOPB;
    else
        return false;
    cfmakeraw(tio);
    // cfmakeraw sets a framing of its own, so the wanted one goes in afterwards. Without CRTSCTS,
    // RTS is free for SetLine; without HUPCL, closing the port does not drop the modem lines.
    tio->c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | HUPCL);
    tio->c_cflag |= size | parity | stopBits | CLOCAL | CREAD;
    tio->c_iflag &= ~(IXON | IXOFF | IXANY);
    // With both at 0 a read never waits: it returns what is there, possibly nothing.
    tio->c_cc[VMIN] = 0;
    tio->c_cc[VTIME] = 0;
    cfsetispeed(tio, speed);
    cfsetospeed(tio, speed);
    return true;
}

SerialIo gTermios;
// Never null, because SetSerialIo puts gTermios in place of a null argument.
SerialIo* gActive = &gTermios;

}  // namespace

PortHandle SerialIo::Open(const char* path) {
    // O_NONBLOCK keeps the open from waiting for a carrier. It stays in force afterwards, which is
    // why Write has to handle EAGAIN.
    int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return InvalidPort;
    if (!isatty(fd) || ioctl(fd, TIOCEXCL) != 0) {
        close(fd);
        return InvalidPort;
    }
    return fd;
}

void SerialIo::Close(PortHandle h) {
    // Give up exclusive use before closing, so that the next opener is not refused.
    ioctl(h, TIOCNXCL);
    close(h);
}

bool SerialIo::Configure(PortHandle h, const char* settings) {
    termios tio;
    // Starts from the current settings, since ParseSettings changes only some fields. A bad text
    // leaves the port as it was.
    if (tcgetattr(h, &tio) != 0 || !ParseSettings(settings, &tio)) return false;
    return tcsetattr(h, TCSANOW, &tio) == 0;
}

bool SerialIo::SetBaud(PortHandle h, uint32_t baud) {
    termios tio;
    speed_t speed;
    if (!SpeedOf(baud, &speed)) {
        // PrepareDevice reports errno after a failed speed change, so this refusal needs a value
        // too.
        errno = EINVAL;
        return false;
    }
    if (tcgetattr(h, &tio) != 0) return false;
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    // Takes effect at once, without waiting for queued output: bytes meant for the old speed must
    // be drained before.
    return tcsetattr(h, TCSANOW, &tio) == 0;
}

uint32_t SerialIo::GetBaud(PortHandle h) {
    termios tio;
    if (tcgetattr(h, &tio) != 0) return 0;
    speed_t speed = cfgetospeed(&tio);
    for (const SpeedEntry& e : kSpeeds)
        if (e.speed == speed) return e.baud;
    return 0;
}

bool SerialIo::SetLine(PortHandle h, ModemLine line, bool on) {
    int bits = line == ModemLine::Dtr ? TIOCM_DTR : TIOCM_RTS;
    return ioctl(h, on ? TIOCMBIS : TIOCMBIC, &bits) == 0;
}

int32_t SerialIo::InputCount(PortHandle h) {
    int count = 0;
    return ioctl(h, FIONREAD, &count) == 0 ? count : -1;
}

int32_t SerialIo::OutputCount(PortHandle h) {
    int count = 0;
    return ioctl(h, TIOCOUTQ, &count) == 0 ? count : -1;
}

int32_t SerialIo::Read(PortHandle h, uint8_t* buffer, int32_t room) {
    ssize_t n = read(h, buffer, static_cast<size_t>(room));
    return n < 0 ? -1 : static_cast<int32_t>(n);
}

bool SerialIo::Write(PortHandle h, const void* data, size_t count) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (count > 0) {
        ssize_t n = write(h, p, count);
        if (n < 0) {
            if (errno != EAGAIN && errno != EINTR) return false;
            // The port may be non-blocking: wait until it takes more.
            pollfd pfd = {h, POLLOUT, 0};
            // The second counts anew for each stall, so a long write may take longer in all. On
            // failure a part of the data may already be gone.
            if (poll(&pfd, 1, 1000) <= 0) return false;
            continue;
        }
        p += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

bool SerialIo::WaitInput(PortHandle h, int milliseconds) {
    pollfd pfd = {h, POLLIN, 0};
    int ready = poll(&pfd, 1, milliseconds);
    // A signal is no port failure. True does not promise input either, as a timeout also gives
    // true; callers read again and check their own limit.
    if (ready < 0 && errno == EINTR) return true;
    return ready >= 0 && !(pfd.revents & (POLLERR | POLLNVAL | POLLHUP));
}

bool IsSupportedSpeed(uint32_t baud) {
    speed_t speed;
    return SpeedOf(baud, &speed);
}

SerialIo& Serial() { return *gActive; }

SerialIo* SetSerialIo(SerialIo* io) {
    SerialIo* previous = gActive;
    gActive = io ? io : &gTermios;
    return previous;
}

uint64_t MonotonicUs() { return TheClock().NowUs(); }

uint32_t TickCountMs() { return static_cast<uint32_t>(MonotonicUs() / 1000u); }

void DelayUs(uint16_t microseconds) { TheClock().Wait(microseconds, true); }

void DelayMs(uint16_t milliseconds) {
    // Long waits need no precision: sleep instead of spinning.
    TheClock().Wait(uint64_t(milliseconds) * 1000u, milliseconds < 66);
}

Deadline::Deadline(uint32_t milliseconds) : start_(TickCountMs()), limit_(milliseconds) {}

bool Deadline::Expired() const {
    if (Settings().diagnosticFlags & DiagNoTimeouts) return false;
    // The unsigned difference stays right when the counter wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms. A limit of 0 has expired at once.
    return TickCountMs() - start_ >= limit_;
}

void PumpMessages(int) {}

intptr_t SendWindowMessage(MavrinWindow* window, uint32_t message, uintptr_t wParam,
                           intptr_t lParam) {
    if (!window || !window->send) return 0;
    return window->send(window, message, wParam, lParam);
}
