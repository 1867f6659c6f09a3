// Running a tool as a child process: posix_spawn with an argument vector.
#include "common/util/process.h"

#include <cerrno>
#include <fcntl.h>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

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

bool RunProcess(const char* const* argv, uint32_t& exitCode, char* const* environment) {
    return RunProcessLogged(argv, exitCode, environment, nullptr);
}

bool RunProcessLogged(const char* const* argv, uint32_t& exitCode, char* const* environment,
                      const char* outputPath) {
    exitCode = 256;
    if (!argv || !argv[0] || !*argv[0]) return false;
    char* const* env = environment ? environment : environ;
    std::string program = FindProgram(argv[0], env);
    if (program.empty()) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outputPath) {
        posix_spawn_file_actions_addopen(&actions, 1, outputPath, O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    pid_t pid;
    const int failed =
        posix_spawn(&pid, program.c_str(), &actions, nullptr, const_cast<char* const*>(argv), env);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return false;
    return WaitForChild(pid, exitCode);
}
