/*
 * Starts a child with its output on pipes and its input on a pipe, a terminal or /dev/null, then
 * follows it from one thread. RunProgram spawns and RunInChild forks; both then close the child's
 * pipe ends in the parent and hand over to Watch, which feeds the input, takes the steps in order,
 * collects the output and reaps the child. The parent must drop its copies of the write ends
 * before Watch reads, or end of file would never show. BuildAndRun chains two RunProgram calls.
 */
#include "testing/support/process.h"

#include "testing/support/files.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace vdtest {

namespace {

int64_t NowMs() {
    using namespace std::chrono;
    // A steady clock keeps the time limits unaffected by changes to the system's time.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Without a '=' find gives npos and substr keeps the whole entry, so "NAME=value" and "NAME" both
// yield NAME.
std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// The child's environment: the whole one given, or the test's with the changes.
std::vector<std::string> Environment(const RunOptions& options) {
    if (options.wholeEnvironment) return *options.wholeEnvironment;
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        bool changed = false;
        // An inherited entry named by a change is left out whether it is to be set or removed; the
        // loop below adds the new values.
        for (const std::string& change : options.environment)
            changed = changed || NameOf(change) == NameOf(*entry);
        if (!changed) env.push_back(*entry);
    }
    for (const std::string& change : options.environment)
        if (change.find('=') != std::string::npos) env.push_back(change);
    return env;
}

// The pointers lead into the strings, so texts must outlive them and stay unmodified. The closing
// null ends the list, as exec requires.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// The pipes between the test and the child, closed when it is done with them.
struct Pipes {
    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
    Pipes() {
        // Close-on-exec keeps the spare ends out of a spawned program; the copies that dup2 makes
        // on 0, 1 and 2 do not carry the flag.
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
    }
    ~Pipes() {
        for (int* ends : {in, out, err})
            for (int i = 0; i < 2; ++i) Close(ends[i]);
    }
    // Setting the descriptor to -1 makes a second Close do nothing, so a number the system has
    // since given out again is not closed by mistake.
    static void Close(int& fd) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    // The test keeps the write end of standard input and the read ends of the output.
    void CloseChildEnds() {
        Close(in[0]);
        Close(out[1]);
        Close(err[1]);
    }
};

// A step counts as keys whenever its signal is 0. A terminal takes precedence, and then no pipe is
// used for input.
bool UsesInputPipe(const RunOptions& options) {
    if (options.terminalSlave >= 0) return false;
    if (!options.input.empty()) return true;
    for (const Step& step : options.steps)
        if (step.signal == 0) return true;
    return false;
}

// Feeds the child, follows its output and ends it at the time limit.
class Watch {
public:
    Watch(pid_t pid, Pipes& pipes, const RunOptions& options)
        : pid_(pid), pipes_(pipes), options_(options) {}

    RunResult Run() {
        const int64_t deadline = NowMs() + options_.timeoutMs;
        SetUpInput();
        int fds[2] = {pipes_.out[0], pipes_.err[0]};
        std::string* texts[2] = {&result_.out, &result_.err};
        // Ends when both streams have reached end of file or at the deadline. Steps are taken only
        // inside this loop, so those still left when the child has closed both outputs are
        // dropped.
        while ((fds[0] >= 0 || fds[1] >= 0) && NowMs() < deadline) {
            TakeSteps();
            pollfd waits[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
            // poll passes over negative descriptors, so a finished stream may stay in the list.
            // Waking after 20 ms at the latest lets step delays and the deadline be checked while
            // the child is silent.
            poll(waits, 2, 20);
            for (int i = 0; i < 2; ++i) {
                // A hang-up without data must be read too: the read that returns 0 is what marks
                // the stream as finished.
                if (fds[i] < 0 || !(waits[i].revents & (POLLIN | POLLHUP))) continue;
                char buffer[4096];
                ssize_t n = read(fds[i], buffer, sizeof buffer);
                if (n > 0)
                    texts[i]->append(buffer, static_cast<size_t>(n));
                else
                    fds[i] = -1;
            }
        }
        // Key steps may be left over, so the pipe can still be open here; closing it gives a child
        // that waits for input its end of file.
        Pipes::Close(pipes_.in[1]);
        Reap(deadline);
        return std::move(result_);
    }

private:
    // The input text goes at once; the pipe stays open up to the last key.
    void SetUpInput() {
        // Holds the index of the last key step plus one: key, signal, key gives 3, and signals
        // alone give 0.
        for (size_t i = 0; i < options_.steps.size(); ++i)
            if (options_.steps[i].signal == 0) lastKey_ = i + 1;
        if (pipes_.in[1] >= 0 && !options_.input.empty())
            (void)!write(pipes_.in[1], options_.input.data(), options_.input.size());
        keyTarget_ = options_.terminalSlave >= 0 ? options_.terminalMaster : pipes_.in[1];
        // With no keys to come, the child gets end of file right after the input text.
        if (lastKey_ == 0) CloseInputPipe();
    }

    void CloseInputPipe() {
        // Only a target that is this pipe is forgotten; a terminal's master stays in use and is
        // left to the caller to close.
        if (keyTarget_ == pipes_.in[1]) keyTarget_ = -1;
        Pipes::Close(pipes_.in[1]);
    }

    void TakeSteps() {
        if (next_ >= options_.steps.size()) return;
        const Step& step = options_.steps[next_];
        // The search covers all output so far, so a text that was there before the previous step
        // satisfies this one at once. An empty text is found at position 0.
        if (seenAt_ < 0 && result_.out.find(step.waitFor) != std::string::npos) seenAt_ = NowMs();
        if (seenAt_ < 0 || NowMs() < seenAt_ + step.afterMs) return;
        if (step.signal != 0)
            kill(pid_, step.signal);
        else if (keyTarget_ >= 0)
            (void)!write(keyTarget_, step.keys.data(), step.keys.size());
        // The next step's delay counts from when its own text is noticed. One call takes at most
        // one step.
        seenAt_ = -1;
        // Compared after the increment, so the pipe closes right after the last key step even if
        // signal steps follow.
        if (++next_ == lastKey_) CloseInputPipe();
    }

    // Waits for the child up to the time limit, then kills it.
    void Reap(int64_t deadline) {
        int status = 0;
        pid_t done = 0;
        while ((done = waitpid(pid_, &status, WNOHANG)) == 0 && NowMs() < deadline) usleep(2000);
        // waitpid gives 0 while the child still runs. The blocking call after the kill collects
        // it, so that no zombie remains.
        if (done == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            result_.timedOut = true;
        }
        // After a time-out the status stays -1, even if the child exited just before the kill
        // reached it.
        if (WIFEXITED(status) && !result_.timedOut) result_.status = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) result_.signal = WTERMSIG(status);
    }

    pid_t pid_;
    Pipes& pipes_;
    const RunOptions& options_;
    RunResult result_;
    size_t lastKey_ = 0;
    size_t next_ = 0;
    int64_t seenAt_ = -1;  // when the output first held the next step's text
    int keyTarget_ = -1;
};

RunResult NotStarted(const std::string& reason) {
    RunResult result;
    result.started = false;
    result.err = "cannot start " + reason + "\n";
    return result;
}

}  // namespace

RunResult RunProgram(const std::vector<std::string>& argv, const RunOptions& options) {
    if (argv.empty()) return NotStarted("no program named");
    std::vector<std::string> args = argv, env = Environment(options);
    std::vector<char*> argp = Pointers(args), envp = Pointers(env);
    Pipes pipes;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.terminalSlave >= 0)
        posix_spawn_file_actions_adddup2(&actions, options.terminalSlave, 0);
    else if (UsesInputPipe(options))
        posix_spawn_file_actions_adddup2(&actions, pipes.in[0], 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipes.out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipes.err[1], 2);
    if (!options.directory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.directory.c_str());
    pid_t pid;
    // The error number is the return value, not errno, which is why strerror below takes spawned.
    const int spawned = posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    pipes.CloseChildEnds();
    if (spawned != 0) return NotStarted(argv[0] + ": " + strerror(spawned));
    return Watch(pid, pipes, options).Run();
}

RunResult RunInChild(const std::function<void()>& body, const RunOptions& options) {
    Pipes pipes;
    const bool inputPipe = UsesInputPipe(options);
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        int input = options.terminalSlave >= 0 ? options.terminalSlave
                    : inputPipe                ? pipes.in[0]
                                               : open("/dev/null", O_RDONLY);
        if (dup2(input, 0) < 0 || dup2(pipes.out[1], 1) < 0 || dup2(pipes.err[1], 2) < 0)
            _exit(127);
        // No exec follows, so close-on-exec does not help here. If the child kept the write end of
        // its own input, its reads would never reach end of file.
        for (int fd : {pipes.in[1], pipes.out[0], pipes.err[0]}) close(fd);
        if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(127);
        for (const std::string& change : options.environment) {
            const size_t equals = change.find('=');
            if (equals == std::string::npos)
                unsetenv(change.c_str());
            else
                setenv(change.substr(0, equals).c_str(), change.c_str() + equals + 1, 1);
        }
        body();
        // _exit runs none of the exit handlers inherited from the test and flushes no stdio
        // buffers, so what body printed must be flushed first.
        fflush(nullptr);
        _exit(0);
    }
    pipes.CloseChildEnds();
    return Watch(pid, pipes, options).Run();
}

RunResult BuildAndRun(const std::string& source, std::vector<std::string> command, bool run) {
    ScratchDir dir("vdbuild");
    const std::string file = dir / "program.c", program = dir / "program";
    if (!WriteText(file, source)) throw std::runtime_error("cannot write " + file);
    command.insert(command.end(), {"-o", program, file});
    RunResult built = RunProgram(command);
    // A compiler that could not be started or was killed has status -1, so its result is returned
    // here as well.
    if (built.status != 0 || !run) return built;
    return RunProgram({program});
}

}  // namespace vdtest
