// Images and combined files made by the real program from the real test program,
// checked against the sections that objcopy cuts out of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "ravlet/bytes.h"
#include "ravlet/tests/test_support.h"

namespace {

std::vector<uint8_t> Padded4(std::vector<uint8_t> bytes) {
    // Rounds the size up to a multiple of 4 and fills with zeros: 27 bytes become 28, while 24
    // stay 24.
    bytes.resize((bytes.size() + 3) & ~size_t(3), 0);
    return bytes;
}

// Checks an application image against the sections it must hold.
void ExpectAppImage(const std::vector<uint8_t>& image, uint16_t parm,
                    const std::vector<std::pair<uint32_t, std::string>>& segments) {
    std::vector<uint8_t> elf = ReadBytes(TestElf());
    // A failed ASSERT leaves this function but not the test that called it. It is needed here
    // because the header is read without further checks.
    ASSERT_GE(image.size(), 8u);
    // The 8-byte header: the mark 0xE9, the number of segments, the flash parameters in two bytes
    // and the entry point, which must equal the one at byte 24 of the ELF header.
    EXPECT_EQ(image[0], 0xE9);
    EXPECT_EQ(image[1], segments.size());
    EXPECT_EQ(Get16(image.data() + 2), parm);
    EXPECT_EQ(Get32(image.data() + 4), Get32(elf.data() + 24));
    // Segments follow the header directly, each with its address and size in 8 bytes before its
    // data.
    size_t at = 8;
    // The checksum starts at 0xEF and takes in the segments' data with their padding, but not the
    // headers.
    uint8_t checksum = 0xEF;
    for (const auto& [address, section] : segments) {
        std::vector<uint8_t> data = Padded4(TestSection(section));
        // Stops before the iterators below could run past the end of an image that is too short.
        ASSERT_LE(at + 8 + data.size(), image.size());
        EXPECT_EQ(Get32(image.data() + at), address) << section;
        EXPECT_EQ(Get32(image.data() + at + 4), data.size()) << section;
        EXPECT_EQ(std::vector<uint8_t>(image.begin() + long(at + 8),
                                       image.begin() + long(at + 8 + data.size())),
                  data)
            << section;
        for (uint8_t byte : data) checksum ^= byte;
        at += 8 + data.size();
    }
    // Zero padding up to a multiple of 16, the last byte the checksum.
    size_t padding = 16 - at % 16;
    // The padding is 1 to 16 bytes, so there is room for the checksum even when the segments end
    // on a multiple of 16. The test program's five segments end at 8 + 5 * 8 + 112 = 160, which
    // makes an image of 176 bytes (0xB0).
    ASSERT_EQ(image.size(), at + padding);
    // Leaves out the last byte, which holds the checksum.
    for (size_t i = at; i + 1 < image.size(); i++) EXPECT_EQ(image[i], 0) << i;
    EXPECT_EQ(image.back(), checksum);
}

// Every section the test program loads into RAM, in the ELF file's order.
const std::vector<std::pair<uint32_t, std::string>> appSegments = {{0x40100000, "text"},
                                                                   {0x40100048, "lit4"},
                                                                   {0x3FFE8000, "data"},
                                                                   {0x3FFE8400, "rodata"},
                                                                   {0x3FF00000, "dport"}};

TEST(Images, ExtractBuildsTheTwoImagesOfANativeBuild) {
    TempDir dir;
    std::string elf = dir / "app.elf";
    WriteBytes(elf, ReadBytes(TestElf()));
    RunResult run =
        RunRavlet({"-e" + elf, "-fs4M", "--flash-mode=dio", "-ff80m", "-ox"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    // The / binds before the +, so the closing quote, full stop and newline are joined to the path
    // as part of the file name.
    EXPECT_EQ(run.out, "Created image file \"" + dir / "app_0x00000.bin\".\n" +
                           "Created image file \"" + dir / "app_0x10000.bin\".\n");
    // 0x4F02 is stored low byte first: 0x02 for DIO, then 0x4F with the size code 4 for 4M above
    // the frequency code 0xF for 80 MHz.
    ExpectAppImage(ReadBytes(dir / "app_0x00000.bin"), 0x4F02, appSegments);
    // The flash section becomes a file of its own without header or checksum. Its name carries the
    // flash address, 0x40210000 - 0x40200000 = 0x10000.
    EXPECT_EQ(ReadBytes(dir / "app_0x10000.bin"), TestSection("irom"));

    run = RunRavlet({"-oi", "app_0x00000.bin"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<uint8_t> image = ReadBytes(dir / "app_0x00000.bin");
    char checksum[64];
    // The value shown must be the image's last byte. The sizes listed are those after padding:
    // .rodata has 27 bytes and appears as 0x1c, which is 28.
    snprintf(checksum, sizeof checksum, "The checksum is correct: 0x%02x\n", image.back());
    EXPECT_EQ(run.out,
              "app_0x00000.bin:\n"
              "Flash parameters: size=4MB, mode=DIO, freq=80MHz\n"
              "segment  0: address 0x40100000, size 0x000048\n"
              "segment  1: address 0x40100048, size 0x000004\n"
              "segment  2: address 0x3ffe8000, size 0x000004\n"
              "segment  3: address 0x3ffe8400, size 0x00001c\n"
              "segment  4: address 0x3ff00000, size 0x000004\n" +
                  std::string(checksum));
}

// The files of a folder, hidden ones too.
std::vector<std::string> Files(const TempDir& dir) {
    // Since hidden names are listed too, a temporary file left behind would show up in the
    // comparisons.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives names in no set order, so they are sorted to compare with a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

// Sections that the chip loads into RAM all go into the first image, whatever their
// names; one that has no place is refused by name, and so is an empty or too
// distant flash section, before any file is made.
TEST(Images, EveryLoadedSectionGoesIntoTheImage) {
    TempDir dir;
    WriteBytes(dir / "bare.elf", ReadBytes(BareElf()));
    // Options are carried out in order: -ox makes the image that -oi then reads in the same run.
    // Without flash options the parameters are 0, shown as 512KB, QIO and 40MHz.
    RunResult run = RunRavlet({"-ebare.elf", "-q", "-ox", "-oi", "bare_0x00000.bin"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Flash parameters: size=512KB, mode=QIO, freq=40MHz\n"
                           "segment  0: address 0x40100000, size 0x000014\n"
                           "The checksum is correct"),
              std::string::npos)
        << run.out;

    std::vector<uint8_t> app = ReadBytes(TestElf());
    // The number after the name is the offset of a field in the section's ELF header: 20 is the
    // size and 12, used in the cases below, the address.
    std::vector<uint8_t> emptyFlash = PatchSection(app, ".irom0.text", 20, 0);
    std::string emptyMessage =
        "The section \".irom0.text\" in the ELF file \"bad.elf\" is empty.\n";
    struct Case {
        const char* what;
        std::vector<uint8_t> elf;
        std::string message;
    };
    // The .rodata case starts just below 0x40000000 and its 27 bytes run to 0x4000000B, so the end
    // of a section counts as well as its start. The last case maps to flash address 0x41200000 -
    // 0x40200000 = 0x1000000, exactly 16 MB, and its 24 bytes end at 0x1000018.
    const std::vector<Case> cases = {
        {"data outside RAM", PatchSection(app, ".data", 12, 0x60001200),
         "The section \".data\" (0x60001200, 4 bytes) of the ELF file \"bad.elf\" can't be "
         "placed in an image: it lies neither in RAM nor in \".irom0.text\".\n"},
        {"literals in flash", PatchSection(app, ".lit4", 12, 0x40230000),
         "The section \".lit4\" (0x40230000, 4 bytes) of the ELF file \"bad.elf\" can't be "
         "placed in an image: it lies neither in RAM nor in \".irom0.text\".\n"},
        {"data across the end of RAM", PatchSection(app, ".rodata", 12, 0x3FFFFFF0),
         "The section \".rodata\" (0x3ffffff0, 27 bytes) of the ELF file \"bad.elf\" can't be "
         "placed in an image: it lies neither in RAM nor in \".irom0.text\".\n"},
        {"empty flash section", emptyFlash, emptyMessage},
        {"flash section beyond 16 MB", PatchSection(app, ".irom0.text", 12, 0x41200000),
         "The image file \"bad_0x1000000.bin\" ends at 0x1000018, beyond the end of the flash "
         "(0x1000000).\n"},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so that the list of files afterwards shows what these runs
        // left and nothing else.
        TempDir bad;
        WriteBytes(bad / "bad.elf", c.elf);
        // The same answer whether the images become files or go into a combined file.
        for (const char* combine : {"-q", "-cscombined.bin"}) {
            run = RunRavlet({"-ebad.elf", combine, "-ox"}, bad.Path());
            EXPECT_EQ(run.status, 1) << c.what;
            EXPECT_EQ(run.err, c.message) << c.what;
            // The image for RAM must not be left behind either, even when it is the flash section
            // that is refused.
            EXPECT_EQ(Files(bad), std::vector<std::string>{"bad.elf"}) << c.what;
        }
    }
    // The native build's way of cutting out the flash section gives the same answer.
    TempDir empty;
    WriteBytes(empty / "bad.elf", emptyFlash);
    // With --section the flash section is named directly instead of being found by -ox, and it
    // must still be refused when empty.
    run = RunRavlet({"-ebad.elf", "--section=.irom0.text", "irom.bin"}, empty.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, emptyMessage);
    EXPECT_EQ(Files(empty), std::vector<std::string>{"bad.elf"});
    // A flash section that fits a smaller flash only when it is declared larger.
    WriteBytes(dir / "far.elf", PatchSection(app, ".irom0.text", 12, 0x40300000));
    // The section starts at 0x40300000 - 0x40200000 = 0x100000, which is the end of a 1 MB flash,
    // so all of its 0x18 bytes lie outside. Declared as 2 MB, the same file is accepted.
    run = RunRavlet({"-efar.elf", "-q", "-fs1M", "-ox"}, dir.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "The image file \"far_0x100000.bin\" ends at 0x100018, beyond the end of "
              "the flash (0x100000).\n");
    run = RunRavlet({"-efar.elf", "-q", "-fs2M", "-ox"}, dir.Path());
    EXPECT_EQ(run.status, 0) << run.err;
}

// Flash sizes by designator, as written into an image and shown from one; 32M has
// no code on the ESP8266.
TEST(Images, FlashSizeCodes) {
    TempDir dir;
    // One flash size: what follows -fs, its code in the image header and the text that -oi shows
    // for it.
    struct Case {
        const char* designator;
        unsigned code;
        const char* shown;
    };
    // The codes don't follow the sizes: 512K is 0 and 256K is 1, and after 4M they jump from 4 to
    // 8. A small letter is accepted too, as in "1m".
    const std::vector<Case> designators = {
        {"512K", 0, "512KB"}, {"256K", 1, "256KB"}, {"1m", 2, "1MB"},   {"2M", 3, "2MB"},
        {"4M", 4, "4MB"},     {"8M", 8, "8MB"},     {"16M", 9, "16MB"},
    };
    for (const Case& c : designators) {
        // The same run makes an image from two sections and shows it, so writing and reading of
        // the code are both checked.
        RunResult run = RunRavlet({"-e" + TestElf(), std::string("-fs") + c.designator,
                                   "-os.data,.rodata", "image.bin", "-oi", "image.bin"},
                                  dir.Path());
        ASSERT_EQ(run.status, 0) << run.err;
        // The size code is in the upper four bits of byte 3; the lower four hold the frequency.
        EXPECT_EQ(ReadBytes(dir / "image.bin")[3] >> 4, c.code) << c.designator;
        EXPECT_NE(run.out.find(std::string("size=") + c.shown + ", mode=QIO"), std::string::npos)
            << run.out;
    }
    // The option is refused by itself, with no ELF file or image named.
    RunResult run = RunRavlet({"-fs32M"}, dir.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "The ESP8266 has no code for the flash size: \"-fs32M\".\n");

    // Codes that images may carry without a designator.
    const std::vector<Case> codes = {
        {"", 5, "2MB-c1"}, {"", 6, "4MB-c1"}, {"", 7, "<unknown>"}, {"", 0xF, "<unknown>"}};
    for (const Case& c : codes) {
        // The smallest complete image: no segments, so 8 header bytes, zeros up to 16 and, with no
        // data to add, the checksum's starting value 0xEF as the last byte. Code 5, for example,
        // gives 0x50 in byte 3.
        std::vector<uint8_t> image = {0xE9, 0, 0x00, uint8_t(c.code << 4), 0, 0, 0x10, 0x40};
        image.resize(16, 0);
        image.back() = 0xEF;
        WriteBytes(dir / "coded.bin", image);
        run = RunRavlet({"-oi", "coded.bin"}, dir.Path());
        EXPECT_EQ(run.out, std::string("coded.bin:\nFlash parameters: size=") + c.shown +
                               ", mode=QIO, freq=40MHz\nThe checksum is correct: 0xef\n");
    }
}

// A run that ends with an error takes back every file it made or changed.
TEST(Images, AFailedRunLeavesTheFilesAsTheyWere) {
    TempDir dir;
    WriteBytes(dir / "app.elf", ReadBytes(TestElf()));
    // This is the name that -ox gives to the flash section's image, so the run has an existing
    // file to replace as well as new ones to make.
    WriteBytes(dir / "app_0x10000.bin", {'o', 'l', 'd'});
    // The step that fails comes last: by the time the port can't be opened, -ox has made its two
    // images and -cp has built flash.bin from one of them.
    RunResult run = RunRavlet({"-eapp.elf", "-q", "-ox", "-a0x10000", "-cpflash.bin",
                               "app_0x10000.bin", "-p/nonexistent/tty", "-s4", "-or", "x.bin"},
                              dir.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "Can't open port /nonexistent/tty.\n/nonexistent/tty: No such file or directory\n");
    // app_0x00000.bin and flash.bin are gone again, and x.bin, which the read would have filled,
    // was not left either.
    EXPECT_EQ(Files(dir), (std::vector<std::string>{"app.elf", "app_0x10000.bin"}));
    EXPECT_EQ(ReadBytes(dir / "app_0x10000.bin"), std::vector<uint8_t>({'o', 'l', 'd'}));

    // The same without the failure: the files stay, and nothing hidden beside them.
    run = RunRavlet({"-eapp.elf", "-q", "-ox", "-a0x10000", "-cpflash.bin", "app_0x10000.bin"},
                    dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Files(dir), (std::vector<std::string>{"app.elf", "app_0x00000.bin", "app_0x10000.bin",
                                                    "flash.bin"}));
    // This time the new contents have replaced the old three bytes.
    EXPECT_EQ(ReadBytes(dir / "app_0x10000.bin"), TestSection("irom"));
}

TEST(Images, SectionExtraction) {
    TempDir dir;
    std::string elf = "-e" + TestElf();
    // One name without a comma: the raw section.
    RunResult run = RunRavlet({elf, "--sections=.irom0.text", "raw.bin"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    // No header, padding or checksum: the file holds the section's bytes as they are in the ELF
    // file.
    EXPECT_EQ(ReadBytes(dir / "raw.bin"), TestSection("irom"));
    // Header and two segments come to 32 bytes: 16 bytes of padding follow.
    run = RunRavlet({elf, "-fp0x2f01", "-os.data,.data", "twice.bin"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    // -fp gives both parameter bytes as one number. A section named twice is written twice, as two
    // segments with the same address.
    ExpectAppImage(ReadBytes(dir / "twice.bin"), 0x2F01,
                   {{0x3FFE8000, "data"}, {0x3FFE8000, "data"}});
    // 8 + 2 * (8 + 4) = 32 is already a multiple of 16, so a further 16 bytes are needed to hold
    // the checksum.
    EXPECT_EQ(ReadBytes(dir / "twice.bin").size(), 48u);

    // A failed extraction leaves the old file as it was, and nothing beside it.
    WriteBytes(dir / "bad.bin", {'o', 'l', 'd'});
    // The first name exists and the second doesn't, so the run fails in the middle of the list.
    run = RunRavlet({elf, "-os.text,.nope", "bad.bin"}, dir.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Can't find section \".nope\" in the ELF file \"" + TestElf() + "\".\n");
    EXPECT_EQ(ReadBytes(dir / "bad.bin"), std::vector<uint8_t>({'o', 'l', 'd'}));
    // The three files are raw.bin, twice.bin and bad.bin; the empty braces stand for the end
    // iterator.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 3);
    run = RunRavlet({"-os.text", "bad.bin"}, dir.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "No ELF file was specified.\n");
}

TEST(Images, ExtractNamesImagesAfterTheElfFile) {
    TempDir dir;
    // The dot is in the folder's name and the file has none. An extension looked for in the whole
    // path would be cut at "build", so the search has to stay within the last part. The images are
    // made beside the ELF file, not in the folder of the run.
    std::filesystem::create_directory(dir / "build.v2");
    WriteBytes(dir / "build.v2/app", ReadBytes(TestElf()));
    RunResult run = RunRavlet({"-q", "-ebuild.v2/app", "-ox"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(dir / "build.v2/app_0x10000.bin"), TestSection("irom"));
    EXPECT_FALSE(ReadBytes(dir / "build.v2/app_0x00000.bin").empty());
}

TEST(Images, ImageInformationNamesUnknownParametersAndBadChecksums) {
    TempDir dir;
    // One segment of 4 bytes; size code 0xF is not a known size.
    std::vector<uint8_t> image = {0xE9, 1,    0x02, 0xF0, 0, 0, 0x10, 0x40, 0, 0,
                                  0x10, 0x40, 4,    0,    0, 0, 1,    2,    3, 4};
    image.resize(32, 0);
    // The right value would be 0xEF ^ 1 ^ 2 ^ 3 ^ 4 = 0xEB, so 0x12 has to be reported as
    // incorrect.
    image.back() = 0x12;
    image.insert(image.end(), 100, 0x77);  // flash data behind the image
    WriteBytes(dir / "odd.bin", image);
    RunResult run = RunRavlet({"-oi", "odd.bin"}, dir.Path());
    // A wrong checksum or an unknown size code is something to show, not an error: the status
    // stays 0.
    EXPECT_EQ(run.status, 0) << run.err;
    // The segment ends at 8 + 8 + 4 = 20, so the image runs to 32 (0x20). The 100 bytes (0x64)
    // after that are listed as additional data.
    EXPECT_EQ(run.out,
              "odd.bin:\n"
              "Flash parameters: size=<unknown>, mode=DIO, freq=40MHz\n"
              "segment  0: address 0x40100000, size 0x000004\n"
              "The checksum is incorrect: 0x12\n"
              "\nAdditional Flash data:\n"
              "              address 0x000020, size 0x000064\n");
    struct Case {
        std::vector<uint8_t> file;
        std::string message;
    };
    // After the file with neither header come three that end too early: within the image header,
    // after a segment header that announces 64 bytes, and after the first of two images in a
    // combined file.
    const std::vector<Case> cases = {
        {{'j', 'u', 'n', 'k'},
         "The file \"bad.bin\" is neither a standard ESP image nor a combined image.\n"},
        {{0xE9, 0}, "An error occurred reading the image file \"bad.bin\".\n"},
        {{0xE9, 2, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 64, 0, 0, 0},
         "An error occurred reading the image file \"bad.bin\".\n"},
        {{'e', 's', 'p', 2, 0, 0, 0, 0, 4, 0, 0, 0, 1, 2, 3, 4},
         "An error occurred reading the image file \"bad.bin\".\n"},
    };
    for (const Case& c : cases) {
        WriteBytes(dir / "bad.bin", c.file);
        run = RunRavlet({"-oi", "bad.bin"}, dir.Path());
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.message);
    }
}

TEST(Combined, SparseFilesHoldEachImageAtItsAddress) {
    TempDir dir;
    WriteBytes(dir / "five.bin", {1, 2, 3, 4, 5});
    WriteBytes(dir / "eight.bin", {9, 9, 9, 9, 9, 9, 9, 9});
    // With "@" the address is taken from the file's own name, here 0x3000, so no -a is needed
    // before it.
    RunResult run =
        RunRavlet({"-cssparse.bin", "-a0x1000", "five.bin", "@eight_0x3000.bin"}, dir.Path());
    // The second name keeps no "@" file of its own: it names eight_0x3000.bin.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Can't open file \"eight_0x3000.bin\" for reading."), std::string::npos);
    WriteBytes(dir / "eight_0x3000.bin", {9, 9, 9, 9, 9, 9, 9, 9});
    run = RunRavlet({"-cssparse.bin", "-a0x1000", "five.bin", "@eight_0x3000.bin"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    // A sparse file keeps its images to whole words: the 5 bytes of five.bin are filled with zeros
    // to 8, and 8 is the size reported.
    EXPECT_EQ(run.out,
              "Added \"five.bin\" at 0x00001000, 8 bytes.\n"
              "Added \"eight_0x3000.bin\" at 0x00003000, 8 bytes.\n");
    // The mark "esp" and the number of images in one byte, then for each image its address and
    // size, low byte first, and its data. The size stored includes the filling.
    std::vector<uint8_t> expected = {'e', 's', 'p', 2, 0, 0x10, 0, 0, 8, 0,    0, 0,
                                     1,   2,   3,   4, 5, 0,    0, 0, 0, 0x30, 0, 0,
                                     8,   0,   0,   0, 9, 9,    9, 9, 9, 9,    9, 9};
    EXPECT_EQ(ReadBytes(dir / "sparse.bin"), expected);

    // Appending in a later run counts one more image.
    run = RunRavlet({"--sparse+=sparse.bin", "-a0x0", "five.bin"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<uint8_t> appended = ReadBytes(dir / "sparse.bin");
    // The count in byte 3 is changed in place, and the file grows by 8 bytes of address and size
    // plus 8 of data.
    EXPECT_EQ(appended[3], 3);
    EXPECT_EQ(appended.size(), expected.size() + 16);

    run = RunRavlet({"-oi", "sparse.bin"}, dir.Path());
    EXPECT_EQ(run.status, 0) << run.err;
    // The images are listed in the order in which they were added, not by address: the one at
    // 0x000000 comes last.
    EXPECT_EQ(run.out,
              "sparse.bin:\nCombined image file containing 3 images:\n"
              "  Image  0: Flash address 0x001000, size 0x000008\n"
              "  Image  1: Flash address 0x003000, size 0x000008\n"
              "  Image  2: Flash address 0x000000, size 0x000008\n");
}

TEST(Combined, ExtractionIntoCombinedFiles) {
    TempDir dir;
    std::string elf = dir / "app.elf";
    WriteBytes(elf, ReadBytes(TestElf()));
    WriteBytes(dir / "init.bin", {0xAA, 0xBB, 0xCC});
    // The name init.bin holds no address, so -a supplies it. The two extracted images bring their
    // own.
    RunResult run = RunRavlet({"-e" + elf, "-cpflash.bin", "-a0x7c000", "-oxinit.bin"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Combined \"" + dir / "app_0x00000.bin\", \"" + dir.Path() +
                           "/app_0x10000.bin\" and \"init.bin\" with padding.\n"),
              std::string::npos)
        << run.out;
    std::vector<uint8_t> flash = ReadBytes(dir / "flash.bin");
    // A padded file ends with the last image's own bytes: the 3 bytes of init.bin are not rounded
    // up.
    ASSERT_EQ(flash.size(), 0x7c000u + 3);
    // 0xB0 is the size of the first image: 8 for the header, 40 for five segment headers, 112 of
    // data and 16 of padding.
    std::vector<uint8_t> image(flash.begin(), flash.begin() + 0xB0);
    ExpectAppImage(image, 0, appSegments);
    // Gaps are filled with 0xFF, the value of erased flash, and not with zeros.
    EXPECT_EQ(flash[0xB0], 0xFF);
    std::vector<uint8_t> irom = TestSection("irom");
    EXPECT_EQ(
        std::vector<uint8_t>(flash.begin() + 0x10000, flash.begin() + 0x10000 + long(irom.size())),
        irom);
    EXPECT_EQ(flash[0x7c000], 0xAA);
    // Images made for a combined file are not left behind as files.
    EXPECT_TRUE(ReadBytes(dir / "app_0x00000.bin").empty());

    // An additional image below the flash section comes second.
    run = RunRavlet({"-e" + elf, "-cssparse.bin", "-oxlow_0x8000.bin"}, dir.Path());
    // A missing additional image ends the run with an error even though the images from the ELF
    // file could be made.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Can't open the image file \"low_0x8000.bin\".\n"), std::string::npos);
    WriteBytes(dir / "low_0x8000.bin", {1, 2, 3, 4});
    run = RunRavlet({"-e" + elf, "-cssparse.bin", "-oxlow_0x8000.bin"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<uint8_t> sparse = ReadBytes(dir / "sparse.bin");
    // Covers the 4-byte file header, the first image with its address and size, and the address
    // and size of the second, so that the read below stays inside the file.
    ASSERT_GT(sparse.size(), 4u + 8 + 0xB0 + 8);
    EXPECT_EQ(sparse[3], 3);
    // The second image's address. The additional image stands between the two extracted ones, 0 <
    // 0x8000 < 0x10000, although it is named last.
    EXPECT_EQ(Get32(sparse.data() + 4 + 8 + 0xB0), 0x8000u);
    run = RunRavlet({"--image-info", "--file=sparse.bin"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    // Compares the beginning of the output only, up to the first segment. An image that starts
    // with the 0xE9 header has its parameters and segments listed under it.
    EXPECT_EQ(run.out.rfind("sparse.bin:\nCombined image file containing 3 images:\n"
                            "  Image  0: Flash address 0x000000, size 0x0000b0\n"
                            "    Flash parameters: size=512KB, mode=QIO, freq=40MHz\n"
                            "    segment  0: address 0x40100000, size 0x000048\n",
                            0),
              0u)
        << run.out;
    // These two are plain data, so one line each and no details.
    EXPECT_NE(run.out.find("  Image  1: Flash address 0x008000, size 0x000004\n"
                           "  Image  2: Flash address 0x010000, size 0x000018\n"),
              std::string::npos)
        << run.out;

    // -ox with a file name makes sense only together with -cs or -cp, since extracted images alone
    // need no further one.
    run = RunRavlet({"-e" + elf, "-oxextra.bin"}, dir.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "An additional image file is allowed only when combining the extracted "
              "images - \"-oxextra.bin\".\n");
}

TEST(Combined, PaddedFilesFillGapsAndRefuseOverlaps) {
    TempDir dir;
    WriteBytes(dir / "five.bin", {1, 2, 3, 4, 5});
    RunResult run = RunRavlet({"-cppadded.bin", "-a0x1000", "five.bin"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    // A padded file begins at flash address 0, so an image at 0x1000 has 4096 bytes of 0xFF before
    // it.
    std::vector<uint8_t> expected(0x1000, 0xFF);
    expected.insert(expected.end(), {1, 2, 3, 4, 5});
    EXPECT_EQ(ReadBytes(dir / "padded.bin"), expected);

    // A later run continues at the end of what the file holds; a run with an error
    // leaves the file as it was.
    run = RunRavlet({"-cp+padded.bin", "-a0x1400", "five.bin", "-a0x1000", "five.bin"}, dir.Path());
    // The first image fits at 0x1400, but it moves the end to 0x1405, so the second at 0x1000
    // would overlap. The image already added has to be taken out again.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "The address specified for the image file \"five.bin\" is less than the "
              "current image size.\n");
    EXPECT_EQ(ReadBytes(dir / "padded.bin"), expected);
    run = RunRavlet({"-cp+padded.bin", "-a0x1400", "five.bin"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    // The gap from the old end at 0x1005 up to 0x1400 is filled as well.
    expected.resize(0x1400, 0xFF);
    expected.insert(expected.end(), {1, 2, 3, 4, 5});
    EXPECT_EQ(ReadBytes(dir / "padded.bin"), expected);

    // Appending doesn't place an image at the file's end by default: without -a and with no
    // address in the name the run is refused.
    run = RunRavlet({"-cp+padded.bin", "five.bin"}, dir.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "No Flash address was specified for the image file \"five.bin\".\n");
    WriteBytes(dir / "empty.bin", {});
    // No address is given here either, but the message is about the length, so that is checked
    // first.
    run = RunRavlet({"-cpnew.bin", "empty.bin"}, dir.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "The image file \"empty.bin\" is zero length.\n");
    // A new combined file replaces the old one only when the run gets through.
    run = RunRavlet({"-cppadded.bin", "-a0", "five.bin", "-z"}, dir.Path());
    // The new padded.bin has been built by the time -z ends the run with an error, and the old one
    // must still be there.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(ReadBytes(dir / "padded.bin"), expected);
    // Appending needs an existing file and doesn't create one.
    run = RunRavlet({"-cp+missing.bin"}, dir.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Can't open file \"missing.bin\" for appending.\n");
    // 0x1001 is 4097, one more than four blocks of 1024.
    run = RunRavlet({"-a0x1001", "-cpnew.bin", "five.bin"}, dir.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "The address 0x1001 is not an integral multiple of the block size (1024).\n");
}

// An image that would end beyond the flash is refused before the file grows: the
// largest flash there is, or the one declared.
TEST(Combined, ImagesEndWithinTheFlash) {
    TempDir dir;
    WriteBytes(dir / "five.bin", {1, 2, 3, 4, 5});
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The end is the address plus the size as stored: 5 bytes in a padded file, 8 in a sparse one,
    // hence 0x100008. In the third case the first image fits and the second doesn't. In the last
    // case the limit comes from -fp0x2000, whose upper four bits hold code 2, 1 MB.
    const std::vector<Case> cases = {
        {{"-cpbig.bin", "-a0xFFFFF000", "five.bin"},
         "The image file \"five.bin\" ends at 0xfffff005, beyond the end of the flash "
         "(0x1000000).\n"},
        {{"-cpbig.bin", "-a0x1000000", "five.bin"},
         "The image file \"five.bin\" ends at 0x1000005, beyond the end of the flash "
         "(0x1000000).\n"},
        {{"-fs1M", "-csbig.bin", "-a0xFFC00", "five.bin", "-a0x100000", "five.bin"},
         "The image file \"five.bin\" ends at 0x100008, beyond the end of the flash "
         "(0x100000).\n"},
        {{"-fp0x2000", "-csbig.bin", "-a0x100000", "five.bin"},
         "The image file \"five.bin\" ends at 0x100008, beyond the end of the flash "
         "(0x100000).\n"},
    };
    for (const Case& c : cases) {
        RunResult run = RunRavlet(c.args, dir.Path());
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.message);
        // No combined file remains, not even in the case whose first image was accepted.
        EXPECT_FALSE(std::filesystem::exists(dir / "big.bin"));
    }
    // 0xFFC00 is the last multiple of 1024 below 1 MB. The image ends at 0xFFC05, within the
    // flash, so it is accepted.
    RunResult run = RunRavlet({"-fs1M", "-cpfits.bin", "-a0xFFC00", "five.bin"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(dir / "fits.bin").size(), 0xFFC05u);
}

TEST(Combined, DamagedOrFullSparseFilesAreLeftAlone) {
    TempDir dir;
    WriteBytes(dir / "five.bin", {1, 2, 3, 4, 5});
    // A header alone is enough, because the limit is judged by the count. It is a single byte, so
    // one more image than 255 would turn it to 0.
    std::vector<uint8_t> full = {'e', 's', 'p', 255};
    struct Case {
        std::vector<uint8_t> file;
        std::string message;
    };
    const std::vector<Case> cases = {
        {full, "The combined file \"c.bin\" already holds 255 images, the most it can hold.\n"},
        {{'e', 's', 'p', 1, 0},
         "The combined file \"c.bin\" is not a multiple of 4 bytes in size.\n"},
        {{'z', 'i', 'p', 1}, "The combined file \"c.bin\" does not have the correct header.\n"},
    };
    for (const Case& c : cases) {
        WriteBytes(dir / "c.bin", c.file);
        RunResult run = RunRavlet({"-cs+c.bin", "-a0x2000", "five.bin"}, dir.Path());
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.message);
        // The file is compared whole, as a changed count would damage it just as an added image
        // would.
        EXPECT_EQ(ReadBytes(dir / "c.bin"), c.file);
    }
}

}  // namespace
