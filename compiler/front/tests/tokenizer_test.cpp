// The tokenizer: keywords without regard to case, literals, operators, directives and
// the words that join with what follows them.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "common/util/dtype.h"
#include "compiler/front/keywords.h"
#include "compiler/front/tests/front_fixture.h"

namespace {

// One row of the table below: a source text, the language it is read in, and the lexemes and
// messages it must give. Rows are filled by position, so a row that needs a later field must spell
// out those before it, as the comment-finding row gives "" for messages in order to reach flags.
struct TokenCase {
    const char* name;
    const char* source;
    int32_t language;
    // A token that stores no value is expected with its code in decimal as its text, because
    // Tokenize then puts the code into the integer value: '+' is {TokPlus, "515"}.
    std::vector<Lexeme> tokens;
    // Each message is a line number, a colon, the text and a newline. A row that leaves this out
    // demands that nothing is reported.
    std::string messages = "";
    // With TokRemapOperators the expected text is the shifted code too, since Tokenize remaps the
    // token before it stores the code as the value.
    uint32_t flags = 0;
    uint32_t options = 0;
    // Option bits switched off from the fixture's defaults. The two &HFFFF rows differ only in
    // this: with the bit cleared, 0xFFFF is widened to 0xFFFFFFFF and reads as -1; with the
    // defaults it stays 65535 and is reported.
    uint32_t cleared = 0;
};

// Must stand before Cases: both are built at run time in the order of their definitions, and the
// rows copy this string.
const std::string Eol = std::to_string(TokEol);

// Some expected values worked out: 1.23456789 keeps 1234567 and its eighth digit, 8, rounds that
// to 1234568; in 12345675.0 the eighth digit is 5 and 1234567 is odd, so it also rounds up, giving
// 12345680. 4294967297 is 2^32 + 1 and wraps to 1, while 4294967295 still fits 32 bits and reads
// as -1 without a warning. 3E10 exceeds 2147483647, so BasicX reports it and yields 0.
// BoundedString_20 takes three calls: the word is consumed without its '_', which then becomes
// TokSizeSuffix because a digit follows, and 20 is read as a number.
const TokenCase Cases[] = {
    {"keywords are found without regard to case",
     "dIm x As INTEGER\n",
     LangVandrel,
     {{469, "469"}, {TokIdent, "x"}, {581, "581"}, {412, "412"}, {TokEol, Eol}}},
    {"a name ends at the first byte that is not a letter, digit or '_'",
     "x_1+y2\xc3\xa9\tz\n",
     LangVandrel,
     {{TokIdent, "x_1"},
      {TokPlus, "515"},
      {TokIdent, "y2"},
      {0xC3, "195"},
      {0xA9, "169"},
      {TokIdent, "z"},
      {TokEol, Eol}}},
    {"reserved words are names",
     "Print Return\n",
     LangVandrel,
     {{TokIdent, "Print"}, {TokIdent, "Return"}, {TokEol, Eol}}},
    {"Vandrel-only keywords are names in BasicX",
     "Alias Bit Sub\n",
     LangBasicX,
     {{TokIdent, "Alias"}, {TokIdent, "Bit"}, {381, "381"}, {TokEol, Eol}}},
    {"ISR is a keyword only where the code is built natively",
     "ISR\n",
     LangVandrel,
     {{TokIdent, "ISR"}, {TokEol, Eol}}},
    {"class words need the classes option",
     "Class Extends\n",
     LangVandrel,
     {{TokIdent, "Class"}, {TokIdent, "Extends"}, {TokEol, Eol}}},
    {"class words with the classes option",
     "x Class Extends\n",
     LangVandrel,
     {{TokIdent, "x"}, {385, "385"}, {401, "401"}, {TokEol, Eol}},
     "",
     0,
     OptObjects},
    {"&HFFFF is sign-extended in BasicX without strict",
     "&HFFFF &H10&\n",
     LangBasicX,
     {{TokInteger, "-1"}, {TokInteger, "16"}, {TokEol, Eol}},
     "",
     0,
     0,
     0x1000000},
    {"strict BasicX wants the ampersand on 8000-FFFF only",
     "&HFFFF &H10&\n",
     LangBasicX,
     {{TokInteger, "65535"}, {TokInteger, "16"}, {TokEol, Eol}},
     "1: Hexadecimal values in the range 8000-FFFF require a trailing ampersand\n"
     "1: Hexadecimal values outside the range 8000-FFFF may not have a trailing ampersand\n"},
    {"binary literals and their underscores",
     "&B1010_0101 &x11 &B_1 &B1_\n",
     LangVandrel,
     {{TokInteger, "165"}, {TokInteger, "3"}, {TokInteger, "1"}, {TokInteger, "1"}, {TokEol, Eol}},
     // Two such constants on one line: the message is held once.
     "1: Underscores in binary constants may only be used to separate groups of binary digits\n"},
    {"an & without digits is the operator",
     "a & &Hz\n",
     LangVandrel,
     {{TokIdent, "a"}, {TokAmp, "514"}, {TokAmp, "514"}, {TokIdent, "Hz"}, {TokEol, Eol}}},
    {"real literals keep seven digits",
     "1.5E3 1.23456789 0.001 2# 12345675.0 0.0E99999\n",
     LangVandrel,
     {{TokReal, "1500.000000"},
      {TokReal, "1.234568"},
      {TokReal, "0.001000"},
      {TokReal, "2.000000"},
      {TokReal, "12345680.000000"},
      {TokReal, "0.000000"},
      {TokEol, Eol}}},
    {"an exponent alone keeps a BasicX literal integral",
     "5E2 3E10 007 0E342949\n",
     LangBasicX,
     {{TokInteger, "500"}, {TokInteger, "0"}, {TokInteger, "7"}, {TokInteger, "0"}, {TokEol, Eol}},
     "1: Integer value overflow\n"},
    {"an exponent makes a Vandrel literal real",
     "5E2\n",
     LangVandrel,
     {{TokReal, "500.000000"}, {TokEol, Eol}}},
    {"integers past 32 bits wrap around, with a warning",
     "4294967297 4294967295\n",
     LangVandrel,
     {{TokInteger, "1"}, {TokInteger, "-1"}, {TokEol, Eol}},
     "1: Integer value overflow\n"},
    {"an index parenthesis is followed by = or .",
     "A(3) = 5\nA(3)\nB(1).x\n",
     LangVandrel,
     {{TokIdent, "A"},
      {TokIndexLParen, "589"},
      {TokInteger, "3"},
      {')', "41"},
      {TokEq, "505"},
      {TokInteger, "5"},
      {TokEol, Eol},
      {TokIdent, "A"},
      {'(', "40"},
      {TokInteger, "3"},
      {')', "41"},
      {TokEol, Eol},
      {TokIdent, "B"},
      {TokIndexLParen, "589"},
      {TokInteger, "1"},
      {')', "41"},
      {TokMemberName, ".x"},
      {TokEol, Eol}}},
    {"system words join their member",
     "Debug.Print \"x\"\nVersion.Value\n",
     LangVandrel,
     {{479, "479"},
      {TokStringLit, "x"},
      {TokEol, Eol},
      {TokIdent, "Version.Value"},
      {TokEol, Eol}}},
    {"End joins the word after it",
     "End If\nEnd\nEnd ISR\n",
     LangBasicX,
     {{TokEndIf, "486"},
      {TokEol, Eol},
      {TokEndWord, "384"},
      {TokEol, Eol},
      {TokEndWord, "384"},
      {TokIdent, "ISR"},
      {TokEol, Eol}}},
    {"String * n",
     "String * 10\nString\n",
     LangVandrel,
     {{TokStringStar, "422"},
      {TokInteger, "10"},
      {TokEol, Eol},
      {TokString, "418"},
      {TokEol, Eol}}},
    {"sizeof a type",
     "sizeof( Integer ) sizeof(Long)\n",
     LangVandrel,
     {{TokInteger, "2"}, {TokInteger, "4"}, {TokEol, Eol}}},
    {"sized string types",
     "BoundedString_20\n",
     LangVandrel,
     {{TokBoundedString, "421"}, {TokSizeSuffix, "588"}, {TokInteger, "20"}, {TokEol, Eol}}},
    {"strings: a doubled quote, a missing quote",
     "\"a\"\"b\" \"open\n",
     LangVandrel,
     {{TokStringLit, "a\"b"}, {TokBadString, "455"}, {TokEol, Eol}}},
    {"a line holding only a comment gives no end of line",
     "' note\nx ' rest\n",
     LangVandrel,
     {{TokIdent, "x"}, {TokEol, Eol}}},
    {"comment-finding mode",
     "x ' rest\n",
     LangVandrel,
     {{TokIdent, "x"}, {TokCommentStart, std::to_string(TokCommentStart)}},
     "",
     TokFindComment},
    {"operators, remapped for the grammar",
     "a <= b <> c >= d\n",
     LangVandrel,
     {{TokIdent, "a"},
      {TokLe + 20, "528"},
      {TokIdent, "b"},
      {TokNe + 20, "526"},
      {TokIdent, "c"},
      {TokGe + 20, "527"},
      {TokIdent, "d"},
      {TokEol, Eol}},
     "",
     TokRemapOperators},
    {"BasicX operators have their own codes",
     "a + b Mod c\n",
     LangBasicX,
     {{TokIdent, "a"},
      {TokPlus + 39, "554"},
      {TokIdent, "b"},
      {TokMod + 39, "542"},
      {TokIdent, "c"},
      {TokEol, Eol}},
     "",
     TokRemapOperators},
    {"directives at the start of a line",
     "#define X\nx #define\n#bogus\n",
     LangVandrel,
     {{TokDefine, "362"},
      {TokIdent, "X"},
      {TokEol, Eol},
      {TokIdent, "x"},
      {'#', "35"},
      {TokIdent, "define"},
      {TokEol, Eol},
      {'#', "35"},
      {TokIdent, "bogus"},
      {TokEol, Eol}},
     "3: unrecognized preprocessor control word \"bogus\"\n"},
    {"attribute words at the start of a line",
     "Public Static Sub F\n",
     LangVandrel,
     {{TokAttributes, "9"}, {381, "381"}, {TokIdent, "F"}, {TokEol, Eol}}},
    {"words inside a line join and take their followers as at its start",
     "a Debug.Print b.c End If String * 4 BoundedString_12 x @sys.y\n",
     LangVandrel,
     {{TokIdent, "a"},
      {479, "479"},
      {TokIdent, "b"},
      {TokMemberName, ".c"},
      {TokEndIf, "486"},
      {TokStringStar, "422"},
      {TokInteger, "4"},
      {TokBoundedString, "421"},
      {TokSizeSuffix, "588"},
      {TokInteger, "12"},
      {TokIdent, "x"},
      {TokIdent, "@sys.y"},
      {TokEol, Eol}}},
    {"a namespace qualifier inside a line",
     "x a::b\n",
     LangVandrel,
     {{TokIdent, "x"}, {TokIdent, "a::b"}, {TokEol, Eol}},
     "",
     0,
     OptNamespaces},
    {"defined in conditional expressions",
     "defined(X) defined Y\n",
     LangVandrel,
     {{TokDefined, "X"}, {TokDefined, "Y"}, {TokEol, Eol}},
     "",
     TokConditional},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TokenCase; without it a failing row would be printed as raw bytes instead of its name.
void PrintTo(const TokenCase& c, std::ostream* out) { *out << c.name; }

class TokenizerTest : public testing::TestWithParam<TokenCase> {};

// Runs one row in a FrontFixture of its own, so that neither option bits nor the parser's last
// token, on which many scanning decisions depend, carry over from another row.
TEST_P(TokenizerTest, Tokens) {
    const TokenCase& c = GetParam();
    FrontFixture front(c.source, c.language);
    // Options have to be in place before the first token, because each Scanner copies the module's
    // option word when it is built. The second argument is 0 to set the bits and 1 to clear them.
    if (c.options) front.module->SetOptimizeBits(c.options, 0);
    if (c.cleared) front.module->SetOptimizeBits(c.cleared, 1);
    EXPECT_EQ(front.Tokens(c.flags), c.tokens);
    // Messages arise while the tokens are read, so this list is only complete after the call to
    // Tokens.
    EXPECT_EQ(front.MessageList(), c.messages);
}

// Each row becomes a test numbered by its place in the array, so a row inserted in the middle
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Front, TokenizerTest, testing::ValuesIn(Cases));

// Text the reader cannot read as source is an error at its place, and the text after it
// is read on: a NUL byte (which would end the file unseen) at its line and column, and
// continued lines that reach the limit of a logical line at the line that reaches it.
TEST(SourceFaults, NulBytesAndOverlongLogicalLines) {
    // The explicit length of 11 is needed: built from the literal alone, the string would end at
    // the first NUL.
    FrontFixture nul(std::string("a\nb \0c\n\0\n d", 11));
    // The third line, which holds only a NUL, adds no token, and the last line yields an end of
    // line although the text has no final newline.
    EXPECT_EQ(nul.Tokens().size(), 7u);  // a, b, c, d and the ends of their three lines
    EXPECT_EQ(nul.MessageList(),
              "2: the source holds a NUL byte (character code 0) at column 3\n"
              "3: the source holds a NUL byte (character code 0) at column 1\n");

    // 12,000 lines of "+ 1 _" make 72,000 characters; the line that reaches 64,511 is said,
    // the rest of the statement is dropped and the next line is read.
    std::string text = "x = 1 _\n";
    for (int i = 0; i < 12000; i++) text += "+ 1 _\n";
    // The "+ 1" has no continuation mark, so it ends the overlong statement and leaves y on a line
    // of its own.
    text += "+ 1\ny\n";
    FrontFixture longLine(text);
    const std::vector<Lexeme> tokens = longLine.Tokens();
    // Fatal on failure, because the next check indexes the vector.
    ASSERT_EQ(tokens.size(), 2u);  // y and its line end: the dropped line is blank
    EXPECT_EQ(tokens[0].text, "y");
    // The text has 1 + 12000 + 2 = 12003 lines, and the reader finishes one past the last. Dropped
    // lines must still be counted.
    EXPECT_EQ(longLine.reader.LineNumber(), 12004);
    EXPECT_EQ(longLine.MessageList(),
              "10752: continued lines: the logical line reaches the limit of 64511 characters\n");
}

// Every row is found by its name in any case through the table's index, and a word that
// only begins or ends like a row's name is not.
TEST(KeywordTables, EveryRowFoundInAnyCase) {
    for (const KeywordTable* table : {&MainKeywords, &PreprocessorWords, &EndWords, &PragmaWords,
                                      &OptionWords, &MemberAttributes, &AccessWords}) {
        for (int32_t i = 0; i < table->count; i++) {
            // A reference, because the lookups below are compared by address. Two rows of one
            // table whose names differ only in case would therefore fail here.
            const Keyword& row = table->rows[i];
            std::string upper = row.name, lower = row.name;
            // The cast to unsigned char keeps the argument in the range toupper accepts; a
            // negative char would be undefined behaviour.
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            EXPECT_EQ(FindKeywordRow(upper.c_str(), *table), &row) << row.name;
            EXPECT_EQ(FindKeywordRow(lower.c_str(), *table), &row) << row.name;
            // Compared with this row and not with null, since the altered word may rightly be the
            // name of another row.
            EXPECT_NE(FindKeywordRow((upper + "X").c_str(), *table), &row) << row.name;
            EXPECT_NE(FindKeywordRow(upper.substr(1).c_str(), *table), &row) << row.name;
        }
        // The array holds one row more than count, an end marker with this name.
        EXPECT_STREQ(table->rows[table->count].name, "\x7f");
        EXPECT_EQ(FindKeywordRow("", *table), nullptr);
        EXPECT_EQ(FindKeywordRow(nullptr, *table), nullptr);
    }
    // The sizes are pinned, so adding or removing a row means changing the number here.
    EXPECT_EQ(MainKeywords.count, 164);
    EXPECT_EQ(OptionWords.count, 117);
    // A word is a piece of the line, not a terminated string.
    const std::string_view line = "dimension endif";
    // The byte after this piece is 'e', not a NUL, so the lookup must stop at the view's length.
    EXPECT_STREQ(FindKeywordRow(line.substr(0, 3), MainKeywords)->name, "dim");
    EXPECT_EQ(FindKeywordRow(line.substr(0, 4), MainKeywords), nullptr);
    // "endif" starts at offset 10, after the nine letters of "dimension" and a blank.
    EXPECT_EQ(LookupPreprocessorWord(line.substr(10, 5)), TokEndIfDirective);
    EXPECT_EQ(LookupPreprocessorWord(line.substr(10, 3)), TokNone);
    EXPECT_EQ(LookupPreprocessorWord("INCLUDE_PATH"), TokIncludePath);
    EXPECT_EQ(LookupPreprocessorWord("nothing"), TokNone);
}

// IsKeyword also accepts reserved words such as PRINT, which the tokenizer itself returns as plain
// names.
TEST(KeywordTables, IsKeywordRefusesReservedNames) {
    FrontFixture front("");
    EXPECT_TRUE(front.parser.IsKeyword("PRINT"));
    EXPECT_TRUE(front.parser.IsKeyword("dim"));
    EXPECT_FALSE(front.parser.IsKeyword("Alias"));  // a keyword with conditions
    EXPECT_FALSE(front.parser.IsKeyword("Counter"));
    EXPECT_TRUE(front.parser.IsValidIdentifier("a_1"));
    EXPECT_FALSE(front.parser.IsValidIdentifier("1a"));
    EXPECT_FALSE(front.parser.IsValidIdentifier("a.b"));
    EXPECT_FALSE(front.parser.IsValidIdentifier(""));
}

// The token's text (its first 29 characters) stays when the reader moves on to the next
// line, though it was read from the line before.
TEST(Tokenizer, TokenTextOutlivesItsLine) {
    FrontFixture front("a_long_name_of_more_than_thirty_letters\nx\n");
    TokenValue value;
    EXPECT_EQ(Tokenize(&value, &front.parser, &front.reader, 0), TokIdent);
    // Tokenize overwrites its output without freeing it, so a value is released before it is
    // reused or dropped. The parser's token text must not depend on this copy.
    ReleaseTokenValue(value);
    // The spelling is recorded as a pointer into the reader's line, so the text has to be saved
    // before the next line replaces it.
    front.reader.DiscardLine(false);
    front.reader.ReadLine();
    // Shows that the second line really is loaded; otherwise the check below would prove nothing.
    EXPECT_EQ(front.reader.CurrentChar(), 'x');
    EXPECT_STREQ(front.parser.TokenText(), "a_long_name_of_more_than_thir");
}

}  // namespace

namespace {

// A digit starts a number, except in the extended name style, where a run of letters and
// digits that is not all digits is a name.
TEST(Tokenizer, DigitsStartNamesOnlyInTheExtendedStyle) {
    FrontFixture c("1a 12 x1\n");
    // Here the number scan stops at 'a', which is no fraction, type mark or exponent, and the name
    // starts there.
    EXPECT_EQ(c.Tokens(), (std::vector<Lexeme>{{TokInteger, "1"},
                                               {TokIdent, "a"},
                                               {TokInteger, "12"},
                                               {TokIdent, "x1"},
                                               {TokEol, Eol}}));
    FrontFixture extended("1a 12 x1\n");
    // In this style digits are tried as a name first; "12" is handed back to the number scan
    // because its run is no longer than its leading digits.
    extended.compiler.SetNameStyle(NameStyleExtended);
    EXPECT_EQ(extended.Tokens(), (std::vector<Lexeme>{{TokIdent, "1a"},
                                                      {TokInteger, "12"},
                                                      {TokIdent, "x1"},
                                                      {TokEol, Eol}}));
}

// Inside With Debug a name starting with '.' is the Debug keyword's member.
TEST(Tokenizer, WithPrefixAndRawBraceText) {
    FrontFixture with("x .Print\n");
    // The prefix has no dot, as the word brings its own: ".Print" is first looked up alone, then
    // as "debug.Print", which gives the same token as Debug.Print. Only the characters present in
    // the line are consumed.
    with.parser.SetWithKeywordPrefix("debug");
    EXPECT_EQ(with.Tokens(), (std::vector<Lexeme>{{TokIdent, "x"}, {479, "479"}, {TokEol, Eol}}));
    // The text between "({" and "})" is not tokenized; the reader keeps its extent.
    FrontFixture brace("= ({ a ' \"\n b }) c\n");
    // The apostrophe, the lone quote and the newline inside the braces must start no comment or
    // string and give no end of line.
    EXPECT_EQ(brace.Tokens(), (std::vector<Lexeme>{{TokEq, "505"},
                                                   {TokBraceOpen, "590"},
                                                   {TokBraceClose, "591"},
                                                   {TokIdent, "c"},
                                                   {TokEol, Eol}}));
    // The "({" stands at offsets 2 and 3, so its text starts at 4.
    EXPECT_EQ(brace.reader.BraceStart(), 4);
    // Ten characters, with the blanks at both ends and the newline included; the '}' is at offset
    // 14.
    EXPECT_EQ(brace.reader.BraceLength(), 10);
}

}  // namespace
