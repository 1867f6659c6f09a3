// The PBasic token stream: directives, numbers, strings, labels, dotted names and the
// end-of-statement tokens of the one-line If.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/front/pbasic.h"
#include "compiler/front/pbasicmodel.h"
#include "compiler/front/tests/front_fixture.h"

namespace {

// Feeds an in-memory source through a SourceReader into a ParserPBasic and collects what comes out
// as pairs of token code and value text, so that a test compares a whole stream with one expected
// list. Tests read in steps with Next; the one-line If tests call PBasicBeginIf between two such
// reads, because that call changes which end tokens follow.
class PBasicStream : public vdtest::CompilerMessages<Compiler> {
public:
    explicit PBasicStream(const std::string& source)
        : CompilerMessages(VANDREL_BIN_DIR "/vandrel"), text(source) {
        // The stream reads directly from the buffer of text, so text must neither change nor go
        // away while the file is open.
        file = fmemopen(text.data(), text.size(), "rb");
        reader.Open("test.bas", file, ReaderBasic);
        // The language has to be set before the first token is asked for, since it decides whether
        // a comma at a line's end continues the line, as the LOOKUP case expects.
        reader.SetLanguage(LangPBasic);
        parser.AttachSource(&reader, ReaderBasic);
    }
    ~PBasicStream() {
        // Taken down from the user to the used: the parser lets go of the reader, the reader of
        // the stream, and only then is the stream closed. The reader does not close a stream it
        // was handed, so that is done here.
        parser.DetachSource();
        reader.Close();
        std::fclose(file);
    }

    // The next count tokens of the stream ("" for none left), with their values.
    std::vector<Lexeme> Next(int count) {
        std::vector<Lexeme> tokens;
        for (int i = 0; i < count; i++) {
            TokenValue value;
            const int32_t token = parser.PBasicNextToken(&value);
            // Running out of tokens ends the loop early, so a count larger than the stream simply
            // returns all that is left.
            if (token == PbEnd) break;
            // Text wins over the integer: Main: gives ":Main", while $1F has no text and gives
            // "31". The conditional builds a string of its own, so the token's text may be
            // released right after.
            tokens.push_back({token, value.text ? value.text : std::to_string(value.integer)});
            ReleaseTokenValue(value);
        }
        return tokens;
    }

    std::string text;
    // Members are built in the order of their declaration, so the module exists before the parser
    // below takes its address.
    ModulePBasic module{&compiler, "test", "test.bas", 1};
    FILE* file = nullptr;
    SourceReader reader;
    ParserPBasic parser{&compiler, &module};
};

// One source and its complete token list, the closing PbEol included.
struct StreamCase {
    const char* name;
    const char* source;
    std::vector<Lexeme> tokens;
};

// Codes without a constant here are written as numbers, such as 319 for END, and single marks
// stand for themselves as characters. A token without a value shows "0". Of four quotes the outer
// two delimit the string and the inner two make one quote, hence PbChar with 34. The line with
// version 2.6 yields no token at all, not even a PbEol, so that stream begins with END.
const StreamCase Cases[] = {
    {"a target comment at a statement's start is a directive",
     "' {$STAMP BS2}\n",
     {{PbBs2, "0"}, {PbEol, "0"}}},
    {"a version comment",
     "' {$PBASIC 2.5}\nEND\n",
     {{PbVersion25, "0"}, {PbEol, "0"}, {319, "0"}, {PbEol, "0"}}},
    {"the same comment behind a statement is a comment",
     "END ' {$PBASIC 2.5}\n",
     {{319, "0"}, {PbEol, "0"}}},
    {"another version is a plain comment", "' {$PBASIC 2.6}\nEND\n", {{319, "0"}, {PbEol, "0"}}},
    {"BS2P is read as a directive", "' {$STAMP BS2P}\n", {{PbBs2p, "0"}, {PbEol, "0"}}},
    {"two quotes in a string are one",
     "x = \"\"\"\"\n",
     {{PbIdent, "x"}, {PbEq, "0"}, {PbChar, "34"}, {PbEol, "0"}}},
    {"strings: empty, one character, longer, unclosed",
     "\"\" \"a\" \"ab\" \"c\n",
     {{PbEmptyString, "0"},
      {PbChar, "97"},
      {PbString, "ab"},
      {'"', "0"},
      {PbIdent, "c"},
      {PbEol, "0"}}},
    {"a label alone on its line takes its colon", "Main:\n", {{PbLabel, ":Main"}, {PbEol, "0"}}},
    {"a label before a statement leaves the colon",
     "Main: GOTO Main\n",
     {{PbLabel, ":Main"}, {PbEol, "0"}, {327, "0"}, {PbIdent, "Main"}, {PbEol, "0"}}},
    {"a dotted word is one name; a modifier alone is a name",
     "x.BIT3 BIT3\n",
     {{PbIdent, "x.BIT3"}, {PbIdent, "BIT3"}, {PbEol, "0"}}},
    {"numbers in three radixes and the lone marks",
     "$1F %101 12 % $\n",
     {{PbNumber, "31"}, {PbNumber, "5"}, {PbNumber, "12"}, {'%', "0"}, {'$', "0"}, {PbEol, "0"}}},
    {"the longest operator is taken",
     "a <= b << c */ d // e ** f\n",
     {{PbIdent, "a"},
      {PbLe, "0"},
      {PbIdent, "b"},
      {PbShl, "0"},
      {PbIdent, "c"},
      {PbStarSlash, "0"},
      {PbIdent, "d"},
      {PbRemainder, "0"},
      {PbIdent, "e"},
      {PbStarStar, "0"},
      {PbIdent, "f"},
      {PbEol, "0"}}},
    {"formatter words carry their digit count",
     "DEC3 HEX IBIN16\n",
     {{314, "3"}, {328, "0"}, {332, "16"}, {PbEol, "0"}}},
    {"a line ending in a comma goes on",
     "LOOKUP i,\n [1], v\n",
     {{343, "0"},
      {PbIdent, "i"},
      {',', "0"},
      {'[', "0"},
      {PbNumber, "1"},
      {']', "0"},
      {',', "0"},
      {PbIdent, "v"},
      {PbEol, "0"}}},
};

TEST(PBasicTokens, Stream) {
    for (const StreamCase& c : Cases) {
        PBasicStream stream(c.source);
        // The longest expected list has 12 tokens, so asking for 40 also brings surplus tokens to
        // light.
        EXPECT_EQ(stream.Next(40), c.tokens) << c.name;
    }
}

// After the one-line If's Then, each ':', Else and ElseIf ends a statement first, and the
// line's end ends the last statement and the If.
TEST(PBasicTokens, OneLineIf) {
    PBasicStream stream("IF x THEN HIGH 1: LOW 2 ELSE TOGGLE 3\nEND\n");
    // The fourth token is HIGH, the first one behind THEN. It is already read when the If begins,
    // so PBasicBeginIf has to cope with a statement that is under way.
    EXPECT_EQ(stream.Next(4),
              (std::vector<Lexeme>{{333, "0"}, {PbIdent, "x"}, {388, "0"}, {329, "0"}}));
    stream.parser.PBasicBeginIf(nullptr, true);
    // Three statements give three ends of their own: before ':', before ELSE and at the line's
    // end. The second PbEol in a row at the end closes the If. END then follows directly, and its
    // own PbEol is left unread.
    EXPECT_EQ(stream.Next(12), (std::vector<Lexeme>{{PbNumber, "1"},
                                                    {PbEol, "0"},
                                                    {':', "0"},
                                                    {345, "0"},
                                                    {PbNumber, "2"},
                                                    {PbEol, "0"},
                                                    {PbElse, "0"},
                                                    {390, "0"},
                                                    {PbNumber, "3"},
                                                    {PbEol, "0"},
                                                    {PbEol, "0"},
                                                    {319, "0"}}));
}

// A name behind THEN is a jump target, not a statement, so the line's end yields one PbEol here
// where a statement gets two.
TEST(PBasicTokens, OneLineIfWithALabel) {
    PBasicStream stream("IF x THEN Main\nEND\n");
    EXPECT_EQ(stream.Next(4),
              (std::vector<Lexeme>{{333, "0"}, {PbIdent, "x"}, {388, "0"}, {PbIdent, "Main"}}));
    stream.parser.PBasicBeginIf(nullptr, true);
    EXPECT_EQ(stream.Next(2), (std::vector<Lexeme>{{PbEol, "0"}, {319, "0"}}));
}

// A single statement after Then gets the end of its own and of the If.
TEST(PBasicTokens, OneLineIfWithOneStatement) {
    PBasicStream stream("IF x THEN HIGH 1\nEND\n");
    // These are IF, x, THEN and HIGH, the same four tokens that OneLineIf checks, so they are
    // dropped unchecked.
    stream.Next(4);
    stream.parser.PBasicBeginIf(nullptr, true);
    EXPECT_EQ(stream.Next(4),
              (std::vector<Lexeme>{{PbNumber, "1"}, {PbEol, "0"}, {PbEol, "0"}, {319, "0"}}));
}

TEST(PBasicTokens, Tables) {
    EXPECT_STREQ(PBasicTokenName(355), "PAUSE");
    // A code without a name gives this fixed text, not a null pointer.
    EXPECT_STREQ(PBasicTokenName(294), "Unknown Token");
    // Modifier names match in lower case too; a keyword such as PAUSE is not one of them.
    EXPECT_TRUE(IsPBasicModifierName("lowbyte"));
    EXPECT_FALSE(IsPBasicModifierName("PAUSE"));
    EXPECT_EQ(PBasicOperatorOf(PbRemainder), OpMod);
    // PbShl is a token the stream does deliver, for <<, yet this lookup answers 0 for it, unlike
    // PbRemainder.
    EXPECT_EQ(PBasicOperatorOf(PbShl), 0);
    EXPECT_EQ(PBasicTypeOf(PbNib), DtypeNibble);
}

// The compiler makes the PBasic module, with its DATA area, in language mode 2, and a
// plain module in the other modes.
TEST(PBasicModule, MadeInLanguageMode2) {
    vdtest::CompilerMessages<Compiler> run(VANDREL_BIN_DIR "/vandrel");
    // The mode counts at the moment NewModule runs, so it is set before each module; one compiler
    // can make both kinds in turn.
    run.compiler.SetLanguageMode(LangPBasic);
    auto* stamp = dynamic_cast<ModulePBasic*>(run.compiler.NewModule("stamp", "stamp.bas"));
    // Stops the test here when the cast fails, because the next lines use the pointer.
    ASSERT_NE(stamp, nullptr);
    EXPECT_EQ(stamp->LanguageMode(), LangPBasic);
    EXPECT_NE(stamp->DataVar(), nullptr);
    run.compiler.SetLanguageMode(LangBasicX);
    Module* other = run.compiler.NewModule("other", "other.bas");
    EXPECT_EQ(dynamic_cast<ModulePBasic*>(other), nullptr);
    EXPECT_EQ(other->LanguageMode(), LangBasicX);
}

}  // namespace
