// Running the programs under test with captured output, and scratch directories.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs a program to completion and hands back its exit code and everything it wrote, using a
// temporary directory for the captured streams. Run sends stdout and stderr to files in its own
// ScratchDir, waits for the child, then loads both through ReadFile before that directory is
// deleted.
extern char** environ;

namespace testutil {

// A fresh directory, removed with everything in it when the test ends.
class ScratchDir {
public:
    ScratchDir()
    {
        // mkdtemp overwrites the six X characters in place, so it needs a writable buffer.
        std::string templ = (std::filesystem::temp_directory_path() / "vdxml_XXXXXX").string();
        path_ = mkdtemp(templ.data());
    }
    ~ScratchDir() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs a program with the given arguments in a directory, with extra "NAME=value"
// entries added to (or replacing those of) this process's environment.
inline RunResult Run(const std::vector<std::string>& args, const std::string& cwd = "",
                     const std::vector<std::string>& env = {})
{
    ScratchDir capture;
    // Files, unlike pipes, let the child write any amount while the parent just waits, with no
    // full pipe to block on.
    std::string outPath = capture / "out", errPath = capture / "err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT, 0600);
    if (!cwd.empty())
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    std::vector<std::string> envText = env;
    for (char** e = environ; *e; ++e) {
        // The name keeps its '=', so an extra "PATH=/x" replaces "PATH=/bin" but leaves "PATHS=1"
        // alone.
        std::string entry = *e, name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& extra : env)
            replaced = replaced || extra.starts_with(name);
        if (!replaced)
            envText.push_back(entry);
    }
    // These pointers borrow from args and envText, so neither may change until the spawn is done.
    std::vector<char*> argv, envp;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : envText)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    RunResult result;
    pid_t pid;
    // argv[0] must be a path, as posix_spawn does not search PATH.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        // Exit code 3 gives 3; death by signal gives -1, the same as a failed spawn.
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = ReadFile(outPath);
    result.err = ReadFile(errPath);
    return result;
}

} // namespace testutil
