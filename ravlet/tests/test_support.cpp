#include "ravlet/tests/test_support.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "ravlet/bytes.h"
#include "ravlet/serial_channel.h"

extern char** environ;

namespace {

// The environment of the test without RAVLET, with it added when wanted.
std::vector<std::string> Environment(const char* ravletEnv)
{
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; entry++)
        if (strncmp(*entry, "RAVLET=", 7) != 0)
            env.push_back(*entry);
    if (ravletEnv != nullptr)
        env.push_back(std::string("RAVLET=") + ravletEnv);
    return env;
}

std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& text : strings)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

RunResult RunRavlet(const std::vector<std::string>& args, const std::string& folder,
                    const char* ravletEnv, const std::vector<Keystroke>& keys, int timeoutSeconds,
                    const Terminal* terminal)
{
    return RunProgram(VANDREL_BIN_DIR "/ravlet", args, folder, ravletEnv, keys, timeoutSeconds,
                      terminal);
}

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& folder, const char* ravletEnv,
                     const std::vector<Keystroke>& keys, int timeoutSeconds, const Terminal* terminal)
{
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = Environment(ravletEnv);
    std::vector<char*> argp = Pointers(argv), envp = Pointers(env);
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, terminal ? terminal->slave : in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid;
    int spawned = posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (spawned != 0)
        throw std::runtime_error("can't start " + program);

    RunResult result;
    // The pipe stays open up to the last text to type.
    size_t textKeys = 0;
    for (size_t i = 0; i < keys.size(); i++)
        if (keys[i].signal == 0)
            textKeys = i + 1;
    size_t nextKey = 0;
    int input = in[1];
    if (textKeys == 0 || terminal != nullptr) {
        close(input);
        input = -1;
    }
    int keyTarget = terminal != nullptr ? terminal->master : input;
    uint64_t deadline = NowMs() + uint64_t(timeoutSeconds) * 1000;
    uint64_t seenAt = 0;   // when the output first held the next key's text
    bool outOpen = true, errOpen = true;
    while ((outOpen || errOpen) && NowMs() < deadline) {
        if (nextKey < keys.size() && seenAt == 0 &&
            result.out.find(keys[nextKey].waitFor) != std::string::npos)
            seenAt = NowMs();
        if (seenAt != 0 && NowMs() >= seenAt + keys[nextKey].afterMs) {
            if (keys[nextKey].signal != 0)
                kill(pid, keys[nextKey].signal);
            else
                (void)!write(keyTarget, keys[nextKey].keys.data(), keys[nextKey].keys.size());
            seenAt = 0;
            if (++nextKey == textKeys && keyTarget == input) {
                close(input);
                input = keyTarget = -1;
            }
        }
        pollfd waits[2] = {{outOpen ? out[0] : -1, POLLIN, 0}, {errOpen ? err[0] : -1, POLLIN, 0}};
        poll(waits, 2, 50);
        char buffer[4096];
        for (int i = 0; i < 2; i++) {
            if (!(waits[i].revents & (POLLIN | POLLHUP)))
                continue;
            ssize_t got = read(waits[i].fd, buffer, sizeof buffer);
            if (got > 0)
                (i == 0 ? result.out : result.err).append(buffer, size_t(got));
            else
                (i == 0 ? outOpen : errOpen) = false;
        }
    }
    int status = 0;
    if (outOpen || errOpen) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        result.status = -1;
    } else {
        waitpid(pid, &status, 0);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (input >= 0)
        close(input);
    close(out[0]);
    close(err[0]);
    return result;
}

TempDir::TempDir()
{
    std::string pattern = std::filesystem::temp_directory_path().string() + "/ravlet-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp");
    path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::string TestElf()
{
    return RAVLET_TEST_BUILD "/app.elf";
}

std::string BareElf()
{
    return RAVLET_TEST_BUILD "/bare.elf";
}

std::vector<uint8_t> PatchSection(std::vector<uint8_t> elf, const std::string& name,
                                  unsigned field, uint32_t value)
{
    uint32_t table = Get32(elf.data() + 32);
    uint16_t count = Get16(elf.data() + 48);
    uint32_t names = Get32(elf.data() + table + 40u * Get16(elf.data() + 50) + 16);
    for (unsigned i = 1; i < count; i++) {
        uint8_t* header = elf.data() + table + 40 * i;
        if (name == reinterpret_cast<const char*>(elf.data() + names + Get32(header))) {
            Put32(header + field, value);
            return elf;
        }
    }
    throw std::runtime_error("no section " + name);
}

std::vector<uint8_t> TestSection(const std::string& name)
{
    return ReadBytes(RAVLET_TEST_BUILD "/app." + name);
}
