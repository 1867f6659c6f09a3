// Running a real tool from a test: the host C compiler, a compiled test program.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

// Runs a program found on PATH with its standard output into a file; the exit status,
// or -1 when it could not be started or did not end normally.
inline int RunTool(const std::vector<std::string>& arguments, const std::string& output) {
    std::vector<char*> argv;
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t pid;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Compiles a C99 program with the host compiler (warnings as errors) in a new temporary
// directory and runs it: true with the program's standard output in output.
inline bool RunCProgram(const std::string& program, std::string& output) {
    char directory[] = "/tmp/vdcheckXXXXXX";
    if (!mkdtemp(directory)) return false;
    const std::string dir = directory, source = dir + "/check.c", exe = dir + "/check",
                      result = dir + "/output.txt";
    std::ofstream(source) << program;
    const bool ran =
        RunTool({"cc", "-std=c99", "-Wall", "-Werror", "-o", exe, source}, "/dev/null") == 0 &&
        RunTool({exe}, result) == 0;
    std::ifstream in(result);
    output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    for (const std::string& path : {source, exe, result}) unlink(path.c_str());
    rmdir(directory);
    return ran;
}
