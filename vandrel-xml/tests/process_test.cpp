// The tool runner: exit codes, start failures, argument vectors and environments.
#include "common/util/envblock.h"
#include "common/util/process.h"
#include "testing/support/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

struct ExitCase {
    std::vector<const char*> argv;
    bool started;
    uint32_t exitCode;
};

TEST(RunProcess, ExitCodesAndStartFailures) {
    // A child killed by a signal reports 128 plus the signal number, so kill -9 gives 137. A
    // program that could not be started gives 256, which no real exit status (0 to 255) can equal.
    const ExitCase cases[] = {
        {{"sh", "-c", "exit 0"}, true, 0},
        {{"sh", "-c", "exit 7"}, true, 7},
        {{"/bin/sh", "-c", "kill -9 $$"}, true, 128 + 9},
        {{"no-such-tool-vdxml"}, false, 256},
        {{"/no/such/dir/tool"}, false, 256},
        {{""}, false, 256},
    };
    for (const ExitCase& c : cases) {
        std::vector<const char*> argv = c.argv;
        argv.push_back(nullptr);
        // A value that no case expects, so a call that leaves exitCode unset fails the comparison.
        uint32_t exitCode = 12345;
        EXPECT_EQ(RunProcess(argv.data(), exitCode, nullptr), c.started) << c.argv.back();
        EXPECT_EQ(exitCode, c.exitCode) << c.argv.back();
    }
    uint32_t exitCode = 0;
    EXPECT_FALSE(RunProcess(nullptr, exitCode, nullptr));
    EXPECT_EQ(exitCode, 256u);
}

TEST(RunProcess, ArgumentsReachTheProgramUnchanged) {
    const char* tricky = "a \"b\" $HOME; `x` 'c'\\";
    // The shell takes the word after the script as $0, so the two copies land in $1 and $2, and
    // test exits with 0 when they are equal.
    const char* argv[] = {"sh", "-c", "test \"$1\" = \"$2\"", "sh", tricky, tricky, nullptr};
    uint32_t exitCode;
    ASSERT_TRUE(RunProcess(argv, exitCode, nullptr));
    EXPECT_EQ(exitCode, 0u);
}

// The child gets the given environment, and its PATH is where the program is found.
TEST(RunProcess, EnvironmentAndProgramLookup) {
    vdtest::ScratchDir dir;
    std::string probe = dir / "vdxml-probe";
    vdtest::WriteText(probe, "#!/bin/sh\ntest \"$PROBE\" = set || exit 3\nexit 5\n");
    chmod(probe.c_str(), 0755);
    EnvBlock env;
    // Add runs only when Set returns false.
    ASSERT_TRUE(env.Set("PATH", (dir.Path() + ":/usr/bin:/bin").c_str()) ||
                env.Add("PATH", (dir.Path() + ":/usr/bin:/bin").c_str()));
    env.Add("PROBE", "set");
    char** block = env.MakeBlock();
    const char* argv[] = {"vdxml-probe", nullptr};
    uint32_t exitCode;
    EXPECT_TRUE(RunProcess(argv, exitCode, block));
    // The probe exits with 3 when PROBE did not reach it, so 5 proves both the lookup and the
    // environment.
    EXPECT_EQ(exitCode, 5u);
    // The block belongs to the caller and is released with free, not delete.
    free(block);
    // Without a block the program is looked up on this process's PATH.
    EXPECT_FALSE(RunProcess(argv, exitCode, nullptr));
}

}  // namespace
