// The source reader over real files: line ends, continuations, blank lines, over-long
// lines, predefined macros, echo, character access and the conditional stack.
#include "compiler/front/sourcereader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "compiler/driver/argsource.h"

namespace {

// A source file in a temporary directory, removed with the fixture.
class SourceFile {
public:
    // Writes the bytes exactly as given, without translating line ends, and closes the file before
    // a reader opens it by its path.
    explicit SourceFile(const std::string& text) {
        // mkstemp replaces the six X characters in place, so this must be a writable array, and
        // the path is copied only after the call.
        char pattern[] = "/tmp/vdreaderXXXXXX";
        int fd = mkstemp(pattern);
        EXPECT_GE(fd, 0);
        path = pattern;
        EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(fd);
    }
    ~SourceFile() { unlink(path.c_str()); }
    const char* Path() const { return path.c_str(); }

private:
    std::string path;
};

// One logical line as the tokenizers see it: the line number of its first character and
// its text without the line end; the number in force after the line is read.
struct LogicalLine {
    int32_t number;
    std::string text;
    int32_t endNumber;
    // Compares number, text and end number together, so a test can check a whole line in one
    // expectation.
    bool operator==(const LogicalLine&) const = default;
};

// GoogleTest prints a failed comparison through this operator.
std::ostream& operator<<(std::ostream& os, const LogicalLine& l) {
    return os << "{" << l.number << ", \"" << l.text << "\", " << l.endNumber << "}";
}

// Collects lines until the reader answers a negative character. A last line without a line end is
// kept too, because the inner loop stops at the end of input as well as at a line end.
std::vector<LogicalLine> ReadAll(SourceReader& reader) {
    std::vector<LogicalLine> lines;
    while (reader.CurrentChar() >= 0) {
        // The number is taken before any character is passed, since passing a continuation mark
        // raises it: "x = 1 + _" followed by "2" starts at 1 and ends at 2.
        LogicalLine l{reader.LineNumber(), "", 0};
        for (int c = reader.CurrentChar(); c >= 0 && c != '\n'; c = reader.CurrentChar()) {
            l.text += static_cast<char>(c);
            reader.Advance(1);
        }
        // Read while the cursor still stands on the line end, so that it belongs to this line and
        // not to the next.
        l.endNumber = reader.LineNumber();
        reader.Advance(1);
        lines.push_back(l);
    }
    return lines;
}

// Runs a text through a real file with a fresh reader. The language is set after opening but
// before the first character is read, because the handling of a comma at a line's end depends on
// it.
std::vector<LogicalLine> ReadText(const std::string& text, int32_t mode = ReaderBasic,
                                  int32_t language = 0) {
    SourceFile file(text);
    SourceReader reader;
    reader.Open(file.Path(), nullptr, mode);
    reader.SetLanguage(language);
    EXPECT_TRUE(reader.IsOpen());
    return ReadAll(reader);
}

TEST(SourceReaderLines, LineEndsContinuationsAndBlankLines) {
    struct Case {
        const char* name;
        std::string text;
        int32_t mode;
        int32_t language;
        std::vector<LogicalLine> expected;
    };
    const Case cases[] = {
        {"LF", "a\nb\n", ReaderBasic, 0, {{1, "a", 1}, {2, "b", 2}}},
        {"CR only", "a\rb\rc", ReaderBasic, 0, {{1, "a", 1}, {2, "b", 2}, {3, "c", 3}}},
        {"CR LF", "a\r\nb\r\n", ReaderBasic, 0, {{1, "a ", 1}, {2, "b ", 2}}},
        {"no final line end", "a\nlast", ReaderBasic, 0, {{1, "a", 1}, {2, "last", 2}}},
        // The underscore becomes the mark; what follows it up to the line end is blanked.
        {"continuation",
         "x = 1 + _\n2\ny\n",
         ReaderBasic,
         0,
         {{1, "x = 1 + \r 2", 2}, {3, "y", 3}}},
        {"continuation CR LF",
         "x _\r\n2\r\ny\r\n",
         ReaderBasic,
         0,
         {{1, "x \r  2 ", 2}, {3, "y ", 3}}},
        {"two continuations",
         "a _\nb _\nc\nd\n",
         ReaderBasic,
         0,
         {{1, "a \r b \r c", 3}, {4, "d", 4}}},
        {"underscore alone is too short", "_\nb\n", ReaderBasic, 0, {{1, "_", 1}, {2, "b", 2}}},
        {"underscore at line start", "_ \nb\n", ReaderBasic, 0, {{2, "b", 2}}},
        {"name ending in underscore", "a_\nb\n", ReaderBasic, 0, {{1, "a_", 1}, {2, "b", 2}}},
        {"plain mode keeps the underscore",
         "a _\nb\n",
         ReaderPlain,
         0,
         {{1, "a _", 1}, {2, "b", 2}}},
        {"PBasic comma", "a,\nb\nc\n", ReaderBasic, 2, {{1, "a,\rb", 2}, {3, "c", 3}}},
        {"PBasic comma CR LF", "a,\r\nb\r\n", ReaderBasic, 2, {{1, "a, \rb ", 2}}},
        {"PBasic comma before a comment", "a, ' x\nb\n", ReaderBasic, 2, {{1, "a,    \rb", 2}}},
        {"PBasic comma inside a comment",
         "a ' x,\nb\n",
         ReaderBasic,
         2,
         {{1, "a ' x,", 1}, {2, "b", 2}}},
        {"PBasic quoted mark", "\"'\",\nb\n", ReaderBasic, 2, {{1, "\"'\",\rb", 2}}},
        {"PBasic underscore", "a _\nb\n", ReaderBasic, 2, {{1, "a _", 1}, {2, "b", 2}}},
        {"comma outside PBasic", "a,\nb\n", ReaderBasic, 0, {{1, "a,", 1}, {2, "b", 2}}},
        {"blank lines", "\n\n \t\nx\n\ny\n", ReaderBasic, 0, {{4, "x", 4}, {6, "y", 6}}},
        {"blank CR LF lines", "\r\n  \r\n\r\nx\r\n", ReaderBasic, 0, {{4, "x ", 4}}},
        {"blank continued line", "  _\n\nx\n", ReaderBasic, 0, {{3, "x", 3}}},
        {"continuation at end of input", "a _\n", ReaderBasic, 0, {{1, "a \r ", 2}}},
        {"only blank lines", "\n \n\n", ReaderBasic, 0, {}},
        {"empty file", "", ReaderBasic, 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_THAT(ReadText(c.text, c.mode, c.language), testing::ElementsAreArray(c.expected))
            << c.name;
}

TEST(SourceReaderLines, LeadingBlanksAreSkippedAndOffsetsKept) {
    SourceFile file("first\n\n   second\n");
    SourceReader reader;
    reader.Open(file.Path(), nullptr, ReaderBasic);
    EXPECT_EQ(reader.CurrentChar(), 'f');
    EXPECT_EQ(reader.CursorOffset(), 0u);
    // With true the line end is passed as well, so the next character comes from the next line
    // that is not blank.
    reader.SkipRestOfLine(true);
    EXPECT_EQ(reader.CurrentChar(), 's');
    EXPECT_EQ(reader.LineNumber(), 3);
    EXPECT_EQ(reader.CursorOffset(), 10u);
    // Seek answers the old position; the next line read starts at the new one.
    EXPECT_EQ(reader.Seek(0), 17u);
    // The line already read is still held after Seek, so it has to be dropped before characters
    // come from the new position. The 17 that Seek answered is the file's full size: the reader
    // had taken the whole last line although the cursor stood at its start.
    reader.DiscardLine(false);
    EXPECT_EQ(reader.CurrentChar(), 'f');
}

// The reader reads its file in blocks and counts the bytes it takes: at each line start
// the count is the offset behind the line read, over CR LF and lone CR line ends (which
// read one byte ahead), continuations, skipped blank lines and a stream that was read
// part way already; a stream of the caller is left where the reader stopped.
TEST(SourceReaderLines, PositionsCountTheBytesTaken) {
    // start is how far the stream was read before the reader got it; lineEnds holds the expected
    // Tell at the start of each delivered line.
    struct Case {
        const char* text;
        long start;
        std::vector<uint32_t> lineEnds;
    };
    // In the first text "a" with CR LF ends at 3 and "bb" at 7; the blank CR LF is skipped, and
    // "c" ends at 10. In the last, reading starts at 5 behind "skip", and offsets still count from
    // the start of the file: 8 and 10.
    const Case cases[] = {{"a\r\nbb\r\n\r\nc", 0, {3, 7, 10}},
                          {"a\rbb\r\rc\n", 0, {2, 5, 8}},
                          {"x _\n  y\n\nz\n", 0, {8, 11}},
                          {"skip\nx\r\ny\r", 5, {8, 10}}};
    for (const Case& c : cases) {
        SourceFile file(c.text);
        FILE* stream = std::fopen(file.Path(), "rb");
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(std::fseek(stream, c.start, SEEK_SET), 0);
        SourceReader reader;
        reader.Open(file.Path(), stream, ReaderBasic);
        std::vector<uint32_t> ends;
        while (reader.CurrentChar() >= 0) {
            // A line is read as a whole, so Tell is already behind it while the cursor is at its
            // first character.
            ends.push_back(reader.Tell());
            reader.SkipRestOfLine(true);
        }
        EXPECT_EQ(ends, c.lineEnds) << c.text;
        const uint32_t end = reader.Tell();
        EXPECT_EQ(end, c.lineEnds.back()) << c.text;
        // Closing comes before the ftell below: as the reader takes its input in blocks, the
        // stream's own position can be further on than the count until then.
        reader.Close();
        EXPECT_EQ(std::ftell(stream), static_cast<long>(end)) << c.text;
        std::fclose(stream);
    }
}

// A file longer than the reader's blocks: every line arrives whole, in order and with its
// offset, also a CR LF pair and a lone CR that end a block.
TEST(SourceReaderLines, LinesAcrossBlocks) {
    struct Line {
        std::string text;  // as the reader delivers it
        // Where the line starts in the file, which is also where the cursor must be, as no line
        // here begins with blanks.
        uint32_t offset;
    };
    std::string file;
    std::vector<Line> lines;
    // Lines of about 500 bytes, then one whose end falls on the last byte of a block.
    auto add = [&](size_t size, const char* end, const char* delivered) {
        // Each line begins with its own index, so a line lost, repeated or out of order cannot
        // pass for its neighbour.
        const std::string text = std::to_string(lines.size()) + std::string(size, 'x');
        // The offset is the file's size before the line is appended, so this must come before the
        // next statement.
        lines.push_back({text + delivered, static_cast<uint32_t>(file.size())});
        file += text + end;
    };
    auto fillTo = [&](size_t boundary, const char* end, const char* delivered) {
        while (boundary - file.size() > 1000) add(490, "\n", "\n");
        // Index digits, filler and the first byte of the line end together fill the rest up to the
        // boundary, so that byte is the last one of the block. For CR LF the LF then opens the
        // next block. The loop above leaves at most 1000 bytes, which keeps this line below the
        // length limit.
        add(boundary - file.size() - std::to_string(lines.size()).size() - 1, end, delivered);
    };
    // The CR of a CR LF pair is delivered as a blank, a lone CR as the line end itself, hence the
    // two different delivered endings.
    fillTo(SourceReader::InputBlock, "\r\n", " \n");
    EXPECT_EQ(file[SourceReader::InputBlock - 1], '\r');
    fillTo(2 * SourceReader::InputBlock, "\r", "\n");
    EXPECT_EQ(file[2 * SourceReader::InputBlock - 1], '\r');
    // One more line behind the lone CR, so the reader has to go on correctly in the next block.
    add(5, "\n", "\n");
    SourceFile source(file);
    SourceReader reader;
    reader.Open(source.Path(), nullptr, ReaderBasic);
    for (size_t i = 0; i < lines.size(); i++) {
        ASSERT_GE(reader.CurrentChar(), 0) << i;
        EXPECT_EQ(reader.CursorOffset(), lines[i].offset) << i;
        // The text compared includes the line end. A mismatch stops the test, as later lines would
        // most likely differ too.
        ASSERT_EQ(std::string(reader.Line(), reader.Length()), lines[i].text) << i;
        EXPECT_EQ(reader.LineNumber(), static_cast<int32_t>(i + 1));
        reader.SkipRestOfLine(true);
    }
    EXPECT_LT(reader.CurrentChar(), 0);
    EXPECT_EQ(reader.Tell(), file.size());
}

TEST(SourceReaderLines, StreamOfTheCallerIsNotClosed) {
    SourceFile file("x\n");
    FILE* stream = std::fopen(file.Path(), "rb");
    ASSERT_NE(stream, nullptr);
    {
        // The reader is not closed by hand here: its destructor runs at the end of this block and
        // must leave the stream open for the reads below.
        SourceReader reader;
        reader.Open(file.Path(), stream, ReaderBasic);
        EXPECT_EQ(reader.CurrentChar(), 'x');
        EXPECT_STREQ(reader.PathName(), file.Path());
    }
    EXPECT_EQ(std::fseek(stream, 0, SEEK_SET), 0);
    EXPECT_EQ(std::fgetc(stream), 'x');
    std::fclose(stream);
}

// A closed or failed reader changes nothing and answers 0 or -1.
TEST(SourceReaderLines, ReaderThatIsNotOpen) {
    SourceReader reader;
    reader.Open("/nonexistent/dir/file.bas", nullptr, ReaderBasic);
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(reader.CurrentChar(), -1);
    EXPECT_EQ(reader.PeekAt(0), -1);
    EXPECT_EQ(reader.NextNonBlank(0), -1);
    EXPECT_EQ(reader.FindChar('x', 0), -1);
    EXPECT_EQ(reader.SkipBlanks(3), 0);
    EXPECT_EQ(reader.MatchLength("x", 0, true), 0);
    EXPECT_EQ(reader.DiscardLine(true), 0);
    EXPECT_EQ(reader.Tell(), 0u);
    EXPECT_EQ(reader.CursorOffset(), 0u);
    // Filled beforehand, so the empty text below shows that the call writes a terminator even when
    // it copies nothing.
    char text[8] = "junk";
    EXPECT_EQ(reader.CopyFromCursor(text, 4), 0);
    EXPECT_STREQ(text, "");
    reader.Open("", nullptr, ReaderBasic);
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_STREQ(reader.PathName(), "");
}

// The echo stream of a reader, read back as text.
class EchoCapture {
public:
    // A temporary file has no name to clean up; it vanishes when it is closed.
    EchoCapture() : stream(std::tmpfile()) {}
    ~EchoCapture() { std::fclose(stream); }
    FILE* Stream() const { return stream; }
    std::string Text() const {
        std::string text;
        // Besides going back to the start, this is the repositioning that C requires between
        // writing to a stream and reading from it.
        std::rewind(stream);
        for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream))
            text += static_cast<char>(c);
        return text;
    }

private:
    FILE* stream;
};

TEST(SourceReaderLines, OverlongLines) {
    const std::string tail(1100, 'x');
    // A comment keeps its first 1023 characters (the leading blanks are skipped); the
    // next line follows with its number.
    std::vector<LogicalLine> lines = ReadText("  '" + tail + "\nnext\n");
    ASSERT_EQ(lines.size(), 2u);
    // Two blanks, the quote and 1020 of the x make up the 1023 characters kept; the blanks count
    // although they are not delivered.
    EXPECT_EQ(lines[0].text, "'" + tail.substr(0, 1020));
    EXPECT_EQ(lines[1], (LogicalLine{2, "next", 2}));
    // In this mode // begins the comment, and the rest of an overlong one is dropped up to its CR
    // LF.
    lines = ReadText("//" + tail + "\r\nnext\n", ReaderSlash);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], (LogicalLine{2, "next", 2}));
    // The longest line accepted, with either line end.
    const std::string longest(1022, 'y');
    // 1022 characters and the LF make 1023. With CR LF the CR takes a place too, so the text must
    // be one character shorter and ends in the blank that replaces the CR.
    EXPECT_EQ(ReadText(longest + "\n").at(0).text, longest);
    EXPECT_EQ(ReadText(longest.substr(1) + "\r\n").at(0).text, longest.substr(1) + " ");

    struct Case {
        std::string text;
        int32_t mode;
        // The %s stands for the path of the temporary file, known only when the case runs.
        const char* message;
    };
    // The second case is the shortest line refused: 1023 characters plus the LF. The third begins
    // with a quote, which is no comment in slash mode, so it is refused and not cut.
    const Case rejected[] = {
        {"a\nx = " + tail + "\n", ReaderBasic,
         "Error: line 2 of module \"%s\" exceeds the maximum length (1023).\n"},
        {"' comment\n" + std::string(1023, 'z') + "\n", ReaderBasic,
         "Error: line 2 of module \"%s\" exceeds the maximum length (1023).\n"},
        {"'" + tail + "\n", ReaderSlash,
         "Error: line 1 of module \"%s\" exceeds the maximum length (1023).\n"},
    };
    for (const Case& c : rejected) {
        SourceFile file(c.text);
        EchoCapture echo;
        SourceReader reader;
        reader.Open(file.Path(), nullptr, c.mode);
        // The message is written to the echo stream, so this has to be set before the first line
        // is read.
        reader.SetEchoStream(echo.Stream());
        // Stays -1 if nothing is thrown, so a line wrongly accepted fails the check for 1.
        int status = -1;
        try {
            ReadAll(reader);
        } catch (RunExit& exit) {
            status = exit.status;
        }
        EXPECT_EQ(status, 1);
        char expected[256];
        std::snprintf(expected, sizeof expected, c.message, file.Path());
        EXPECT_EQ(echo.Text(), expected);
    }
}

TEST(SourceReaderLines, PredefinedMacros) {
    // Six line ends put the second delivered line at number 7, so a count of delivered lines would
    // be told apart from the real line number.
    SourceFile file(
        "a_b\n\n\n\n\n\nn = __LINE__ : x__LINE__y ___LINE__ _ __\nf = \"__FILE__\"\n"
        "d = __DATE__ t = __TIME__\n");
    SourceReader reader;
    reader.Open(file.Path(), nullptr, ReaderBasic);
    reader.SetTraceFlags(TraceMacros);
    std::vector<LogicalLine> lines = ReadAll(reader);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, "a_b");
    // Names are replaced even inside longer words: x__LINE__y becomes x7y, and ___LINE__ keeps its
    // first underscore and becomes _7. A lone _ or __ stays.
    EXPECT_EQ(lines[1], (LogicalLine{7, "n = 7 : x7y _7 _ __", 7}));
    // Replacement also takes place inside quotes.
    EXPECT_EQ(lines[2].text, std::string("f = \"") + file.Path() + "\"");
    EXPECT_THAT(
        lines[3].text,
        testing::MatchesRegex(
            "d = [A-Z][a-z][a-z] [ 1-3][0-9] [0-9]{4} t = [0-2][0-9]:[0-5][0-9]:[0-6][0-9]"));
    // Without the trace flag the names stay as they are.
    EXPECT_EQ(ReadText("x = __LINE__\n").at(0).text, "x = __LINE__");
}

// Replacement texts that do not fit are cut at the end of the buffer, which keeps the
// line end.
TEST(SourceReaderLines, MacrosAtTheEndOfTheBuffer) {
    std::string text(1000, 'a');
    for (int i = 0; i < 40; i++) text += "__FILE__";
    // Behind the 1000 letters there is room for two whole names and a piece of a third. Each path
    // has 19 characters, so the first replacement reaches 1019 and the second no longer fits.
    SourceFile file(text.substr(0, 1020) + "\nz\n");
    SourceReader reader;
    reader.Open(file.Path(), nullptr, ReaderBasic);
    reader.SetTraceFlags(TraceMacros);
    std::vector<LogicalLine> lines = ReadAll(reader);
    ASSERT_EQ(lines.size(), 2u);
    // 1022 characters plus the line end fill the 1023 allowed. Had the line end been lost, z would
    // not arrive as a line of its own.
    EXPECT_EQ(lines[0].text.size(), 1022u);
    EXPECT_EQ(lines[1], (LogicalLine{2, "z", 2}));
}

TEST(SourceReaderLines, EchoShowsMarks) {
    SourceFile file("a _\nb\n\nc\n");
    EchoCapture echo;
    SourceReader reader;
    reader.Open(file.Path(), nullptr, ReaderBasic);
    reader.SetEchoStream(echo.Stream());
    reader.SetTraceFlags(TraceEchoLines);
    ReadAll(reader);
    EXPECT_EQ(echo.Text(), "    1:a \\r b\n    3:\n    4:c\n");
}

// Raw mode switches off continuation, the skipping of blank lines and macro replacement, the last
// even with its trace flag set.
TEST(SourceReaderLines, RawModeDeliversLinesVerbatim) {
    SourceFile file("a _\n\n__LINE__\n");
    SourceReader reader;
    reader.Open(file.Path(), nullptr, ReaderBasic);
    reader.SetRawMode(true);
    reader.SetTraceFlags(TraceMacros);
    EXPECT_THAT(ReadAll(reader),
                testing::ElementsAre(LogicalLine{1, "a _", 1}, LogicalLine{2, "", 2},
                                     LogicalLine{3, "__LINE__", 3}));
}

TEST(SourceReaderChars, CharacterAccess) {
    SourceReader reader;
    // A length of -1 takes the text up to its terminating zero. The string has 25 characters, and
    // unlike a line from a file it keeps its CR.
    reader.OpenString("  Dim abc1_x\tAs Integer\r\n", -1, ReaderBasic);
    EXPECT_EQ(reader.SkipBlanks(0), 2);
    // Offsets count from the cursor, now at 2. The last argument lets upper and lower case match.
    EXPECT_EQ(reader.MatchLength("DIM", 0, true), 3);
    EXPECT_EQ(reader.MatchLength("DIM", 0, false), 0);
    EXPECT_TRUE(reader.MatchesAt("Dim", 0, false));
    // Offset 14 from the cursor is position 16, the I; the match may run through the line end to
    // the last character. One character more finds nothing and gives 0, not a partial length.
    EXPECT_EQ(reader.MatchLength("Integer\r\n", 14, false), 9);
    EXPECT_EQ(reader.MatchLength("Integer\r\n!", 14, false), 0);
    // Looking back works as far as position 0; one step further is outside the line and gives -1.
    EXPECT_EQ(reader.PeekAt(-2), ' ');
    EXPECT_EQ(reader.PeekAt(-3), -1);
    // Passes "Dim" first and then skips blanks: from 2 to 5, over one blank, to 6. Only the
    // skipped blank is counted.
    EXPECT_EQ(reader.SkipBlanks(3), 1);
    char name[8];
    // "abc1" needs five bytes with its zero. With four nothing is taken and the cursor stays, so
    // the call can be repeated with more room.
    EXPECT_EQ(reader.ScanIdentifier(name, 4), 0);
    EXPECT_EQ(reader.GetCursor(), 6);
    EXPECT_EQ(reader.ScanIdentifier(name, 5), 4);
    EXPECT_STREQ(name, "abc1");
    // The underscore ends this kind of identifier, so the cursor rests at position 10.
    EXPECT_EQ(reader.CurrentChar(), '_');
    // The search starts at the cursor, but the answer is a position in the line, not a distance.
    EXPECT_EQ(reader.FindChar('\t', 0), 12);
    EXPECT_EQ(reader.FindChar('#', 0), -1);
    EXPECT_EQ(reader.NonBlankPos(2), 13);
    EXPECT_EQ(reader.NextNonBlank(2), 'A');
    char text[32];
    // CopyText takes a position in the line, not an offset from the cursor, and copies at most
    // what is left: from 22 only 3 of the 10 characters asked for.
    EXPECT_EQ(reader.CopyText(text, 13, 2), 2);
    EXPECT_STREQ(text, "As");
    EXPECT_EQ(reader.CopyText(text, 22, 10), 3);
    EXPECT_STREQ(text, "r\r\n");
    EXPECT_EQ(reader.CopyText(text, 25, 10), 0);
    // 25 characters less the cursor at 10; the copies before did not move it.
    EXPECT_EQ(reader.Remaining(), 15);
    // Passing a mark counts a line; the rest of the line stops at its end.
    reader.SkipRestOfLine(false);
    EXPECT_EQ(reader.LineNumber(), 1);
    EXPECT_EQ(reader.CurrentChar(), '\n');
    EXPECT_EQ(reader.DiscardLine(true), '\n');
    // A string reader is never refilled.
    reader.Advance(1);
    EXPECT_EQ(reader.CurrentChar(), -1);
}

TEST(SourceReaderChars, ZeroByteEndsTheLine) {
    SourceReader reader;
    // The explicit length hands over all five bytes, the zero in the middle included.
    reader.OpenString(std::string("ab\0cd", 5).c_str(), 5, ReaderBasic);
    // Asks for five characters but is stopped by the zero at position 2, which also becomes the
    // length.
    reader.Advance(5);
    EXPECT_EQ(reader.GetCursor(), 2);
    EXPECT_EQ(reader.Length(), 2);
    EXPECT_EQ(reader.CurrentChar(), -1);
}

TEST(SourceReaderChars, StringIsCutAtTheBuffer) {
    // Longer than the line buffer, so the text must be cut at its capacity.
    const std::string text(2000, 'q');
    SourceReader reader;
    reader.OpenString(text.c_str(), -1, ReaderPlain);
    EXPECT_EQ(reader.Remaining(), SourceReader::LineCapacity);
}

// Name tests without an attached parser: only the extra first characters count.
TEST(SourceReaderChars, NamesWithoutParser) {
    SourceReader reader;
    reader.OpenString("name", -1, ReaderBasic);
    // The mark counts because it is in the list of extra characters; a plain letter without such a
    // list does not, since the rules for letters come from the parser.
    EXPECT_TRUE(reader.IsNameStart('@', "@$"));
    EXPECT_FALSE(reader.IsNameStart('n', nullptr));
    EXPECT_FALSE(reader.IsNameChar('a', 1));
    EXPECT_EQ(reader.ScanName(10, 0, nullptr, nullptr), 0);
    // A failed take answers null and leaves the cursor where it was.
    EXPECT_EQ(reader.TakeName("x"), nullptr);
    EXPECT_EQ(reader.GetCursor(), 0);
}

// Each step: the operation, its value, the expected answer, and the state afterwards.
TEST(SourceReaderConditionals, StackOperations) {
    struct Step {
        int32_t op;
        bool value;
        // Whether the reader accepts the operation; a refused one leaves the state as it was.
        bool accepted;
        bool active;
        // Whether the regions around the innermost one are active, whatever the innermost branch
        // is.
        bool outerActive;
        // Whether a branch of the innermost region has already been chosen, which keeps later
        // branches inactive.
        bool taken;
        int32_t state;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // In the second case the first true ElseIf sets taken, so the next one stays inactive although
    // its value is true. PushIfNDef turns its value round: true makes the region inactive. Inside
    // an inactive branch a true If counts as taken without becoming active, so its Else stays
    // inactive too, and the Pop brings back the outer state. With no region open, everything tried
    // is refused and the reader stays active.
    const Case cases[] = {
        {"if true, else",
         {{CondPushIf, true, true, true, true, true, CondOpenedByIf},
          {CondElse, false, true, false, true, true, CondAfterElse},
          {CondPop, false, true, true, true, true, CondNone}}},
        {"if false, elseif false, elseif true, elseif true, else",
         {{CondPushIf, false, true, false, true, false, CondOpenedByIf},
          {CondElseIf, false, true, false, true, false, CondAfterElseIf},
          {CondElseIf, true, true, true, true, true, CondAfterElseIf},
          {CondElseIf, true, true, false, true, true, CondAfterElseIf},
          {CondElse, false, true, false, true, true, CondAfterElse}}},
        {"ifndef and ifdef",
         {{CondPushIfNDef, true, true, false, true, false, CondOpenedByIfDef},
          {CondElse, false, true, true, true, true, CondAfterElse},
          {CondPushIfDef, true, true, true, true, true, CondOpenedByIfDef}}},
        {"nested in an inactive branch",
         {{CondPushIf, false, true, false, true, false, CondOpenedByIf},
          {CondPushIf, true, true, false, false, true, CondOpenedByIf},
          {CondElse, false, true, false, false, true, CondAfterElse},
          {CondPop, false, true, false, true, false, CondOpenedByIf}}},
        {"nothing after else",
         {{CondPushIf, true, true, true, true, true, CondOpenedByIf},
          {CondElse, false, true, false, true, true, CondAfterElse},
          {CondElse, false, false, false, true, true, CondAfterElse},
          {CondElseIf, true, false, false, true, true, CondAfterElse}}},
        {"no open region",
         {{CondElse, false, false, true, true, true, CondNone},
          {CondElseIf, true, false, true, true, true, CondNone},
          {CondPop, false, false, true, true, true, CondNone},
          {1, true, false, true, true, true, CondNone},
          {8, true, false, true, true, true, CondNone}}},
    };
    for (const Case& c : cases) {
        // A new reader for each case starts with no open region; within a case each step builds on
        // the state the previous ones left.
        SourceReader reader;
        for (size_t i = 0; i < c.steps.size(); i++) {
            const Step& s = c.steps[i];
            SCOPED_TRACE(std::string(c.name) + ", step " + std::to_string(i));
            // The operation has to run first, since the checks below look at the state it leaves.
            EXPECT_EQ(reader.ConditionalOp(s.op, s.value), s.accepted);
            EXPECT_EQ(reader.IsActive(false), s.active);
            EXPECT_EQ(reader.IsActive(true), s.outerActive);
            EXPECT_EQ(reader.BranchTaken(), s.taken);
            EXPECT_EQ(reader.ConditionalState(), s.state);
        }
    }
}

}  // namespace
