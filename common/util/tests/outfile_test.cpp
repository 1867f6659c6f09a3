// The output files of every tool: a regular file replaced whole or not at all, a device
// or a FIFO written in place, a directory refused, nothing hidden left behind.
#include "common/util/outfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "testing/support/files.h"
#include "testing/support/process.h"

namespace fs = std::filesystem;

namespace {

// The names in a directory, hidden ones too.
std::vector<std::string> Names(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool Write(OutputFile& file, const char* text) { return std::fputs(text, file.Stream()) >= 0; }

TEST(OutputFile, ReplacesARegularFileOnlyWhenCommitted) {
    vdtest::ScratchDir dir("vdout");
    const std::string name = dir / "out.txt";
    vdtest::WriteText(name, "old\n");
    ASSERT_EQ(chmod(name.c_str(), 0640), 0);
    OutputFile file;
    ASSERT_TRUE(file.Open(name.c_str()));
    Write(file, "new\n");
    fflush(file.Stream());
    EXPECT_EQ(vdtest::ReadText(name), "old\n") << "the old text stays until the commit";
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(vdtest::ReadText(name), "new\n");
    struct stat info;
    ASSERT_EQ(stat(name.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u) << "the file keeps its permissions";
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"out.txt"});

    // Discarded, or ended without a commit: the old text stays.
    ASSERT_TRUE(file.Open(name.c_str()));
    Write(file, "lost\n");
    file.Discard();
    {
        OutputFile dropped;
        ASSERT_TRUE(dropped.Open(name.c_str()));
        Write(dropped, "lost\n");
    }
    EXPECT_EQ(vdtest::ReadText(name), "new\n");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"out.txt"});
}

// A program that exits (after an error) with an output not committed leaves nothing.
TEST(OutputFile, ExitRemovesUncommittedFiles) {
    vdtest::ScratchDir dir("vdout");
    const std::string name = dir / "out.txt";
    vdtest::RunResult result = vdtest::RunInChild([&] {
        static OutputFile file;
        if (!file.Open(name.c_str())) _exit(2);
        std::fputs("half", file.Stream());
        std::exit(1);
    });
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(Names(dir.Path()).empty());
}

TEST(OutputFile, FollowsALinkToItsFile) {
    vdtest::ScratchDir dir("vdout");
    vdtest::WriteText(dir / "real.txt", "old\n");
    fs::create_symlink("real.txt", dir / "link.txt");
    OutputFile file;
    ASSERT_TRUE(file.Open((dir / "link.txt").c_str()));
    Write(file, "new\n");
    ASSERT_TRUE(file.Commit());
    EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
    EXPECT_EQ(vdtest::ReadText(dir / "real.txt"), "new\n");
}

TEST(OutputFile, RefusesADirectory) {
    vdtest::ScratchDir dir("vdout");
    fs::create_directory(dir / "sub");
    OutputFile file;
    errno = 0;
    EXPECT_FALSE(file.Open((dir / "sub").c_str()));
    EXPECT_EQ(errno, EISDIR);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(Names(dir / "sub").empty());
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"sub"});
}

// A device stays the device; what it cannot take fails the commit.
TEST(OutputFile, WritesDevicesInPlace) {
    EXPECT_TRUE(WrittenInPlace("/dev/null"));
    OutputFile file;
    ASSERT_TRUE(file.Open("/dev/null"));
    Write(file, "text\n");
    EXPECT_TRUE(file.Commit());
    struct stat info;
    ASSERT_EQ(stat("/dev/null", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));

    ASSERT_TRUE(file.Open("/dev/full"));
    Write(file, "text\n");
    EXPECT_FALSE(file.Commit()) << "a full device is a failed write";
}

// A FIFO gets the text when the run commits it, and stays a FIFO.
TEST(OutputFile, WritesAFifoInPlace) {
    vdtest::ScratchDir dir("vdout");
    const std::string fifo = dir / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_TRUE(WrittenInPlace(fifo.c_str()));
    std::string received;
    std::thread reader([&] { received = vdtest::ReadText(fifo); });
    OutputFile file;
    ASSERT_TRUE(file.Open(fifo.c_str()));
    Write(file, "through the pipe\n");
    EXPECT_TRUE(file.Commit());
    reader.join();
    EXPECT_EQ(received, "through the pipe\n");
    struct stat info;
    ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"pipe"});
}

// A copy to change starts with the old text; backups take every commit back.
TEST(OutputFile, BackupsRevertCommits) {
    vdtest::ScratchDir dir("vdout");
    const std::string old = dir / "old.bin", fresh = dir / "new.bin";
    vdtest::WriteText(old, "before");
    OutputBackups backups;
    OutputFile changed, created;
    // Only a file that is there can be changed.
    EXPECT_FALSE(changed.OpenCopy(fresh.c_str()));
    EXPECT_EQ(errno, ENOENT);
    ASSERT_TRUE(changed.OpenCopy(old.c_str()));
    std::fseek(changed.Stream(), 0, SEEK_END);
    std::fputs(" and after", changed.Stream());
    ASSERT_TRUE(changed.Commit(&backups));
    ASSERT_TRUE(created.Open(fresh.c_str(), "wb"));
    ASSERT_TRUE(created.Commit(&backups));
    EXPECT_EQ(vdtest::ReadText(old), "before and after");
    backups.Revert();
    EXPECT_EQ(vdtest::ReadText(old), "before");
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"old.bin"});
}

TEST(OutputFile, SameFile) {
    vdtest::ScratchDir dir("vdout");
    vdtest::WriteText(dir / "a.h", "");
    fs::create_symlink("a.h", dir / "b.h");
    EXPECT_TRUE(SameFile((dir / "a.h").c_str(), (dir / "b.h").c_str()));
    EXPECT_TRUE(SameFile((dir / "a.h").c_str(), (dir / "./a.h").c_str()));
    EXPECT_FALSE(SameFile((dir / "a.h").c_str(), (dir / "c.h").c_str()));
    EXPECT_FALSE(WrittenInPlace((dir / "a.h").c_str()));
    EXPECT_FALSE(WrittenInPlace((dir / "c.h").c_str()));
}

}  // namespace
