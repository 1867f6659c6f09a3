// The tqvmrun program: its output and exit status.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/tqvm/tests/tqvmtest.h"

namespace {

struct Ran {
    int status;
    std::string out, err;
};

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class TqvmRun : public ::testing::Test {
protected:
    std::string dir_;
    void SetUp() override
    {
        char pattern[] = "/tmp/tqvmrun-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override
    {
        for (const char* name : {"prog.tqb", "pins.txt", "out", "err"})
            std::remove((dir_ + "/" + name).c_str());
        rmdir(dir_.c_str());
    }
    std::string Image(const std::string& text)
    {
        std::string path = dir_ + "/prog.tqb";
        std::ofstream(path) << text;
        return path;
    }
    // Runs tqvmrun with an argument vector, its output going to files.
    Ran Run(std::vector<std::string> args)
    {
        pid_t pid = fork();
        if (pid == 0) {
            freopen((dir_ + "/out").c_str(), "w", stdout);
            freopen((dir_ + "/err").c_str(), "w", stderr);
            std::vector<char*> argv{const_cast<char*>(TQVMRUN)};
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(TQVMRUN, argv.data());
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(dir_ + "/out"), ReadFile(dir_ + "/err")};
    }
};

} // namespace

TEST_F(TqvmRun, ExitStatusAndOutput)
{
    std::string ended = Image(vmasm::ImageText(vmasm::Assemble(tqvmtest::Boot(
        "PSHI_B 128\n PSHI_B 1\n PUTPIN\n PSHI_D 7\n SCALL DELAY\n"
        "PSHI_S \"hi\"\n SCALL OUTSTR\n SCALL OUTEOL\n RET\n"))));
    Ran r = Run({"--pins", dir_ + "/pins.txt", ended});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "hi\r\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFile(dir_ + "/pins.txt"), "0 128 1\n");

    r = Run({Image(vmasm::ImageText(vmasm::Assemble("PSHI_S \"part\"\n SCALL OUTSTR\n DROP_W\n")))});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "part");
    EXPECT_EQ(r.err, "tqvmrun: fault at 0008: stack underflow\n");

    r = Run({"--steps", "50", Image(vmasm::ImageText(vmasm::Assemble("s: BRA s\n")))});
    EXPECT_EQ(r.status, 3);

    r = Run({Image(":0100000041be\n")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no end record"), std::string::npos) << r.err;

    EXPECT_EQ(Run({dir_ + "/missing.tqb"}).status, 1);
    EXPECT_EQ(Run({}).status, 1);
    EXPECT_EQ(Run({"--steps", "x", ended}).status, 1);
}
