// The token stream the grammar reads: conditional compilation, #define values and the
// rewriting of one-line Ifs.
#include <gtest/gtest.h>

#include <cstring>
#include <malloc.h>

#include "compiler/front/tests/front_fixture.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of the bytes allocated and not yet freed.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// The grammar's tokens, each shown by its value's text, else its code.
std::string Stream(FrontFixture& front) {
    std::string shown;
    for (const Lexeme& lexeme : front.Tokens(0, true)) {
        if (!shown.empty()) shown += ' ';
        shown += lexeme.token == TokEol ? "EOL" : lexeme.text;
    }
    return shown;
}

struct StreamCase {
    const char* name;
    const char* source;
    int32_t language;
    std::string stream;
    std::string messages = "";
};

const StreamCase Cases[] = {
    {"a one-line If becomes a block", "If a Then b = 1 Else c = 2\nd = 3\n", LangVandrel,
     "458 a 459 EOL b 525 1 EOL 460 EOL c 525 2 EOL 486 EOL d 525 3 EOL"},
    {"a one-line If without Else ends before the next line", "If a Then b = 1\nc = 2\n",
     LangVandrel, "458 a 459 EOL b 525 1 EOL 486 EOL c 525 2 EOL"},
    {"a block If is left alone", "If a Then ' why\nb = 1\nElseIf c Then\nEnd If\n", LangVandrel,
     "458 a 459 EOL b 525 1 EOL 461 c 459 EOL 486 EOL"},
    {"BasicX keeps its one-line If", "If a Then b = 1\n", LangBasicX, "458 a 459 b 544 1 EOL"},
    {"#if, #elseif and #else choose one branch",
     "#define N = 2 + 3\n#if N = 5\nx\n"
     "#elseif 1\ny\n#else\nz\n#endif\n#ifdef N\nw\n#endif\n#ifndef N\nv\n#endif\n",
     LangVandrel, "x EOL w EOL"},
    {"#define X means 1; a string stays a string",
     "#define X\n#define S = \"abc\"\n#if X = 1 And S = \"abc\" And S & \"d\" = \"abcd\"\n"
     "ok\n#endif\n",
     LangVandrel, "ok EOL"},
    {"inner regions of an inactive region are not evaluated; its lines are still tokenized",
     "#if 0\n#if 1 +\n#bogus\n#endif\nno\n#else\nyes\n#endif\n", LangVandrel, "yes EOL",
     "3: unrecognized preprocessor control word \"bogus\"\n"},
    // A literal past 32 bits wraps around with a warning; a result past 32 bits and a
    // division by 0 are errors at their line, whatever the rest of the condition.
    {"numbers past 32 bits and divisions by zero",
     "#if 0 And (1 \\ 0 = 1)\na\n#endif\n#if 4294967296 = 0\nb\n#endif\n"
     "#if 2147483647 * 2147483647 = 1\nc\n#endif\n#if (65535 + 1) * 65536 = 0\nd\n#endif\n"
     "#if 7 Mod (3 - 3)\ne\n#endif\n"
     "#if &H100000000 = 0 Or &B100000000000000000000000000000000 = 0\nf\n#endif\n"
     "#if 0 - 4294967295 = 1\ng\n#endif\n#define BIG = 4294967295 + 1\n"
     "#if 4294967295 * &HFFFFFFFF = 1\nh\n#endif\n",
     LangVandrel, "a EOL b EOL c EOL d EOL e EOL f EOL g EOL h EOL",
     "1: division by zero in conditional expression\n"
     "4: Integer value overflow\n"
     "7: overflow in conditional expression\n"
     "10: overflow in conditional expression\n"
     "13: division by zero in conditional expression\n"
     "16: Integer value overflow\n"  // two constants of the line, held once
     "19: overflow in conditional expression\n"
     "22: overflow in expression\n"
     "23: overflow in conditional expression\n"},
    {"numbers at the ends of 32 bits",
     "#if 4294967295 = &HFFFFFFFF And -2147483648 < 0 And 4294967294 + 1 = "
     "4294967295\nyes\n#endif\n"
     "#if (1 - 2) * 2 = -2 And 10 \\ 3 = 3\nyes\n#endif\n",
     LangVandrel, "yes EOL yes EOL"},
    {"a name that is neither defined nor built in counts as true",
     "#if Undefined_Name\nyes\n#endif\n", LangVandrel, "yes EOL"},
    {"#undef forgets a name", "#define A\n#undef A\n#ifdef A\nno\n#endif\n", LangVandrel, ""},
    {"misplaced directives",
     "#endif\n#else\n#elseif 1\n#if 1\n#else\n#else\n#endif\n#undef\n#ifdef A B\n#endif\n"
     "#define 1x\n#define Y =\n#ifndef\n#endif\n#if\n#endif\n#if 1)\n#endif\n#if 2 ^ 3\n"
     "#endif\n#if \"a\n#endif\n#if\n",
     LangVandrel, "",
     "1: invalid use of '#EndIf'\n"
     "2: invalid use of '#Else'\n"
     "3: invalid use of '#ElseIf'\n"
     "6: invalid use of '#Else'\n"
     "8: expected identifier following '#undef'\n"
     "9: expected EOL following identifier\n"
     "11: expected identifier following '#define'\n"
     "12: expected an expression following the equal sign\n"
     "13: expected identifier following '#ifndef'\n"
     "15: expected a conditional expression\n"
     "17: unbalanced right parenthesis\n"
     "19: syntax error in conditional expression near \"^\"\n"
     "21: missing closing quote\n"
     "23: expected a conditional expression\n"
     "24: end-of-file reached with one or more open conditionals\n"},
};

void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.name; }

class TokenStreamTest : public testing::TestWithParam<StreamCase> {};

TEST_P(TokenStreamTest, Stream) {
    const StreamCase& c = GetParam();
    FrontFixture front(c.source, c.language);
    EXPECT_EQ(Stream(front), c.stream);
    EXPECT_EQ(front.MessageList(), c.messages);
}

INSTANTIATE_TEST_SUITE_P(Front, TokenStreamTest, testing::ValuesIn(Cases));

// A comment behind a continuation mark is blanked so the mark ends the line; a quote
// inside a string is no comment.
TEST(ContinuationComment, BlankedBeforeTheMarkIsSought) {
    FrontFixture front("");
    const struct {
        const char* line;
        const char* expected;
    } cases[] = {
        {"x = 1 + _ ' note\n", "x = 1 + _       \n"},
        {"s = \"it's\" _ 'c\n", "s = \"it's\" _   \n"},
        {"y = 'only a comment\n", "y = 'only a comment\n"},
    };
    for (const auto& c : cases) {
        char text[64];
        std::strcpy(text, c.line);
        int32_t length = static_cast<int32_t>(std::strlen(text));
        front.parser.OnSourceLine(text, length);
        EXPECT_STREQ(text, c.expected);
    }
}

// The bytes the program holds on its heap now.
size_t HeapBytesInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// What a module's #define lines leave on the heap: the bytes per definition when all n
// are read, with names in a scrambled order and integer, text and computed values.
double BytesPerDefinition(int n) {
    std::string source;
    for (int i = 0; i < n; i++) {
        const int k = (i * 7919) % n;
        source += "#define Setting" + std::to_string(k) +
                  (k % 3 == 0   ? " = " + std::to_string(k)
                   : k % 3 == 1 ? " = \"text\""
                                : " = (" + std::to_string(k) + " * 4 + 1) \\ 2") +
                  "\n";
    }
    FrontFixture front(source);
    const size_t before = HeapBytesInUse();
    front.Tokens(0, true);
    const size_t after = HeapBytesInUse();
    EXPECT_EQ(front.MessageList(), "");
    EXPECT_EQ(front.reader.Defines()->Count(), n);
    return (static_cast<double>(after) - static_cast<double>(before)) / n;
}

// A definition holds its name, one constant with one value term and its table entry
// (about 500 bytes), and costs the same among a few definitions as among many.
TEST(Definitions, CostAFixedSmallAmountEach) {
    const double few = BytesPerDefinition(1000);
    const double many = BytesPerDefinition(16000);
    EXPECT_LT(many, 640.0);
    EXPECT_LT(many, few * 1.1);
}

}  // namespace
