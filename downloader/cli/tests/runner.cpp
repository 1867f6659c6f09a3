/*
 * Starts the mavrin binary with a chosen environment and standard input, gathers what it prints,
 * and opens pseudo-terminals through which a test plays the other end of a line. RunMavrin wires
 * pipes to the child, Collect drains the two outputs and sends signals when their conditions are
 * met, and the child is reaped last. Pty works beside this: a test hands its path or its slave
 * side to a run.
 */
#include "downloader/cli/tests/runner.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char** environ;

namespace runner {

namespace {

// Monotonic time, so a change of the wall clock cannot shorten or stretch a timeout.
int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The test's environment with MAVRIN_PORT replaced.
std::vector<std::string> Environment(const char* port) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry)
        if (strncmp(*entry, "MAVRIN_PORT=", 12) != 0)
            env.push_back(*entry);
    if (port)
        env.push_back(std::string("MAVRIN_PORT=") + port);
    return env;
}

// The pointers lead into the strings' own storage, so the vector must stay alive and unchanged
// until the spawn is done. The closing null ends an argv or envp array.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Collects both output streams until they close, interrupting or killing on time.
void Collect(pid_t pid, int out, int err, const RunSetup& setup, ProgramRun* result) {
    int64_t start = NowMs();
    bool interrupted = false;
    int fds[2] = {out, err};
    std::string* texts[2] = {&result->out, &result->err};
    while (fds[0] >= 0 || fds[1] >= 0) {
        int64_t elapsed = NowMs() - start;
        // The whole text so far is searched, so a trigger split between two reads is still found.
        bool when = !setup.interruptWhen.empty() &&
                    result->out.find(setup.interruptWhen) != std::string::npos;
        bool after = setup.interruptAfterMs > 0 && elapsed >= setup.interruptAfterMs;
        if (!interrupted && (when || after)) {
            kill(pid, SIGINT);
            interrupted = true;
        }
        if (elapsed >= setup.timeoutMs) {
            kill(pid, SIGKILL);
            break;
        }
        pollfd waits[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
        // poll ignores a negative descriptor and leaves its revents 0. The 20 ms limit brings the
        // loop back to the time checks even while the child is silent.
        poll(waits, 2, 20);
        for (int i = 0; i < 2; ++i) {
            // A hangup is read too: buffered output comes first, then read returns 0 and the end
            // is closed.
            if (fds[i] < 0 || !(waits[i].revents & (POLLIN | POLLHUP)))
                continue;
            char buffer[4096];
            ssize_t n = read(fds[i], buffer, sizeof buffer);
            if (n > 0) {
                texts[i]->append(buffer, static_cast<size_t>(n));
            } else {
                close(fds[i]);
                fds[i] = -1;
            }
        }
    }
    for (int fd : fds)
        if (fd >= 0)
            close(fd);
}

}  // namespace

ProgramRun RunMavrin(const std::vector<std::string>& args, const RunSetup& setup) {
    std::vector<std::string> argv = {VANDREL_BIN_DIR "/mavrin"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = Environment(setup.port);
    std::vector<char*> argp = Pointers(argv), envp = Pointers(env);
    int in[2], out[2], err[2];
    // Close-on-exec keeps these descriptors out of the child, while the dup2 copies on 0, 1 and 2
    // survive. A child that held in[1] would never see its own input end.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (setup.terminal >= 0)
        posix_spawn_file_actions_adddup2(&actions, setup.terminal, 0);
    else if (setup.pipeInput)
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    pid_t pid;
    int spawned = posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its copies of the write ends, or out[0] and err[0] would never report
    // their end.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (spawned != 0)
        throw std::runtime_error("cannot start mavrin");
    // The input is small: the pipe takes it at once.
    if (setup.pipeInput && !setup.input.empty())
        (void)!write(in[1], setup.input.data(), setup.input.size());
    close(in[1]);
    ProgramRun result;
    Collect(pid, out[0], err[0], setup, &result);
    int status = 0;
    waitpid(pid, &status, 0);
    // An exit with 3 gives 3; death by SIGKILL gives -9.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return result;
}

Pty::Pty(bool raw) {
    char name[256];
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    termios tio;
    tcgetattr(slave_, &tio);
    if (raw)
        cfmakeraw(&tio);
    tcsetattr(slave_, TCSANOW, &tio);
    // A copy of the master in the child would keep the line up after Hangup closes this one.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    path_ = name;
}

Pty::~Pty() {
    Hangup();
    close(slave_);
}

void Pty::Hangup() {
    if (master_ >= 0)
        close(master_);
    // The mark lets the destructor call Hangup again without a second close.
    master_ = -1;
}

void Pty::Write(const std::string& text) const {
    (void)!write(master_, text.data(), text.size());
}

// Running out of time is not an error: the text received so far is returned, possibly empty.
std::string Pty::ReadFor(int milliseconds, const std::string& expected) const {
    std::string text;
    int64_t end = NowMs() + milliseconds;
    for (int64_t now; (now = NowMs()) < end;) {
        if (!expected.empty() && text.find(expected) != std::string::npos)
            break;
        pollfd wait = {master_, POLLIN, 0};
        if (poll(&wait, 1, static_cast<int>(end - now)) <= 0 || !(wait.revents & POLLIN))
            continue;
        char buffer[256];
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0)
            text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

}  // namespace runner
