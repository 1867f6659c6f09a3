/*
 * Switches a terminal on standard input to single unechoed keys and puts the saved settings back
 * through one Restore, shared by End, the exit handler and the signal handler. A read that yields
 * no byte marks the input as ended, and KeyPressed answers false from then on.
 */
#include "common/console/console.h"

#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace console {
namespace {

termios saved;
volatile sig_atomic_t rawMode = 0;
bool inputEnded = false;

void Restore() {
    if (rawMode) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        rawMode = 0;
    }
}

// The terminal must not stay raw when the user stops the program.
void OnInterrupt(int signal) {
    Restore();
    ::signal(signal, SIG_DFL);
    raise(signal);
}

}  // namespace

void Begin() {
    if (rawMode || !isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved) != 0) return;
    termios raw = saved;
    raw.c_lflag &= ~(ICANON | ECHO);
    raw.c_iflag &= ~(ICRNL | IXON);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return;
    // Set only once saved holds real settings and raw mode is on, since Restore relies on both.
    rawMode = 1;
    static bool registered = false;
    if (!registered) {
        atexit(Restore);
        registered = true;
    }
    signal(SIGINT, OnInterrupt);
    signal(SIGTERM, OnInterrupt);
}

void End() { Restore(); }

bool KeyPressed() {
    if (inputEnded) return false;
    pollfd wait = {STDIN_FILENO, POLLIN, 0};
    // A hangup counts as a key, so that the caller goes on to ReadKey and meets the end there.
    return poll(&wait, 1, 0) > 0 && (wait.revents & (POLLIN | POLLHUP));
}

bool InputOpen() { return !inputEnded; }

int ReadKey() {
    unsigned char key;
    if (read(STDIN_FILENO, &key, 1) != 1) {
        inputEnded = true;
        return -1;
    }
    return key;
}

}  // namespace console
