// The code buffer's storage, emitters, access by offset and output.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <unistd.h>
#include <string>
#include <vector>

#include "common/util/dtype.h"
#include "compiler/core/code.h"
#include "compiler/core/tests/model_fixture.h"
#include "compiler/output/vmopcodes.h"

namespace {

// Checks the code buffer from the outside: each test fills its own Code objects and compares the
// bytes, text or dump they hold with literals worked out by hand. The first test is a table of
// emitters, each run on an empty buffer. The next ones follow the storage as it grows, is handed
// on and is trimmed, then the reads and writes by offset, which are cut at the length. The last
// ones cover indentation of C text, hex dumps, listings, the checksum and inline assembly read
// from a temporary file.
struct EmitCase {
    const char* what;
    std::function<void(Code&)> emit;
    Bytes expected;
};

TEST(CodeEmit, BytesOfEveryEmitter) {
    // Operands are stored low byte first, so 0x1234 becomes 0x34, 0x12. Rows that spell an opcode
    // as a plain number (27, 28, 134, 23) pin the encoding itself: renumbering an opcode would
    // still pass the rows that use its name, but not these.
    const EmitCase cases[] = {
        {"op word", [](Code& c) { c.EmitOpWord(27, 0x1234); }, {0x1B, 0x34, 0x12}},
        {"op byte keeps low byte", [](Code& c) { c.EmitOpByte(26, 0x1FF); }, {26, 0xFF}},
        {"value n above 4", [](Code& c) { c.EmitValue(0x04030201, 6); }, {1, 2, 3, 4}},
        {"value 2", [](Code& c) { c.EmitValue(0x04030201, 2); }, {1, 2}},
        {"real 1.0", [](Code& c) { c.EmitReal(1.0); }, {0, 0, 0x80, 0x3F}},
        {"op real", [](Code& c) { c.EmitOpReal(PSHI_D, -2.0); }, {PSHI_D, 0, 0, 0, 0xC0}},
        {"fill n of 9", [](Code& c) { c.Fill(7, 3, 9); }, {}},
        {"fill count 0", [](Code& c) { c.Fill(7, 0, 2); }, {}},
        {"fill past 4 bytes",
         [](Code& c) { c.Fill(0x0201, 2, 6); },
         {1, 2, 0, 0, 0, 0, 1, 2, 0, 0, 0, 0}},
        {"fill bytes", [](Code& c) { c.FillBytes(0xAA, 3); }, {0xAA, 0xAA, 0xAA}},
        {"push long byte", [](Code& c) { c.EmitPushLong(200); }, {PSHI_B, 200, CVTD_B}},
        {"push long 255", [](Code& c) { c.EmitPushLong(255); }, {PSHI_B, 255, CVTD_B}},
        {"push long 256", [](Code& c) { c.EmitPushLong(256); }, {PSHI_W, 0, 1, CVTD_W}},
        {"push long word", [](Code& c) { c.EmitPushLong(0x1234); }, {27, 0x34, 0x12, 134}},
        {"push long 0xFFFF", [](Code& c) { c.EmitPushLong(0xFFFF); }, {PSHI_W, 0xFF, 0xFF, CVTD_W}},
        {"push long dword", [](Code& c) { c.EmitPushLong(0x12345); }, {28, 0x45, 0x23, 0x01, 0x00}},
        {"push long negative",
         [](Code& c) { c.EmitPushLong(0xFFFFFFFF); },
         {PSHI_D, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"push real", [](Code& c) { c.EmitPushReal(1.0); }, {PSHI_D, 0, 0, 0x80, 0x3F}},
        {"push empty string", [](Code& c) { c.EmitPushLongE000(); }, {PSHI_W, 0x00, 0xE0, CVTD_W}},
        {"push int size 0", [](Code& c) { c.EmitPushInt(5, 0); }, {}},
        {"push int size 1", [](Code& c) { c.EmitPushInt(0x105, 1); }, {PSHI_B, 5}},
        {"push int size 2", [](Code& c) { c.EmitPushInt(0x10005, 2); }, {PSHI_W, 5, 0}},
        {"push int equal halves", [](Code& c) { c.EmitPushInt(0x00070007, 4); }, {27, 7, 0, 23}},
        {"push int -1 as halves",
         [](Code& c) { c.EmitPushInt(0xFFFFFFFF, 4); },
         {PSHI_W, 0xFF, 0xFF, DUP_W}},
        {"push int size 4", [](Code& c) { c.EmitPushInt(0x00070008, 4); }, {PSHI_D, 8, 0, 7, 0}},
        {"push int size 4 small", [](Code& c) { c.EmitPushInt(9, 4); }, {PSHI_B, 9, CVTD_B}},
        {"add 0", [](Code& c) { c.EmitAddConst(0); }, {}},
        {"add 1", [](Code& c) { c.EmitAddConst(1); }, {DUP_B}},
        {"add 2", [](Code& c) { c.EmitAddConst(2); }, {DUP_W}},
        {"add 4", [](Code& c) { c.EmitAddConst(4); }, {DUP_D}},
        {"add -1", [](Code& c) { c.EmitAddConst(-1); }, {DROP_B}},
        {"add -2", [](Code& c) { c.EmitAddConst(-2); }, {DROP_W}},
        {"add -4", [](Code& c) { c.EmitAddConst(-4); }, {DROP_D}},
        {"add 3", [](Code& c) { c.EmitAddConst(3); }, {ADDSP_B, 3}},
        {"add 127", [](Code& c) { c.EmitAddConst(127); }, {ADDSP_B, 127}},
        {"add -127", [](Code& c) { c.EmitAddConst(-127); }, {ADDSP_B, 0x81}},
        {"add -128", [](Code& c) { c.EmitAddConst(-128); }, {ADDSP_W, 0x80, 0xFF}},
        {"add 128", [](Code& c) { c.EmitAddConst(128); }, {ADDSP_W, 0x80, 0x00}},
        {"add -200", [](Code& c) { c.EmitAddConst(-200); }, {ADDSP_W, 0x38, 0xFF}},
        {"inc 0", [](Code& c) { c.EmitIncDec(0, 3); }, {}},
        {"inc 1", [](Code& c) { c.EmitIncDec(1, 3); }, {INC_W}},
        {"inc 2", [](Code& c) { c.EmitIncDec(2, 3); }, {INC_W, INC_W}},
        {"dec 1", [](Code& c) { c.EmitIncDec(-1, 3); }, {DEC_W}},
        {"dec 2", [](Code& c) { c.EmitIncDec(-2, 3); }, {DEC_W, DEC_W}},
        {"inc low half 1", [](Code& c) { c.EmitIncDec(0x10001, 3); }, {INC_W}},
        {"inc 3", [](Code& c) { c.EmitIncDec(3, 3); }, {PSHI_W, 3, 0, ADD_W}},
        {"dec 3", [](Code& c) { c.EmitIncDec(-3, 3); }, {PSHI_W, 0xFD, 0xFF, ADD_W}},
    };
    for (const auto& c : cases) {
        // A fresh buffer for each case, so that no length or mark left by one emitter can change
        // what the next one writes.
        Code code;
        c.emit(code);
        EXPECT_EQ(CodeBytes(code), c.expected) << c.what;
    }
}

TEST(CodeEmit, GrowsByNeedPlusSlackAndNeverShrinks) {
    Code code;
    EXPECT_EQ(code.codeType, CodeTypeVm);
    EXPECT_EQ(code.length, 0u);
    EXPECT_EQ(code.data, nullptr);
    // A short buffer starts in a block of 64 bytes.
    code.EmitOpWord(PSHI_W, 1);
    EXPECT_EQ(code.capacity, 64u);
    // The opcode and its word took 3 bytes, so 61 more fill the block of 64 exactly; a buffer that
    // is full but not past its end must not grow.
    code.FillBytes(0, 61);
    EXPECT_EQ(code.capacity, 64u);
    // Past it, the need plus half the length.
    code.EmitByte(1);
    // The 65th byte needs 65, and half of the 64 bytes held so far is added: 97.
    EXPECT_EQ(code.capacity, 65u + 32u);
    code.Reset();
    // Reset sets the length to 0 and keeps the storage, so a buffer that is refilled need not
    // allocate again.
    EXPECT_EQ(code.capacity, 97u);
    EXPECT_EQ(code.length, 0u);

    // Sizes that would wrap around 32 bits are refused, not cut short.
    code.FillBytes(1, 8);
    // The need is 8 + 0xFFFFFFEB = 0xFFFFFFF3, which leaves 12 before the 32-bit limit; the
    // request is refused even though this sum has not wrapped yet.
    EXPECT_THROW(code.FillBytes(0, UINT32_MAX - 20), std::bad_alloc);
    // 0x80000000 items of 2 bytes are 2^32 bytes, which is 0 in 32 bits: a wrapped product would
    // pass for an empty fill and raise nothing.
    EXPECT_THROW(code.Fill(0, 0x80000000u, 2), std::bad_alloc);
    // A refused request leaves the 8 bytes written before it as the whole content.
    EXPECT_EQ(code.length, 8u);
}

// A long buffer written a byte at a time is copied a few dozen times, not once for
// every 25 bytes (4,000 times here), and keeps at most an eighth of its length spare.
TEST(CodeEmit, ALongBufferGrowsByAnEighth) {
    Code code;
    int growths = 0;
    for (uint32_t i = 0, last = 0; i < 100000; i++) {
        code.EmitByte(static_cast<uint8_t>(i));
        // A change of capacity counts as one growth; the first allocation counts too, because last
        // starts at 0.
        if (code.capacity != last) growths++, last = code.capacity;
    }
    // Growing by an eighth from 64 bytes reaches 100,000 in about 62 steps, so 100 leaves some
    // room and still fails for growth by a fixed small amount.
    EXPECT_LT(growths, 100);
    EXPECT_LE(code.capacity, 100000u + 100000u / 8 + 25u);
    // The last byte written is 99999 modulo 256, which is 159; it shows that the writes after the
    // final growth landed in the new storage.
    EXPECT_EQ(code.data[99999], static_cast<uint8_t>(99999));
}

// Short buffers take their storage from blocks that others gave back: a buffer never
// sees another's bytes, nor loses its own to a buffer made after it let a block go.
TEST(CodeEmit, RecycledBlocksNeverMixTwoBuffers) {
    // Outlives the buffer it came from, so it serves for comparing addresses and must not be read
    // through.
    uint8_t* given = nullptr;
    {
        Code first;
        first.FillBytes(0xAA, 10);
        given = first.data;
    }
    // Neither buffer has storage yet; the block goes to the one that writes first, so the order of
    // the next two lines decides that second gets it.
    Code second, third;
    second.EmitByte(1);
    third.EmitByte(2);
    // Blocks may also have been returned by earlier tests, so this expects the one given back last
    // to be handed out first.
    EXPECT_EQ(second.data, given);
    EXPECT_NE(third.data, second.data);
    // Growing out of the block keeps the bytes; the next buffer takes the block.
    second.FillBytes(7, 99);
    Code fourth;
    // 64 bytes cover the recycled block to its end, so if second still used any part of it, the
    // checks below would find a 9 there.
    fourth.FillBytes(9, 64);
    EXPECT_EQ(second.length, 100u);
    EXPECT_EQ(second.ByteAt(0), 1);
    for (uint32_t i = 1; i < 100; i++) ASSERT_EQ(second.ByteAt(i), 7) << i;
    EXPECT_EQ(third.length, 1u);
    EXPECT_EQ(third.ByteAt(0), 2);
    EXPECT_EQ(fourth.ByteAt(63), 9);
}

// A complete buffer gives back its spare room and stays usable.
TEST(CodeEmit, ShrinkToFitKeepsTheBytes) {
    Code code;
    for (uint32_t i = 0; i < 1000; i++) code.EmitByte(static_cast<uint8_t>(i));
    // Without spare room the call below would have nothing to give back and the test would prove
    // nothing.
    ASSERT_GT(code.capacity, 1000u);
    code.ShrinkToFit();
    EXPECT_EQ(code.capacity, 1000u);
    // The buffer is now exactly full, so this byte forces a new growth out of the trimmed storage.
    code.EmitByte(0xEE);
    EXPECT_EQ(code.length, 1001u);
    for (uint32_t i = 0; i < 1000; i++) ASSERT_EQ(code.ByteAt(i), static_cast<uint8_t>(i)) << i;
    EXPECT_EQ(code.ByteAt(1000), 0xEE);
    Code shortOne;
    shortOne.EmitByte(5);
    shortOne.ShrinkToFit();
    // A buffer still in its first block keeps all 64 bytes: there is no trimming to its length of
    // 1.
    EXPECT_EQ(shortOne.capacity, 64u);
    EXPECT_EQ(shortOne.ByteAt(0), 5);
}

TEST(CodeEmit, ResultMarkIsKeptOnlyByEmitByteAndTakenByAppend) {
    Code code;
    code.resultMark = 1;
    code.EmitByte(0);
    EXPECT_EQ(code.resultMark, 1);
    // An emitter of whole instructions sets the mark to 3, whatever it was before; the plain byte
    // above left the 1 alone.
    code.EmitPushLong(3);
    EXPECT_EQ(code.resultMark, 3);

    Code source;
    source.EmitByte(NOP);
    // Set after the byte is emitted, to a value that differs from the 3 in code, so that the
    // append can be seen to bring it over.
    source.resultMark = 0;
    code.AppendCode(&source, 0);
    EXPECT_EQ(code.resultMark, 0);
    // Appending raw bytes sets the mark back to 3 even when there are none to append.
    code.AppendBytes("", 0);
    EXPECT_EQ(code.resultMark, 3);
}

TEST(CodeEmit, LongFormattedTextIsKeptWhole) {
    // Two thousand characters, to go well past what a small fixed formatting buffer would hold.
    std::string name(2000, 'n');
    Code code(CodeTypeC);
    code.Printf("int %s = %d;", name.c_str(), 5);
    EXPECT_EQ(TextOf(code), "int " + name + " = 5;");
    code.Printf("%s", "");
    code.Append(nullptr);
    // "int " adds 4 characters and " = 5;" adds 5, hence the 9; the empty format result and the
    // null text added nothing.
    EXPECT_EQ(code.length, name.size() + 9);
    // The %c with 0 puts a terminator inside the formatted text, and what is kept ends there: "x"
    // arrives, "lost" does not.
    code.Printf("%s%c%s", "x", 0, "lost");
    EXPECT_EQ(TextOf(code), "int " + name + " = 5;x");
}

TEST(CodeEmit, ReadsStopAtTheLength) {
    Code code;
    code.AppendBytes("\x01\x02\x03\x04\x05", 5);
    EXPECT_EQ(code.ByteAt(4), 5);
    EXPECT_EQ(code.ByteAt(5), 0);
    EXPECT_EQ(code.WordAt(0), 0x0201);
    // One byte is left at offset 4, so it becomes the low byte and the missing high byte reads as
    // 0.
    EXPECT_EQ(code.WordAt(4), 0x0005);
    // Three of the four bytes exist (03, 04, 05); the fourth counts as 0 at the top of the value.
    EXPECT_EQ(code.ValueAt(2, 4), 0x00050403u);
    EXPECT_EQ(code.ValueAt(0, 0), 0u);

    char out[8] = {};
    // Eight bytes are asked for but two remain after offset 3; the result is the number copied,
    // and is 0 at the end or for a null destination.
    EXPECT_EQ(code.Read(out, 3, 8), 2u);
    EXPECT_EQ(out[1], 5);
    EXPECT_EQ(code.Read(out, 5, 1), 0u);
    EXPECT_EQ(code.Read(nullptr, 0, 1), 0u);

    // The copy is cut to the two bytes left, ends in a zero byte and belongs to the caller, who
    // releases it with free.
    char* copy = code.CopyString(3, 9);
    EXPECT_EQ(std::string(copy), "\x04\x05");
    std::free(copy);
    // The terminator is put behind the last byte without being counted, so the length stays 5 and
    // a later write can go over it.
    EXPECT_STREQ(code.Terminate(3), "\x04\x05");
    EXPECT_EQ(code.length, 5u);
}

TEST(CodeEmit, TypedValuesAreTruncatedToTheirType) {
    Code code;
    // Laid out so that several types can share it: the word at 0 is 0x80FF with its sign bit set,
    // the word at 2 is 0x1234, and the last four bytes are the single 1.0.
    code.AppendBytes("\xFF\x80\x34\x12\x00\x00\x80\x3F", 8);
    struct {
        int32_t type;
        uint32_t offset;
        bool ok;
        uint32_t value;
    } cases[] = {
        {1, 0, true, 1},           // Boolean
        {2, 0, true, 0xFF},        // Byte
        {3, 0, true, 0xFFFF80FF},  // Integer, sign-extended
        {5, 0, true, 0x80FF},      // UnsignedInteger
        {19, 2, true, 0x1234},     // Enum
        {4, 2, true, 0x00001234},  // Long
        {6, 4, true, 0x3F800000},  // UnsignedLong
        {6, 5, false, 0},          // passes the length
        {9, 0, false, 0},          // String has no fixed value
    };
    for (const auto& c : cases) {
        uint32_t value = 0;
        EXPECT_EQ(code.TypedValueAt(c.type, c.offset, value), c.ok) << c.type;
        // The value is compared for the types that can be read; for the others the false result is
        // all that is promised here.
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.type;
        }
    }
    double real = 0;
    EXPECT_TRUE(code.SingleAt(4, real));
    EXPECT_EQ(real, 1.0);
}

TEST(CodeEmit, WritesByOffsetNeverExtendTheBuffer) {
    Code code;
    code.AppendBytes("\x10\x20\x30\xFF", 4);
    // Two of the four bytes fit behind offset 2, so DD and CC are stored and the high half is
    // dropped.
    code.PutValue(2, 0xAABBCCDD, 4);
    EXPECT_EQ(CodeBytes(code), (Bytes{0x10, 0x20, 0xDD, 0xCC}));
    code.PutByte(4, 1);
    code.AdjustWord(1, 3);  // the last byte: no room for a word
    EXPECT_EQ(CodeBytes(code), (Bytes{0x10, 0x20, 0xDD, 0xCC}));
    // The word 0x2010 becomes 0x2110, which changes the second byte to 0x21.
    code.AdjustWord(0x0100, 0);
    // 0x10 - 0x11 wraps to 0xFF within its byte; the 0x21 beside it shows that nothing was
    // borrowed.
    code.AdjustByte(-0x11, 0);
    EXPECT_EQ(CodeBytes(code), (Bytes{0xFF, 0x21, 0xDD, 0xCC}));
    // Here the carry does travel: 0xCCDD21FF + 1 is 0xCCDD2200, so the first two bytes become 00
    // and 22.
    code.AdjustLong(1, 0);
    EXPECT_EQ(CodeBytes(code), (Bytes{0x00, 0x22, 0xDD, 0xCC}));
    code.AdjustLong(1, 1);
    EXPECT_EQ(code.length, 4u);
}

TEST(CodeText, TabsAndIndentation) {
    Code line(CodeTypeC);
    line.Append("ab");
    // The results fit stops every four columns, counted from 1: "ab" ends at column 3, and two
    // tabs lead to 5 and 9.
    line.TabTo(9);
    EXPECT_EQ(TextOf(line), "ab\t\t");
    EXPECT_EQ(line.TrailingTabs(), 2u);
    Code next(CodeTypeC);
    next.Append("x\n\tabc");
    // Columns start again after the newline: the tab leads to 5, "abc" to 8, and a single tab
    // reaches 9.
    next.TabTo(9);
    EXPECT_EQ(TextOf(next), "x\n\tabc\t");
    // The text is already past column 1, so no tab is added and the count stays at the one from
    // before.
    next.TabTo(1);
    EXPECT_EQ(next.TrailingTabs(), 1u);

    Code source(CodeTypeC);
    source.Append("#if A\n\tx;\ny;\n");
    Code every(CodeTypeC), tabbed(CodeTypeC);
    // With true, two tabs follow every newline, even the last one; with false they go just to
    // lines that already begin with a tab, so "y;" stays at the margin. The first line gets none
    // either way.
    source.CopyIndented(2, &every, true);
    source.CopyIndented(2, &tabbed, false);
    EXPECT_EQ(TextOf(every), "#if A\n\t\t\tx;\n\t\ty;\n\t\t");
    EXPECT_EQ(TextOf(tabbed), "#if A\n\t\t\tx;\ny;\n");

    Code deep(CodeTypeC);
    deep.Append("\t\t\ta;\n\tb;\nc;");
    Code re(CodeTypeC), reText(CodeTypeC);
    deep.CopyReindented(1, &re, false);
    // The tabs at the start of a line are replaced, not added to: three become one. The flag
    // decides whether a line without tabs, such as "c;", gets one as well.
    deep.CopyReindented(1, &reText, true);
    EXPECT_EQ(TextOf(re), "\ta;\n\tb;\nc;");
    EXPECT_EQ(TextOf(reText), "\ta;\n\tb;\n\tc;");

    Code range(CodeTypeC);
    range.Append("--\t\ta;\n\t\t\tb;\n\tc;");
    Code out(CodeTypeC);
    // The first line of the range sets the shift: its two tabs must become one, so each line loses
    // one (3 to 2, 1 to 0). The end of 100 is cut to the text.
    range.CopyRangeIndented(1, &out, 2, 100);
    EXPECT_EQ(TextOf(out), "\ta;\n\t\tb;\nc;");
}

TEST(CodeText, InsertText) {
    Code code(CodeTypeC);
    code.Append("ab");
    code.InsertText("X", 1, 0);
    code.InsertText("Y", 0, 2);
    // An offset past the end means the end, with the tabs placed before the text; the empty text
    // after it inserts nothing, not even its tab.
    code.InsertText("Z", 99, 1);
    code.InsertText("", 0, 1);
    EXPECT_EQ(TextOf(code), "\t\tYaXb\tZ");
}

TEST(CodeOutput, DumpHexRowsAndElision) {
    Code code;
    for (int i = 0; i < 200; i++) code.EmitByte(static_cast<uint8_t>(i));
    code.base = 0x100;
    std::string expected;
    // Builds an expected row by hand. The wider gap after the eighth byte appears when more bytes
    // follow, so the last row, which has exactly 8, goes without it.
    auto row = [&](uint32_t address, int first, int count) {
        char text[80];
        std::snprintf(text, sizeof text, "%04x", address);
        expected += text;
        for (int i = 0; i < count; i++) {
            std::snprintf(text, sizeof text, i == 7 && count > 8 ? " %02x " : " %02x", first + i);
            expected += text;
        }
        expected += "\n";
    };
    for (int r = 0; r < 4; r++) row(0x100 + 16 * r, 16 * r, 16);
    // 200 bytes make 13 rows: four are shown, the five from offset 64 to 143 give way to the dots,
    // and the last four follow.
    expected += "...\n";
    for (int r = 0; r < 3; r++) row(0x100 + 144 + 16 * r, 144 + 16 * r, 16);
    row(0x100 + 192, 192, 8);
    EXPECT_EQ(Capture([&](FILE* f) { code.DumpHexElided(f, 0, 999, true); }), expected);

    // Addresses are base plus offset, 0x100 + 190 = 0x1BE, and rows start at the offset asked for
    // without being aligned to 16.
    EXPECT_EQ(Capture([&](FILE* f) { code.DumpHexElided(f, 190, 9, false); }),
              "01be be bf c0 c1 c2 c3 c4 c5  c6\n");
    EXPECT_EQ(Capture([&](FILE* f) { code.DumpHexInline(f, 0, 3); }), "0100 00 01 02");
    EXPECT_EQ(Capture([&](FILE* f) { code.DumpHex(f, 200, 1, 0); }), "");
    EXPECT_EQ(Capture([&](FILE* f) { EXPECT_EQ(code.Write(f, 198, 9), 2u); }), "\xc6\xc7");
}

TEST(CodeOutput, ElisionStartsWhenMoreThanFourRowsRemain) {
    struct {
        uint32_t size;
        const char* rows;  // the start of every line
    } cases[] = {
        {128, "0000 0010 0020 0030 0040 0050 0060 0070 "},
        {129, "0000 0010 0020 0030 ... 0050 0060 0070 0080 "},
        {144, "0000 0010 0020 0030 ... 0050 0060 0070 0080 "},
        {145, "0000 0010 0020 0030 ... 0060 0070 0080 0090 "},
    };
    for (const auto& c : cases) {
        Code code;
        code.FillBytes(0xEE, c.size);
        std::string dump = Capture([&](FILE* f) { code.DumpHexElided(f, 0, c.size, true); });
        std::string starts;
        // Takes the address, or the dots, from the start of each line. The walk ends when the
        // position after the last newline equals the size, so the dump must end in a newline.
        for (size_t at = 0; at < dump.size(); at = dump.find('\n', at) + 1)
            starts += dump.substr(at, dump.compare(at, 3, "...") == 0 ? 3 : 4) + " ";
        EXPECT_EQ(starts, c.rows) << c.size;
    }
}

TEST(CodeOutput, ListingShowsTextOrDisassembledCode) {
    Code text(CodeTypeC);
    text.Append("x = 1;\n");
    EXPECT_EQ(Capture([&](FILE* f) { text.ListRange(f, 4, 99, nullptr); }), "1;\n");

    Code code;
    code.base = 0x400;
    code.EmitByte(NOP);
    code.EmitOpByte(PSHI_B, 5);
    code.EmitByte(DROP_B);
    // Listing begins at offset 1, the start of an instruction, behind the NOP; the two-byte push
    // then moves the address from 0401 to 0403.
    EXPECT_EQ(Capture([&](FILE* f) { code.ListRange(f, 1, 99, nullptr); }),
              "0401 1a05        PSHI_B         0x05 (5)\n"
              "0403 12          DROP_B\n");
    EXPECT_EQ(Capture([&](FILE* f) { code.ListRange(f, 4, 1, nullptr); }), "");
}

TEST(CodeOutput, CrcCoversTheBytesAndTwoZeros) {
    Code empty;
    EXPECT_EQ(empty.Crc16(), 0);
    Code digits;
    digits.Append("123456789");
    // The usual check value of the digits for polynomial 0x8005, starting at 0 with unreflected
    // bits; the two zeros are the ones that flush the last data bits through.
    EXPECT_EQ(digits.Crc16(), 0xFEE8);
}

TEST(CodeOutput, InlineCodeFromAFile) {
    // mkstemp writes the real name over the X characters, so this has to be a writable array.
    char path[] = "/tmp/vandrel-asmXXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const char source[] = "skip\n  ldi r24, 1 \r\nloop:\n  : \"r\"(x)\n\t\n  rjmp loop\nrest\n";
    ASSERT_EQ(write(fd, source, sizeof source - 1), static_cast<ssize_t>(sizeof source - 1));
    close(fd);

    Code text(CodeTypeC);
    // Offset 5 skips the first line and 17 is a length: 15 bytes of the second line, then "lo".
    // The blank and carriage return at the line's end are dropped, and the cut line still gets a
    // newline.
    text.WriteInlineAsm(1, path, 5, 17);  // stops within the second line
    EXPECT_EQ(TextOf(text), "  ldi r24, 1\nlo\n");

    Code assembly(CodeTypeC);
    // The 46 bytes end just before "rest". In this form instructions and labels are quoted, while
    // the line that starts with a colon is passed on as it is, since it holds operands and not
    // code.
    assembly.WriteInlineAsm(4, path, 5, 46);
    EXPECT_EQ(TextOf(assembly),
              "__asm__ __volatile__\n(\n"
              "  \"ldi r24, 1\" VD_ASM_EOL\n"
              "\"loop:\" VD_ASM_EOL\n"
              "  : \"r\"(x)\n"
              "\n"
              "  \"rjmp loop\" VD_ASM_EOL\n"
              ");\n");

    Code none(CodeTypeC);
    // Neither a file that can't be opened nor an empty range leaves as much as the opening of the
    // asm block behind.
    none.WriteInlineAsm(4, "/nonexistent/inline.s", 0, 10);
    none.WriteInlineAsm(4, path, 0, 0);
    EXPECT_EQ(none.length, 0u);
    unlink(path);
}

}  // namespace
