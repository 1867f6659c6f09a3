// Running a tool as a child process: posix_spawn with an argument vector.
#include "common/util/process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

const int TerminatingSignals[8] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM,
                                   SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2};

namespace {

// The value of PATH in a null-terminated entry array.
const char* PathOf(char* const* env) {
    for (; *env; ++env)
        if (strncmp(*env, "PATH=", 5) == 0) return *env + 5;
    return nullptr;
}

// The program file to start: a name with '/' as it is, else the first executable
// match on the search path (the child's PATH, since that is what the caller set up).
std::string FindProgram(const char* name, char* const* env) {
    if (strchr(name, '/')) return name;
    const char* path = PathOf(env);
    if (!path) path = "/usr/local/bin:/usr/bin:/bin";
    for (const char* dir = path;; ++dir) {
        const char* end = strchrnul(dir, ':');
        std::string candidate(dir, end);
        candidate += candidate.empty() ? "./" : "/";
        candidate += name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        if (!*end) return {};
        dir = end;
    }
}

// The signals a guard holds back, the one that came, and the group of the running child.
constexpr size_t SignalCount = sizeof TerminatingSignals / sizeof TerminatingSignals[0];
struct sigaction previousActions[SignalCount];
volatile sig_atomic_t caughtSignal = 0;
volatile sig_atomic_t childGroup = 0;
int guardDepth = 0;
void (*terminationCleanup)() = nullptr;

void OnInterrupt(int signal) {
    caughtSignal = signal;
    const pid_t group = childGroup;
    if (group > 0) kill(-group, SIGTERM);
}

// Cleans up and ends the process by the signal, which waits until the handler returns.
void OnTermination(int signal) {
    RunTerminationCleanup();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Waits for the child and turns its end into an exit code.
bool WaitForChild(pid_t pid, uint32_t& exitCode) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    if (WIFEXITED(status))
        exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        exitCode = 128 + WTERMSIG(status);
    return true;
}

}  // namespace

InterruptGuard::InterruptGuard() {
    if (guardDepth++ > 0) return;
    caughtSignal = 0;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < SignalCount; i++) {
        sigaction(TerminatingSignals[i], nullptr, &previousActions[i]);
        if (previousActions[i].sa_handler != SIG_IGN)
            sigaction(TerminatingSignals[i], &action, nullptr);
    }
}

InterruptGuard::~InterruptGuard() {
    if (--guardDepth > 0) return;
    for (size_t i = 0; i < SignalCount; i++)
        sigaction(TerminatingSignals[i], &previousActions[i], nullptr);
    const int signal = caughtSignal;
    if (!signal) return;
    // The handler below the guard (the clean-up's) acts first; a handler that returns
    // does not keep the process alive.
    std::raise(signal);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

bool InterruptGuard::Interrupted() { return caughtSignal != 0; }

void SetTerminationCleanup(void (*cleanup)()) {
    if (terminationCleanup) return;
    terminationCleanup = cleanup;
    struct sigaction action {};
    action.sa_handler = OnTermination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Under a guard, the clean-up's handler is the one the guard puts back.
    for (size_t i = 0; i < SignalCount; i++) {
        struct sigaction current;
        struct sigaction& below = guardDepth > 0 ? previousActions[i] : current;
        if (guardDepth == 0) sigaction(TerminatingSignals[i], nullptr, &current);
        if (below.sa_handler != SIG_DFL || (below.sa_flags & SA_SIGINFO)) continue;
        if (guardDepth > 0)
            below = action;
        else
            sigaction(TerminatingSignals[i], &action, nullptr);
    }
}

void RunTerminationCleanup() {
    if (terminationCleanup) terminationCleanup();
}

TerminationDeferred::TerminationDeferred() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : TerminatingSignals) sigaddset(&held, signal);
    sigprocmask(SIG_BLOCK, &held, &previous);
}

TerminationDeferred::~TerminationDeferred() { sigprocmask(SIG_SETMASK, &previous, nullptr); }

bool RunProcess(const char* const* argv, uint32_t& exitCode, char* const* environment) {
    return RunProcessLogged(argv, exitCode, environment, nullptr);
}

namespace {

// Starts the program with the caller's file actions, lets whileRunning serve the child
// (it gets the child's id) and waits for it.
template <typename WhileRunning>
bool RunChild(const char* const* argv, uint32_t& exitCode, char* const* environment,
              posix_spawn_file_actions_t& actions, WhileRunning whileRunning) {
    exitCode = 256;
    if (!argv || !argv[0] || !*argv[0]) return false;
    InterruptGuard guard;
    if (InterruptGuard::Interrupted()) return false;
    char* const* env = environment ? environment : environ;
    std::string program = FindProgram(argv[0], env);
    if (program.empty()) return false;
    // A group of its own, so that an interrupt stops the tools the child started too.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid;
    const int failed = posix_spawn(&pid, program.c_str(), &actions, &attributes,
                                   const_cast<char* const*>(argv), env);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) return false;
    childGroup = pid;
    if (caughtSignal) kill(-pid, SIGTERM);
    whileRunning();
    const bool waited = WaitForChild(pid, exitCode);
    childGroup = 0;
    return waited;
}

}  // namespace

bool RunProcessLogged(const char* const* argv, uint32_t& exitCode, char* const* environment,
                      const char* outputPath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outputPath) {
        posix_spawn_file_actions_addopen(&actions, 1, outputPath, O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    const bool ran = RunChild(argv, exitCode, environment, actions, [] {});
    posix_spawn_file_actions_destroy(&actions);
    return ran;
}

bool RunProcessToStream(const char* const* argv, uint32_t& exitCode, char* const* environment,
                        FILE* out, bool& written) {
    written = true;
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    const bool ran = RunChild(argv, exitCode, environment, actions, [&] {
        close(pipeEnds[1]);
        pipeEnds[1] = -1;
        // Everything the child writes is taken, also after a write here failed, so
        // that it never waits on a full pipe.
        char buffer[65536];
        for (;;) {
            const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            if (written && fwrite(buffer, 1, static_cast<size_t>(got), out) != size_t(got))
                written = false;
        }
    });
    posix_spawn_file_actions_destroy(&actions);
    if (pipeEnds[1] >= 0) close(pipeEnds[1]);
    close(pipeEnds[0]);
    written = written && fflush(out) == 0;
    return ran;
}
