// The TQVM download image: its records byte for byte, the header's code size and CRC
// against the placed code, the Persistent header fields, and the system-routine table
// entry of a library build.
#include <gtest/gtest.h>

#include <string>

#include "compiler/core/tests/program_fixture.h"
#include "compiler/output/hexrecord.h"
#include "compiler/output/tqvmimage.h"
#include "compiler/output/vmopcodes.h"
#include "compiler/target/device.h"
#include "compiler/target/devtables.h"

namespace {

// One record line, its checksum computed here.
std::string Record(int type, uint32_t address, const Bytes& data) {
    // Eight hex digits and a terminator fit here: two for the count, four for the address, two for
    // the type.
    char text[16];
    std::string line = ":";
    // The checksum covers the count, both address bytes, the type and the data, but not the colon.
    uint32_t sum = static_cast<uint32_t>(data.size()) + (address >> 8) + (address & 0xFF) +
                   static_cast<uint32_t>(type);
    std::snprintf(text, sizeof text, "%02x%04x%02x", static_cast<unsigned>(data.size()), address,
                  type);
    line += text;
    for (uint8_t byte : data) {
        std::snprintf(text, sizeof text, "%02x", byte);
        line += text;
        sum += byte;
    }
    // The last byte brings the sum of all record bytes to 0 modulo 256. For Record(0x56, 1,
    // {0xFF}) the sum is 1 + 1 + 0x56 + 0xFF = 0x157, so the checksum is 0x100 - 0x57 = 0xA9. The
    // outer mask turns 0x100 into 00 when the low byte of the sum is already 0.
    std::snprintf(text, sizeof text, "%02x", (0x100 - (sum & 0xFF)) & 0xFF);
    return line + text;
}

// The end is clamped to the size, so the last slice may be short: 20 bytes sliced at 16 with n =
// 16 give 4. The start is not clamped and must not exceed the size.
Bytes Slice(const Bytes& bytes, size_t start, size_t n) {
    return Bytes(bytes.begin() + static_cast<long>(start),
                 bytes.begin() + static_cast<long>(std::min(bytes.size(), start + n)));
}

class ImageTest : public ProgramTest {
protected:
    // Main with a body of fixed code.
    Procedure* MainOf(Bytes body) {
        Procedure* main = Sub("Main");
        Stmt(main, std::move(body));
        return main;
    }
};

// Fixes the order of the whole image: device name, version, code, Persistent header fields, end
// record. Comparing the full list of lines also catches an extra or missing record.
TEST_F(ImageTest, ProgramRecordsCarryDeviceVersionCodeAndHeaderFields) {
    MainOf({PSHI_B, 1, DROP_B});
    ASSERT_EQ(Build(), 0) << Messages();
    Bytes code = PlacedCode();
    // More than 16 bytes means at least two code records, so the address step between records is
    // tested too.
    ASSERT_GT(code.size(), 16u);
    // Size and CRC are taken from the placed code, independently of the figures the compiler
    // reports, which are compared with them further down.
    const uint16_t crc = ReferenceCrc16(code);
    const auto size = static_cast<uint32_t>(code.size());

    std::vector<std::string> expected = {
        Record(0x59, 0, {'T', 'Q', '2', '4', 0}),
        Record(0x58, 0, {1, 1, 2}),
    };
    // Each record takes up to 16 bytes and carries the offset of its first byte; Slice shortens
    // the last one.
    for (size_t at = 0; at < code.size(); at += 16)
        expected.push_back(Record(0x00, static_cast<uint32_t>(at), Slice(code, at, 16)));
    expected.push_back(Record(0x56, 1, {0xFF}));
    // Code size goes to header bytes 8-9 and the CRC to 10-11, low byte first: a size of 0x0123
    // would be stored as 23 01.
    expected.push_back(Record(0x56, 8,
                              {static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8),
                               static_cast<uint8_t>(crc), static_cast<uint8_t>(crc >> 8)}));
    expected.push_back(":00000001ff");
    EXPECT_EQ(Lines(Image()), expected);
    EXPECT_EQ(compiler.CodeSize(), size);
    EXPECT_EQ(compiler.ImageCrc(), crc);
    // Data followed by its CRC leaves the register at 0, as the device checks it.
    code.push_back(static_cast<uint8_t>(crc >> 8));
    // The CRC is appended high byte first, the reverse of its order in the header; with the bytes
    // swapped the register would not, in general, end at 0.
    code.push_back(static_cast<uint8_t>(crc));
    EXPECT_EQ(ReferenceCrc16(code), 0);
}

TEST_F(ImageTest, EveryLineIsAWellFormedRecord) {
    MainOf({PSHI_B, 1, DROP_B});
    ASSERT_EQ(Build(), 0) << Messages();
    for (const std::string& line : Lines(Image())) {
        unsigned count = 0;
        // Only the low byte of the result is compared with the fault code. The record's data is
        // not wanted, so no buffer is passed.
        EXPECT_NE(ParseHexImageRecord(line.c_str(), nullptr, count) & 0xFF, HexRecordFault) << line;
    }
}

TEST_F(ImageTest, TwentyBytesOfCodeMakeARecordOfSixteenAndOneOfFour) {
    // A system-routine build has no start-up code: the 19 bytes and the return are all.
    MainOf(Bytes(19, NOP));
    ASSERT_EQ(Build(1), 0) << Messages();
    Bytes code = PlacedCode();
    // The record split checked below depends on this exact length, 19 + 1.
    ASSERT_EQ(code.size(), 20u);
    std::vector<std::string> lines = Lines(Image());
    EXPECT_EQ(lines[2], Record(0x00, 0x0000, Slice(code, 0, 16)));
    EXPECT_EQ(lines[3], Record(0x00, 0x0010, Slice(code, 16, 4)));
    EXPECT_EQ(lines.back(), ":00000001ff");
}

TEST_F(ImageTest, ConsoleSpeedAtnCharacterAndExternalRamAddTheirHeaderRecords) {
    compiler.SetTargetDevice(LookupDeviceName("TQ128"), nullptr, nullptr);
    compiler.SetCodeType(CodeTypeVm);
    ASSERT_TRUE(compiler.ExtRamAble());
    // An address with two different bytes shows the byte order: 0x8123 must appear as 23 81 at
    // header byte 14.
    compiler.SetExtRamConfig(0x8123);
    compiler.SetAtnChar(0x1B);
    ASSERT_TRUE(compiler.GetDevice()->SetConsoleSpeed(9600));
    MainOf({NOP});
    ASSERT_EQ(Build(), 0) << Messages();
    // The expected code is read back from the device, so the test does not depend on how 9600 is
    // encoded.
    const uint8_t speedCode = static_cast<uint8_t>(compiler.GetDevice()->consoleSpeedCode);
    std::vector<std::string> lines = Lines(Image());
    const size_t n = lines.size();
    // The indexes below reach back to n - 5; with fewer lines that unsigned subtraction could wrap
    // around.
    ASSERT_GE(n, 6u);
    // The console speed needs VM 3.0.4.
    EXPECT_EQ(lines[1], Record(0x58, 0, {3, 0, 4}));
    // Header records come in ascending address, 8, 14, 19, 20, ahead of the end record. Here only
    // count, address and type are compared (four bytes at 8), since the size and CRC that follow
    // depend on the code.
    EXPECT_EQ(lines[n - 5].substr(0, 9), ":04000856");
    EXPECT_EQ(lines[n - 4], Record(0x56, 14, {0x23, 0x81}));
    EXPECT_EQ(lines[n - 3], Record(0x56, 19, {0x1B}));
    EXPECT_EQ(lines[n - 2], Record(0x56, 20, {speedCode}));
}

TEST_F(ImageTest, SystemPersistentOnWritesTheWholeHeaderAndUserValueFillsVariables) {
    compiler.SetSystemPersistentEmit(true);
    compiler.SetUserPersistentInit(0xA5, true);
    Global("Counter", DtypeLong, DeclPersistent);
    MainOf({NOP});
    ASSERT_EQ(Build(), 0) << Messages();
    std::vector<std::string> lines = Lines(Image());
    const size_t n = lines.size();
    // Header bytes 0-31 in two records, then the Long's four bytes at 32.
    EXPECT_EQ(lines[n - 4].substr(0, 9), ":10000056");
    // 0x10 bytes at address 0x0010 are header bytes 16 to 31; only the prefix is checked, not the
    // values.
    EXPECT_EQ(lines[n - 3].substr(0, 9), ":10001056");
    // The end record is line n - 1, so the variable's record directly precedes it.
    EXPECT_EQ(lines[n - 2], Record(0x56, 32, {0xA5, 0xA5, 0xA5, 0xA5}));
}

TEST_F(ImageTest, LibraryEntryIsATableRowOfTheRoutine) {
    compiler.SetSystemLibraryBuild(1);
    Procedure* routine = Sub("Twice__", 3, DtypeByte);
    routine->AddParameter("a", DtypeByte, PassByVal, false, nullptr);
    Stmt(routine, {PSHI_B, 2, NOP});
    ASSERT_EQ(Build(1, "Twice__"), 0) << Messages();
    Bytes code = PlacedCode();
    // The code appears as a C string literal with one escape per byte: 0x1a becomes the four
    // characters \x1a.
    std::string hex;
    char text[8];
    for (uint8_t byte : code) {
        std::snprintf(text, sizeof text, "\\x%02x", byte);
        hex += text;
    }
    char size[24];
    // The value column is padded or cut to 20 characters, the tab counting as one, so that the
    // trailing comments line up: a tab followed by ", 20" is 5 characters and gets 15 spaces.
    std::snprintf(size, sizeof size, "%-20.20s", ("\t, " + std::to_string(code.size())).c_str());
    char stack[24];
    std::snprintf(stack, sizeof stack, "%-20.20s",
                  ("\t, " + std::to_string(routine->StackUse(false))).c_str());
    // The routine Twice__ is listed as $Twice, and its single Byte parameter gives the 1 in the
    // parameter row.
    EXPECT_EQ(Image("Twice__", true),
              "\t\"$Twice\",\n"
              "\n\t// code\n"
              "\t\"" +
                  hex +
                  "\"\n"
                  "\t\"\"\n"
                  "\n\t// fixup list: offsets to word values in the code above\n"
                  "\t, \"\"\n\n"
                  "\t// other data\n" +
                  std::string(size) + "// code size\n" + stack + "// stack use\n" +
                  "\t, 1                // parameter bytes\n"
                  "\t, DtypeByte        // type\n"
                  "\t, \"1.1.2\"          // minimum version\n");
}

TEST_F(ImageTest, LibraryEntryListsTheCodeAddressesThatMoveWithTheRoutine) {
    compiler.SetSystemLibraryBuild(1);
    Procedure* half = Sub("Half", 9);
    Stmt(half, {NOP});
    Procedure* routine = Sub("Twice__", 3);
    // The call is emitted through Half itself, so its operand can hold the address Half is placed
    // at.
    Stmt(routine, {PSHI_B, 2}, 4, [half](Code* out) { half->EmitRef(out, CALL, 2); });
    half->LinkCall(routine);
    half->MarkUsed();
    ASSERT_EQ(Build(1, "Twice__"), 0) << Messages();
    // CALL at 2, its operand at 3: Half follows the routine's 6 bytes.
    EXPECT_EQ(PlacedCode(), Bytes({PSHI_B, 2, CALL, 6, 0, RET, NOP, RET}));
    std::string entry = Image("Twice__", true);
    // The operand at offset 3 holds 6, an address counted from the start of this code, so it has
    // to change when the routine is put elsewhere. The list names the operand's offset, not that
    // of the CALL.
    EXPECT_NE(
        entry.find("\n\t// fixup list: offsets to word values in the code above\n\t, \"3\"\n"),
        std::string::npos)
        << entry;
}

TEST_F(ImageTest, LibraryEntryWithoutCodeHasTheEmptyStringOnly) {
    // With no name given and nothing built, the name row is left out and every figure is 0.
    EXPECT_EQ(Image(nullptr, true),
              "\n\t// code\n"
              "\t\"\"\n"
              "\n\t// fixup list: offsets to word values in the code above\n"
              "\t, \"\"\n\n"
              "\t// other data\n"
              "\t, 0                // code size\n"
              "\t, 0                // stack use\n"
              "\t, 0                // parameter bytes\n"
              "\t, DtypeNull        // type\n"
              "\t, \"1.1.2\"          // minimum version\n");
}

TEST_F(ImageTest, ACodeStartThatIsNotWhereTheCodeEndsIsAnInternalError) {
    MainOf({NOP});
    ASSERT_EQ(Build(), 0) << Messages();
    auto* main = static_cast<Symbol*>(compiler.PlacedItems().GetAt(1));
    // Moving the base by one byte leaves a gap between the end of the code before Main and Main's
    // recorded start, which the image writer must refuse.
    main->CodeBuffer()->base += 1;
    FILE* file = std::tmpfile();
    EXPECT_EQ(InternalErrorOf([&] { compiler.WriteTqvmImage(file, "Main", false); }),
              "address mismatch while outputting code");
    std::fclose(file);
}

// The longest record its count field can say, and longer ones, which only a long device
// name could ask for: every data byte reaches the line, and nothing is written past it.
TEST(HexRecordWriter, RecordsOfEveryLengthAreWrittenWhole) {
    // 255 is the largest count two hex digits can hold; 256 and 300 lie beyond it.
    for (uint32_t n : {1u, 16u, 255u, 256u, 300u}) {
        Bytes data(n);
        // The step of 7 is odd, so any 256 consecutive bytes all differ and a dropped or shifted
        // byte shows up.
        for (uint32_t i = 0; i < n; i++) data[i] = static_cast<uint8_t>(i * 7 + 3);
        FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        uint32_t count = n, address = 0x1234;
        {
            // The inner block ends the buffer's lifetime before the file is read back.
            HexLineBuffer out(file);
            WriteHexRecord(out, data.data(), count, address, HexDevice);
        }
        // Count and address are in-out arguments: the writer uses up the count and moves the
        // address past the data.
        EXPECT_EQ(count, 0u);
        EXPECT_EQ(address, 0x1234 + n);
        // The buffer has room beyond the expected length, so surplus output shows in the size
        // check instead of being cut off by the read.
        std::string line(2 * n + 64, '\0');
        std::rewind(file);
        line.resize(std::fread(line.data(), 1, line.size(), file));
        std::fclose(file);
        // Colon, eight header digits, two digits per data byte, two checksum digits and the
        // newline: 44 characters for n = 16.
        ASSERT_EQ(line.size(), 1 + 8 + 2 * n + 2 + 1) << n;
        EXPECT_EQ(line.back(), '\n');
        const std::string reference = Record(HexDevice, 0x1234, data);
        // The reference data is located from the end because its count takes three digits above
        // 255, which shifts everything after it.
        EXPECT_EQ(line.substr(9, 2 * n), reference.substr(reference.size() - 2 - 2 * n, 2 * n))
            << n;
        // The whole line, header and checksum included, is comparable only while the count fits
        // its field.
        if (n <= 255) {
            EXPECT_EQ(line, reference + "\n");
        }
    }
}

}  // namespace
