/*
 * Holds both sides of a terminal pair for the object's life, unless Hangup closes the master
 * earlier; reads poll the master against a deadline.
 */
#include "testing/support/pty.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>

namespace vdtest {

namespace {

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

Pty::Pty(bool raw) {
    char name[256];
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    termios tio;
    tcgetattr(slave_, &tio);
    if (raw) cfmakeraw(&tio);
    tcsetattr(slave_, TCSANOW, &tio);
    // Keeps spawned programs from inheriting the master, since a copy there would hold the line
    // open after Hangup.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    path_ = name;
}

Pty::~Pty() {
    Hangup();
    // Held open until now, so that the master sees no hang-up when the program under test closes
    // its side.
    close(slave_);
}

void Pty::Hangup() {
    if (master_ >= 0) close(master_);
    // Makes a later Hangup, such as the destructor's, do nothing.
    master_ = -1;
}

void Pty::Write(const std::string& text) const { (void)!write(master_, text.data(), text.size()); }

std::string Pty::ReadFor(int milliseconds, const std::string& expected) const {
    std::string text;
    const int64_t end = NowMs() + milliseconds;
    for (int64_t now; (now = NowMs()) < end;) {
        // Checked before each wait, so a match returns early; an empty expected text uses the full
        // time.
        if (!expected.empty() && text.find(expected) != std::string::npos) break;
        pollfd wait = {master_, POLLIN, 0};
        if (poll(&wait, 1, static_cast<int>(end - now)) <= 0 || !(wait.revents & POLLIN)) continue;
        char buffer[256];
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

}  // namespace vdtest
