// The grammar of the module frame and its directives, run by the parse loop: what is
// accepted, the message each malformed form reports, and how the parse goes on after it.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "common/util/strings.h"

#include "compiler/front/keywords.h"
#include "compiler/front/tests/front_fixture.h"
#include "compiler/model/progvar.h"

namespace {

// Feeds short module texts to the parse loop and compares the messages it files with the expected
// ones. Table rows cover accepted and malformed forms of the module frame and its directives;
// separate tests look at what a parse leaves behind, such as the language, the warning word and
// the error count. The keyword tables are compared with the grammar's token names without parsing
// anything. Two seeded random tests put shuffled words through the error recovery. Each text gets
// a fixture of its own, so no parser or module state passes from one parse to the next.
struct ParseCase {
    // Also becomes the test's name, with each character that is not a letter or digit turned into
    // an underscore. Names must therefore still differ after that change, because gtest wants
    // unique parameter names.
    const char* name;
    const char* source;
    // The whole expected output in the order filed, each message as its line number, a colon, the
    // text and a newline. An empty string demands a silent parse.
    std::string messages;
    // Module option bits to switch on before the parse; zero leaves the module as the fixture made
    // it. The row with classes on uses it to get the wording that also offers Class.
    uint32_t options = 0;
};

const ParseCase Cases[] = {
    {"a header and directives parse without messages",
     "Attribute VB_Name = \"test\"\nOption Explicit\nOption Language Vandrel\nModule test\n"
     "Option Strict On\n"
     "Option Objects\nOption Base 1\nOption StringSize Default\nOption CodeType C++\n"
     "Option TaskStackMargin -4\nOption CodeLimit 32 K\nOption PortB \"0011XXTT\"\n"
     "Option Pin 5 tqOutputLow, bxInputPullUp, tqInvertIO\nOption C.5 tqOutputHigh\n"
     "Option TargetDevice TQ24\nOption Pin7 \"1\"\n"
     "Option RedLED On\nOption Console Com2\nOption Console D.3 Inverted\n"
     "Option x10Interrupt INT1\nOption RamSize (4 + 2) * 1024\nOption HeapLimit On\n"
     "Option DeviceParameter Clock 16000000\nOption MapSymbol \"x\" y\n"
     "Option Include Public UART0, \"TWI\"\nOption NameStyle C\nOption AtnChar Off\n"
     "#pragma Warning(unused-var: Off; 3: Default; Push; Pop)\n#pragma StackUse(F: 20)\n"
     "#pragma StackUse(12)\n#pragma CallTargets(F: a, b)\n#include_path \"inc\"\n"
     "#import Public \"h.h\" f, g\n",
     // What the directives themselves say about the VM device TQ24.
     "18: the console channel cannot be redirected for VM devices like the \"TQ24\"\n"
     "19: the console channel cannot be redirected to a pin for VM devices like the \"TQ24\"\n"
     "20: INT1 is not a valid X-10 interrupt for the target processor \"TQ24\"\n"
     "21: this Option directive has no effect for the target device TQ24\n"
     "23: unrecognized device parameter \"Clock\"\n"
     "25: \"UART0\" is not recognized for the device \"TQ24\"\n"
     "25: \"TWI\" is not recognized for the device \"TQ24\"\n"
     "30: the stack use pragma with no name specified must be used within a procedure\n"
     "33: the Import directive can only be used with native code devices\n"},
    {"an access word and a colon in a class body opens a section",
     "Option Objects\nClass K\nPrivate:\n  Dim a As Integer\nPublic :\n  Dim b As Integer\n"
     "Protected: x\nEnd Class\n",
     "7: expected end-of-line following section specifier\n"},
    {"directives are words without regard to case", "option LANGUAGE vandrel\nOPTION strict\n", ""},
    {"#error and #notice report their text", "#notice  look here\n#error stop\n",
     "1: look here\n2: stop\n"},
    {"an unknown Option word", "Option Bogus\n", "1: unrecognized Option\n"},
    {"an unknown language, with the rest of its line dropped",
     "Option Language Foo Bar Baz\n#notice next\n",
     "1: unrecognized language specified\n2: next\n"},
    {"one message per faulty line", "Option Strict Maybe\nOption Base\nOption RTC\n",
     "1: expected On, Off, Default or end-of-line following Strict\n"
     "2: expected constant expression following Base\n"
     "3: expected 'On' or 'Off' following RTC\n"},
    {"a value word with more behind it", "Option References On x\nOption SignOn Default 1\n",
     "1: expected end-of-line following On\n2: expected end-of-line following Default\n"},
    {"no such target device", "Option TargetDevice NoSuchChip\n",
     "1: unrecognized target device name\n1: the device names are listed in the README's "
     "device table (section \"Which devices\")\n"},
    {"a minus without a number", "Option TaskStackMargin - x\n",
     "1: expected numeric value following '-'\n"},
    {"an unclosed port string", "Option PortC \"0011\n", "1: missing closing quote\n"},
    {"a pin state with more behind it", "Option C.5 tqOutputHigh junk\n",
     "1: expected end-of-line following pin configuration\n"},
    {"a console pin with more behind it", "Option Console Pin 5 x\n",
     "1: expected \"Inverted\" or EOL pin designation\n"},
    {"an Option after a program element", "#notice x\nOption Explicit\n",
     "1: x\n2: Option directives must precede all program element definitions (e.g. Sub, "
     "Const, Dim, etc.)\n"},
    {"a Module statement after a program element", "#notice x\nModule test\n",
     "1: x\n2: the Module directive must precede all program element definitions (e.g. Sub, "
     "Const, Dim, etc.)\n"},
    {"a line that starts no element", "x = 1\n",
     "1: expected Sub, Function, Declare, Dim, Const, Structure or Enum\n"},
    {"a line that starts no element, classes on", "x = 1\n",
     "1: expected Class, Sub, Function, Declare, Dim, Const, Structure or Enum\n", OptObjects},
    {"attribute words without a declaration", "Public Static\n",
     "1: expected identifier following 'Public Static'\n"},
    {"the Module name must be the module's", "Module other\n",
     "1: specified module name conflicts with implicit module name \"test\"\n"},
    {"End Module closes a Module", "Module test\nEnd Module\n", ""},
    {"End Module without Module", "End Module\n", "1: 'End Module' with no matching 'Module'\n"},
    {"End Module with more behind it", "Module test\nEnd Module x\n",
     "2: expected end-of-line following 'End Module'\n"},
    {"End after a Module statement", "Module test\nEnd\n", "2: expected 'End Module'\n"},
    {"End without a Module statement", "End\n", "1: Unexpected 'End' statement\n"},
    {"text after End Module", "Module test\nEnd Module\n#notice late\n",
     "3: expected Sub, Function, Declare, Dim, Const, Structure or Enum\n"},
    {"Attribute forms", "Attribute\nAttribute VB_Name \"x\"\nAttribute VB_Name = \"x\n",
     "1: expected 'VB_name' following 'Attribute'\n2: expected '=' following 'VB_name'\n"
     "3: missing closing quote\n"},
    {"warning options need semicolons", "#pragma Warning(a: On b: Off)\n",
     "1: expected ';' following warning option\n"},
    {"a warning list without its parenthesis", "#pragma Warning(a: On\n",
     "1: expected right parenthesis following warning option list\n"},
    {"a warning id without its state", "#pragma Warning(a: Maybe)\n#pragma Warning(4)\n",
     "1: expected 'On', 'Off' or 'Default' following ':'\n"
     "2: expected ';' following warning number\n"},
    {"stack-use and call-target pragmas",
     "#pragma StackUse(\n#pragma StackUse(F 1)\n"
     "#pragma CallTargets(F: a b)\n#pragma CallTargets(F: a, b\n#pragma Foo\n",
     "1: expected procedure name or stack depth value following left parenthesis\n"
     "2: expected ':' or right parenthesis following procedure name\n"
     "3: expected comma following identifier\n"
     "4: expected right parenthesis following target list\n"
     "5: expected left parenthesis following pragma type name\n"},
    {"#include and #import forms",
     "#include\n#include C \"f.c\" x\n#include_path \"a\n"
     "#import Foo\n#import Private\n#import \"h.h\" ,\n",
     "1: expected quoted filename following '#include'\n"
     "2: expected end-of-line following filename\n3: missing closing quote\n"
     "4: expected 'Public', 'Private' or quoted filename following 'Foo'\n"
     "5: expected quoted filename following 'Private'\n"
     "6: expected identifier list following filename\n"},
    {"#error takes the rest of its line", "#error \"unclosed\n#notice\n",
     "1: \"unclosed\n2: expected notice string following '#notice'\n"},
    {"expressions and their faults",
     "Option RamSize 1 +\nOption HeapSize (1\nOption RamSize 1 2\nOption ComChannels F(1,\n"
     "Option AtnChar @\nOption HeapReserve -(2.5 ^ 3) * 5.5\n",
     "1: expected expression following '+'\n2: expected ')'\n"
     "3: expected end-of-line following constant expression\n"
     "4: expected expression following ','\n5: expected identifier following '@'\n"
     "6: the value for MinimumHeapSize must be a constant integral expression\n"},
    {"two statements on a line", "Option Explicit : Option Strict\n", ""},
    {"two statements on a line in BasicX",
     "Option Language BasicX\nOption Explicit : Option Strict\n",
     "2: multiple statements per line are not supported in BasicX mode\n"},
};

// Holds no state; the test body builds a fixture from the row's source.
class GrammarTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(GrammarTest, Parses) {
    const ParseCase& c = GetParam();
    FrontFixture front(c.source);
    // The bits have to be in place before Parse, since the message is worded while the parse runs.
    if (c.options) front.module->SetOptimizeBits(c.options, 0);
    // The parse answers 0 for malformed rows as well, because the faults are recovered from. The
    // result is no error count, and only the messages tell a good row from a bad one.
    EXPECT_EQ(front.parser.Parse(), 0);
    EXPECT_EQ(front.MessageList(), c.messages);
}

// The last argument builds the test names. gtest accepts only letters, digits and underscores
// there, so "#error and #notice report their text" becomes "_error_and__notice_report_their_text".
INSTANTIATE_TEST_SUITE_P(Front, GrammarTest, ::testing::ValuesIn(Cases), [](const auto& info) {
    // A copy, because the row is const and the characters are replaced in place.
    std::string name = info.param.name;
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

// Option Language switches the module and its tokenizer for the rest of the module.
TEST(Grammar, LanguageOptionSwitchesTheOperators) {
    FrontFixture front("Option Language BasicX\n");
    EXPECT_EQ(front.parser.Parse(), 0);
    EXPECT_EQ(front.module->LanguageMode(), LangBasicX);
    // The same option again, now followed by an expression, so that an operator is read after the
    // switch. The '+' stands on a later line than the option and must already follow the new
    // language.
    FrontFixture next("Option Language BasicX\nOption RamSize 1 + 2\n");
    // Makes the reader trace its tokens; the trace goes to the echo stream set below.
    next.reader.SetTraceFlags(TraceTokens);
    // The '+' reaches the grammar in its BasicX code.
    char* trace = nullptr;
    size_t size = 0;
    // The stream writes into a buffer that it allocates and enlarges itself. trace and size are
    // only brought up to date when the stream is flushed or closed.
    FILE* echo = open_memstream(&trace, &size);
    next.reader.SetEchoStream(echo);
    EXPECT_EQ(next.parser.Parse(), 0);
    // Closing comes before trace is read, since until then the pointer may be null or out of date.
    // The buffer outlives the stream and is freed by the test.
    std::fclose(echo);
    // The parentheses belong to the search, so a longer number that merely contains these digits
    // does not match.
    EXPECT_NE(std::string(trace).find("(554)"), std::string::npos) << trace;
    std::free(trace);
}

// Each faulty line counts once, however many of its tokens the recovery drops.
TEST(Grammar, CountsOneSyntaxErrorPerFaultyLine) {
    FrontFixture front("Option Strict Maybe Not\nOption Explicit\n#pragma Warning(a b c)\n");
    EXPECT_EQ(front.parser.Parse(), 0);
    EXPECT_EQ(front.parser.syntaxErrors, 2);
    EXPECT_TRUE(front.parser.errorReported);
}

// Each element is reduced into the list before the next is read, so a module of more
// elements than the stacks hold parses.
TEST(Grammar, ManyElementsKeepTheStackShallow) {
    std::string source;
    // With a list rule that recursed to the right, all 10001 elements would wait on the stack for
    // the end of input. The directive is one that files no message, even when the same folder is
    // repeated.
    for (int i = 0; i < 10001; i++) source += "#include_path \"inc\"\n";
    FrontFixture front(source);
    EXPECT_EQ(front.parser.Parse(), 0);
    // The empty list shows that no element was refused along the way, which the result of 0 alone
    // would not.
    EXPECT_EQ(front.MessageList(), "");
}

// The keyword tables and the grammar give each token alike: the grammar spells a table
// row's token with the row's word, or a synonym's for the words that share a token.
TEST(Grammar, KeywordTablesAndGrammarAgree) {
    // Maps a word of the tables to the spelling the grammar uses for the same token, as a token
    // has just one name there. "C++" is thus looked up as "CPP". A new keyword that shares the
    // token of an older one needs an entry here, unless it is the word the grammar itself uses.
    const std::map<std::string, std::string> synonyms = {{"bxInputPullUp", "tqInputPullUp"},
                                                         {"bxInputTriState", "tqInputTriState"},
                                                         {"bxOutputHigh", "tqOutputHigh"},
                                                         {"bxOutputLow", "tqOutputLow"},
                                                         {"C", "Native"},
                                                         {"C++", "CPP"},
                                                         {"Com1Speed", "ConsoleSpeed"},
                                                         {"TargetCPU", "TargetDevice"}};
    // Nothing is parsed; the fixture only supplies a parser to ask for token names.
    FrontFixture front("");
    // Compares one table row with the grammar. The grammar's names carry their quotes, so the
    // expected word is wrapped in quotes first: "Com1Speed" is replaced by "ConsoleSpeed" and
    // compared with that word in quotes, without regard to case. A mismatch is recorded and the
    // loop goes on, so one run lists all disagreements.
    auto check = [&](int32_t token, const std::string& word) {
        const auto synonym = synonyms.find(word);
        const std::string spelled = synonym == synonyms.end() ? word : synonym->second;
        EXPECT_EQ(CompareNoCase(front.parser.TokenName(token), ("\"" + spelled + "\"").c_str()), 0)
            << word << " " << token << " is " << front.parser.TokenName(token);
    };
    for (int32_t i = 0; i < MainKeywords.count; i++) {
        const Keyword& row = MainKeywords.rows[i];
        // Operators reach the grammar remapped.
        const bool op = row.token >= TokMod && row.token <= TokCaret;
        // Operator tokens lie between TokMod and TokCaret, and the grammar knows them by the
        // table's number plus the shift for the Vandrel language. Without the shift they would be
        // looked up under the wrong number. Rows of another context than KwKeyword are passed
        // over.
        if (row.context == KwKeyword) check(row.token + (op ? VandrelOperatorShift : 0), row.name);
    }
    // The table holds only the second word, while the token stands for the pair: a row named Sub
    // is compared with "End Sub".
    for (int32_t i = 0; i < EndWords.count; i++)
        check(EndWords.rows[i].token, std::string("End ") + EndWords.rows[i].name);
    // These names are stored without their '#', which the grammar's spelling includes. Rows marked
    // KwDirective are left out of the comparison.
    for (int32_t i = 0; i < PreprocessorWords.count; i++)
        if (PreprocessorWords.rows[i].context != KwDirective)
            check(PreprocessorWords.rows[i].token,
                  std::string("#") + PreprocessorWords.rows[i].name);
    // These two tables need neither a prefix nor a shift, and their rows are checked whatever
    // their context.
    for (const KeywordTable* table : {&PragmaWords, &OptionWords})
        for (int32_t i = 0; i < table->count; i++) check(table->rows[i].token, table->rows[i].name);
}

// Up to eight lines of up to seven words each, drawn from words.
template <size_t N>
std::string RandomLines(const char* const (&words)[N], std::mt19937& random) {
    std::string source;
    // The draw is 0 to 7 and the loop runs down to zero inclusive, so there is always at least one
    // line: a draw of 3 gives four lines.
    for (int line = random() % 8; line >= 0; line--) {
        // This loop stops before zero, so a draw of 0 leaves an empty line, which the parser has
        // to accept as well. The blank after each word keeps neighbours from running together into
        // one token.
        for (int word = random() % 8; word > 0; word--)
            source += std::string(words[random() % N]) + " ";
        source += "\n";
    }
    return source;
}

// Lines of random grammar words: every fault is recovered from, so the parse reaches the
// end of input, and nothing is lost or freed twice on the way.
TEST(Grammar, RecoversFromAnyLine) {
    // Each entry is drawn as a unit, so "End Module" can turn up whole as well as by its two
    // separate words. "\"bad" opens a quote that it does not close, and "#if 1" and "#endif" are
    // drawn independently, so conditional regions may stay open or be closed without a start.
    // Adding or removing an entry changes all the texts that the seed produces.
    const char* const words[] = {"Option",
                                 "Language",
                                 "BasicX",
                                 "Pin",
                                 "5",
                                 "C.5",
                                 "tqOutputLow",
                                 ",",
                                 "(",
                                 ")",
                                 "+",
                                 "-",
                                 "*",
                                 "\"s\"",
                                 "\"bad",
                                 "#pragma",
                                 "Warning",
                                 "StackUse",
                                 ":",
                                 ";",
                                 "On",
                                 "Default",
                                 "End",
                                 "Module",
                                 "End Module",
                                 "#include",
                                 "#import",
                                 "Public",
                                 "x",
                                 "@",
                                 ".m",
                                 "Include",
                                 "RamSize",
                                 "Console",
                                 "Com1",
                                 "Inverted",
                                 "Attribute",
                                 "VB_Name",
                                 "=",
                                 "#error",
                                 "#notice",
                                 "Sub",
                                 "&H10",
                                 "1.5",
                                 "'c",
                                 "_",
                                 "Strict",
                                 "PortB",
                                 "TaskStackMargin",
                                 "DeviceParameter",
                                 "MapSymbol",
                                 "#if 1",
                                 "#endif"};
    // With a fixed seed std::mt19937 gives the same numbers on every platform, and they are
    // reduced with a plain modulo. A failing round therefore comes back on each run.
    std::mt19937 random(12345);
    for (int round = 0; round < 2000; round++) {
        const std::string source = RandomLines(words, random);
        FrontFixture front(source);
        // Stops at the first failing round and prints its source with the messages, which is
        // enough to turn it into a table row.
        ASSERT_EQ(front.parser.Parse(), 0) << source << front.MessageList();
    }
}

// The same inside procedures: statements and expressions whose values hold names, lists
// and expressions, which each rule keeps or frees, also when the statement fails. A
// statement left open at the end of input may end the parse there, after saying so.
TEST(Grammar, RecoversFromAnyStatementLine) {
    // Block openers and their ends, such as "If" and "End If", are drawn independently. Blocks are
    // thus left open, closed twice or closed by the wrong end, and the closing "End Sub" can
    // arrive in the middle of a statement or block.
    const char* const words[] = {"x",      "y.m",  ".m",         "@",    "(",        ")",
                                 ",",      "=",    "+",          "-",    "*",        "&",
                                 "And",    "Not",  "<",          "1",    "2.5",      "\"s\"",
                                 "\"bad",  ":",    "Dim",        "As",   "Integer",  "String",
                                 "New",    "To",   "Call",       "If",   "Then",     "Else",
                                 "End If", "For",  "Next",       "Do",   "Loop",     "While",
                                 "Select", "Case", "End Select", "With", "End With", "Debug.Print",
                                 ";",      "Goto", "Exit",       "Sub",  "Static",   "Alias",
                                 "Based",  "_"};
    std::mt19937 random(4242);
    for (int round = 0; round < 2000; round++) {
        // One body serves both wrappers, so the same lines are tried with a proper end of the
        // procedure and with the input running out inside it.
        const std::string body = RandomLines(words, random);
        // A closed Sub, and a Function the input ends in.
        for (const std::string& source : {"Sub S(ByVal a As Integer)\n" + body + "End Sub\n",
                                          "Function F() As Integer\n" + body}) {
            FrontFixture front(source);
            const int32_t result = front.parser.Parse();
            // A result of 0 passes with or without messages. A result of 1 passes only if
            // something was reported, so a parse that gives up silently fails the test.
            ASSERT_TRUE(result == 0 || (result == 1 && !front.MessageList().empty()))
                << result << "\n"
                << source << front.MessageList();
        }
    }
}

// The warning pragma switches the module's warnings by name or number, and a pushed
// word comes back with Pop.
TEST(Grammar, WarningPragmasSwitchTheModulesWarnings) {
    FrontFixture front(
        "#pragma Warning(unused-param: On; 14: On)\n#pragma Warning(Push; 40: Off)\n");
    ASSERT_EQ(front.parser.Parse(), 0);
    EXPECT_EQ(front.module->WarningWord(), 0u);
    // The order matters: On for unused-param comes before the Push and survives the Pop, the
    // change to 40 lies between the two and is undone, and Off for unused-proc comes after the Pop
    // and stays.
    FrontFixture popped(
        "#pragma Warning(unused-param: On; Push; 40: Off; Pop; unused-proc: Off)\n");
    ASSERT_EQ(popped.parser.Parse(), 0);
    // The mask looks at two bits only: 0x20 must be set and 0x2000 clear. The other bits of the
    // word are left open.
    EXPECT_EQ(popped.module->WarningWord() & 0x2020u, 0x20u);
    EXPECT_EQ(popped.Messages(), "");
}

// Option OrigStrTblFmt gives the String tables declared after it four-byte entries.
TEST(Grammar, OrigStrTblFmtSelectsFourByteStringEntries) {
    FrontFixture front("Option OrigStrTblFmt\n");
    EXPECT_EQ(front.parser.Parse(), 0);
    // Built directly on the module after the parse, so it meets the option already in force, as a
    // table declared further down in the source would.
    ProgVar table("t", DtypeStr, ProgAttrVector, front.module);
    // This mode is set on the class and not on the one table. The option must give four-byte
    // entries even with the mode at 1.
    ProgVar::SetStringTableMode(1);
    EXPECT_FALSE(table.TwoByteEntries());
    EXPECT_EQ(table.ElementSize(), 4u);
    EXPECT_EQ(front.MessageList(), "");
}

}  // namespace
