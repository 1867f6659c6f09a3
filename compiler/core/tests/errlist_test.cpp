// The diagnostics list: storage, sort order, suppression, prefixes and the error limit.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "compiler/core/errlist.h"
#include "compiler/core/tests/model_fixture.h"

namespace {

// Files messages in an ErrList and compares the exact text that Print writes. AddAt wraps the
// va_list call AddForFile and passes on its result, the number of messages held. Messages pass
// through formatting, a check for repeats and the limit as they are added; sorting, suppression
// and prefixes show in the printed text. Reaching the limit throws ErrException out of the add
// call. The InternalError tests stand apart: they cover the one-line report of a failure in the
// compiler itself, which is thrown as a pointer.
int32_t AddAt(ErrList& list, const char* file, uint32_t line, int32_t kind, const char* format,
              ...) {
    va_list args;
    va_start(args, format);
    int32_t n = list.AddForFile(file, line, kind, format, args);
    va_end(args);
    return n;
}

TEST(ErrList, SortsByFileThenLineThenArrival) {
    ErrList list;
    AddAt(list, "b.bas", 3, MsgError, "third");
    AddAt(list, "a.bas", 9, MsgError, "second");
    AddAt(list, "a.bas", 2, MsgWarning, "first");
    // Same file and line as "second" but a milder kind: arrival alone decides between them.
    AddAt(list, "a.bas", 9, MsgNotice, "second again");
    std::string text = Capture([&](FILE* f) { list.Print(f, true, nullptr); });
    EXPECT_EQ(text,
              "a.bas:2: Warning: first\n"
              "a.bas:9: Error: second\n"
              "a.bas:9: Notice: second again\n"
              "b.bas:3: Error: third\n");
}

// A number before a bar in a warning moves into the prefix, so "13|unused" prints as "Warning(13):
// unused". The text of a syntax error is replaced by a fixed one.
TEST(ErrList, PrefixesAndWarningNumbers) {
    struct Case {
        int32_t kind;
        const char* text;
        const char* printed;
    } cases[] = {
        {MsgError, "bad", "f:1: Error: bad\n"},
        {MsgWarning, "13|unused", "f:1: Warning(13): unused\n"},
        {MsgWarning, "plain", "f:1: Warning: plain\n"},
        {MsgInternal, "oops", "f:1: Internal Error: oops\n"},
        {MsgNotice, "note", "f:1: Notice: note\n"},
        {MsgSyntax, "unexpected token", "f:1: Error: syntax error\n"},
    };
    for (const Case& c : cases) {
        ErrList list;
        // The text goes through "%s" so that it is never read as a format itself.
        AddAt(list, "f", 1, c.kind, "%s", c.text);
        EXPECT_EQ(Capture([&](FILE* f) { list.Print(f, true, nullptr); }), c.printed) << c.text;
    }
}

TEST(ErrList, DuplicatesAndSyntaxErrorsOfOneLinePrintOnce) {
    ErrList list;
    AddAt(list, "f", 4, MsgSyntax, "x");
    AddAt(list, "f", 4, MsgSyntax, "y");
    AddAt(list, "f", 5, MsgSyntax, "z");
    // A syntax error gives way to another error of its line, even one that came later.
    AddAt(list, "f", 5, MsgError, "missing Then");
    AddAt(list, "f", 6, MsgError, "same");
    AddAt(list, "f", 6, MsgError, "same");
    AddAt(list, "f", 7, MsgError, "same");
    uint32_t errors = 0;
    std::string text = Capture([&](FILE* f) { errors = list.Print(f, true, nullptr); });
    EXPECT_EQ(text,
              "f:4: Error: syntax error\n"
              "f:5: Error: missing Then\n"
              "f:6: Error: same\n"
              "f:7: Error: same\n");
    // Only printed errors count: seven were added, three suppressed.
    EXPECT_EQ(errors, 4u);
}

// Equal messages of two files are both printed.
TEST(ErrList, DuplicateCheckStaysWithinOneFile) {
    ErrList list;
    AddAt(list, "a", 6, MsgError, "same");
    AddAt(list, "b", 6, MsgError, "same");
    EXPECT_EQ(Capture([&](FILE* f) { list.Print(f, true, nullptr); }),
              "a:6: Error: same\nb:6: Error: same\n");
}

// A null format gives the default place. In a given one, %f is the file, %l the line and %% a
// percent sign; an unknown letter or a lone % at the end is printed as it stands.
TEST(ErrList, LocationFormats) {
    struct Case {
        const char* format;
        const char* printed;
    } cases[] = {
        {nullptr, "m.bas:12: Error: e\n"},
        {"%l@%f", "12@m.bas Error: e\n"},
        {"(%f) 100%% %x", "(m.bas) 100% %x Error: e\n"},
        {"%", "% Error: e\n"},
    };
    for (const Case& c : cases) {
        ErrList list;
        list.SetLocationFormat(c.format);
        AddAt(list, "m.bas", 12, MsgError, "e");
        EXPECT_EQ(Capture([&](FILE* f) { list.Print(f, true, nullptr); }), c.printed);
    }
    ErrList list;
    // Without a file the whole place is left out, line number included.
    AddAt(list, nullptr, 12, MsgError, "no place");
    EXPECT_EQ(Capture([&](FILE* f) { list.Print(f, true, nullptr); }), "Error: no place\n");
}

TEST(ErrList, LimitThrowsOnTheMessageThatReachesIt) {
    ErrList list;
    // Warnings count towards the limit as errors do, and each add returns the new count, 1 to 99.
    for (int i = 1; i < 100; i++) EXPECT_EQ(AddAt(list, "f", i, MsgWarning, "w%d", i), i);
    EXPECT_THROW(AddAt(list, "f", 100, MsgNotice, "last"), ErrException);
    // The message that reaches the limit is stored before the throw, so it can still be printed.
    EXPECT_EQ(list.Count(), 100);
    EXPECT_STREQ(list.TextOf(99), "last");

    ErrList one;
    one.SetLimit(1);
    EXPECT_THROW(AddAt(one, "f", 1, MsgError, "first"), ErrException);
}

// A message the list already holds (a pass that looks at a statement again reports it
// again) is held once: it counts once towards the limit and prints once, also when another
// message of its line came between.
TEST(ErrList, RepeatsAreHeldOnceAndDoNotReachTheLimit) {
    ErrList list;
    // Sixteen reports would pass a limit of 6, but only four distinct messages are held, and the
    // notice below makes five.
    list.SetLimit(6);
    for (int pass = 0; pass < 4; pass++)
        for (uint32_t line = 1; line <= 4; line++)
            AddAt(list, "f", line, MsgWarning, "2|uninitialized");
    EXPECT_EQ(list.Count(), 4);
    AddAt(list, "f", 2, MsgNotice, "between");
    // The 5 is the count, unchanged by the repeat, not the position of the message found.
    EXPECT_EQ(AddAt(list, "f", 2, MsgWarning, "2|uninitialized"), 5);
    EXPECT_EQ(Capture([&](FILE* f) { list.Print(f, true, nullptr); }),
              "f:1: Warning(2): uninitialized\n"
              "f:2: Warning(2): uninitialized\n"
              "f:2: Notice: between\n"
              "f:3: Warning(2): uninitialized\n"
              "f:4: Warning(2): uninitialized\n");
}

TEST(ErrList, LongMessagesAreCutUnlessPassedWhole) {
    std::string longText(1500, 'x');
    ErrList list;
    AddAt(list, "f", 1, MsgError, "%s", longText.c_str());
    // A bare "%s" keeps its argument whole, but any text around it sends the message through the
    // cut: 1502 characters become 999.
    AddAt(list, "f", 2, MsgError, "<%s>", longText.c_str());
    EXPECT_EQ(std::string(list.TextOf(0)), longText);
    EXPECT_EQ(std::string(list.TextOf(1)).size(), 999u);
}

TEST(ErrList, Accessors) {
    ErrList list;
    AddAt(list, "f", 8, MsgNotice, "n");
    EXPECT_EQ(list.LineOf(0), 8u);
    EXPECT_EQ(list.KindOf(0), MsgNotice);
    // An index past the end is allowed and gives MsgNone, or an empty prefix below.
    EXPECT_EQ(list.KindOf(1), MsgNone);
    EXPECT_STREQ(list.KindPrefix(0), "Notice: ");
    EXPECT_STREQ(list.KindPrefix(5), "");
    EXPECT_EQ(list.FindSource(nullptr, 0), 0);
    EXPECT_EQ(list.FindSource(nullptr, 1), -1);
}

TEST(InternalError, PrintsBaseNameLineRevisionAndMessage) {
    // The directory is cut from the path and the revision keyword reduced to its number.
    InternalError error(2143, "/src/compiler/core/compiler.cpp", "$Rev: 2394 $",
                        "unexpected target device");
    EXPECT_EQ(Capture([&](FILE* f) { PrintInternalError(f, &error); }),
              "Internal error: compiler.cpp(2143), Rev 2394: unexpected target device\n");

    // Backslashes also separate directories, and a null revision or message drops its part with
    // the punctuation.
    InternalError bare(7, "c:\\src\\block.cpp", nullptr, nullptr);
    EXPECT_EQ(Capture([&](FILE* f) { PrintInternalError(f, &bare); }),
              "Internal error: block.cpp(7)\n");

    InternalError noFile(0, nullptr, nullptr, "lost");
    EXPECT_EQ(Capture([&](FILE* f) { PrintInternalError(f, &noFile); }), "Internal error: lost\n");
    noFile.SetMessage("kept copy", true);
    EXPECT_STREQ(noFile.Message(), "kept copy");
}

// A message built in a buffer that is gone before the error is printed stays readable.
TEST(InternalError, ThrownMessageIsACopy) {
    std::string text = "unresolved system function \"$X\"";
    EXPECT_EQ(InternalErrorOf([&] {
                  char buffer[64];
                  std::snprintf(buffer, sizeof buffer, "%s", text.c_str());
                  auto throwIt = [&] { ThrowInternal(buffer); };
                  try {
                      throwIt();
                  } catch (InternalError* error) {
                      // The buffer is overwritten while it still exists, so an error that only
                      // pointed to it would reliably read "overwritten" here.
                      std::snprintf(buffer, sizeof buffer, "overwritten");
                      // The same error object travels on, and its text is read after the buffer's
                      // scope has ended.
                      throw error;
                  }
              }),
              text);
}

}  // namespace
