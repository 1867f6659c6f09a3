/*
 * Checks the TQVM test interpreter by running small assembly programs and comparing what they
 * print, which pins they drive and how they stop. Program text goes through the assembler to the
 * interpreter; Console wraps it in a boot sequence and gives back the console text, or the fault
 * in brackets, so an unexpected fault shows up as a failed string comparison. Tests that need run
 * options, the pin trace or the status call RunCode directly. The number formatters and the image
 * reader are called without a running program. No state passes between tests, because every run
 * assembles a fresh image.
 */
#include <gtest/gtest.h>

#include "testing/tqvm/format.h"
#include "testing/tqvm/tests/tqvmtest.h"

using tqvm::RunStatus;
using tqvmtest::Console;
using tqvmtest::RunCode;

// Prints the value on top of the stack with a conversion call and OUTSTR.
static std::string Print(const char* code, const char* convert) {
    // The code must leave its value on top of the stack in the type that the conversion takes,
    // because the appended calls turn that value into a string and print it. The leading newline
    // ends the last instruction of the code, which the table rows leave open.
    return Console(std::string(code) + "\n  SCALL " + convert + "\n  SCALL OUTSTR\n  RET\n");
}

// Results keep the width and sign of the instruction's type. Bytes 200 + 100 = 300 wrap to 300 -
// 256 = 44, and DIV_I truncates toward zero, so -7 / 2 is -3 with remainder -1. The same bits read
// as a Word give 65529 / 2 = 32764. CINT_F rounds halves to even: 3.75 becomes 4 and 2.5 becomes
// 2.
TEST(TqvmInterpreter, ArithmeticOfEveryType) {
    struct {
        // Leaves one value on the stack. Rows that end in CVTS_F push a byte of 255 last, since
        // that conversion takes a byte above the Single; it corresponds to the digits argument of
        // FormatSingle.
        const char* code;
        // Decides how the result bits are read, so it has to fit the type left by the code. A
        // comparison leaves the byte 255 for true, which CVTS_B prints as "255" and CVTS_X as
        // "True".
        const char* convert;
        const char* out;
    } cases[] = {
        {"PSHI_B 200\n PSHI_B 100\n ADD_B", "CVTS_B", "44"},
        {"PSHI_B 7\n PSHI_B 2\n DIV_B", "CVTS_B", "3"},
        {"PSHI_W 65535\n PSHI_W 2\n ADD_W", "CVTS_W", "1"},
        {"PSHI_W 1000\n PSHI_W 1000\n MUL_WD", "CVTS_D", "1000000"},
        {"PSHI_W -7\n PSHI_W 2\n DIV_I", "CVTS_I", "-3"},
        {"PSHI_W -7\n PSHI_W 2\n MOD_I", "CVTS_I", "-1"},
        {"PSHI_W -32768\n PSHI_W -1\n DIV_I", "CVTS_I", "-32768"},
        {"PSHI_W 65529\n PSHI_W 2\n DIV_W", "CVTS_W", "32764"},
        {"PSHI_D 100000\n PSHI_D -3\n MUL_L", "CVTS_L", "-300000"},
        {"PSHI_D 4000000000\n PSHI_D 3\n DIV_D", "CVTS_D", "1333333333"},
        {"PSHI_D -5\n ABS_L", "CVTS_L", "5"},
        {"PSHI_W 3\n PSHI_W -9\n MIN_I", "CVTS_I", "-9"},
        {"PSHI_W 3\n PSHI_W -9\n MIN_W", "CVTS_W", "3"},
        {"PSHI_W 0x00F0\n PSHI_W 0x0FF0\n AND_W\n COM_W", "CVTS_W", "65295"},
        {"PSHI_W -16\n PSHI_B 2\n SHR_I", "CVTS_I", "-4"},
        {"PSHI_W 0xFFF0\n PSHI_B 2\n SHR_W", "CVTS_W", "16380"},
        {"PSHI_B 1\n PSHI_B 9\n SHL_B", "CVTS_B", "0"},
        {"PSHI_D 0x12345678\n HIW_D", "CVTS_W", "4660"},
        {"PSHI_D 0x12345678\n MIDW_D", "CVTS_W", "13398"},
        {"PSHI_W 0xABCD\n HIB_W", "CVTS_B", "171"},
        {"PSHI_B 200\n CVTI_B", "CVTS_I", "200"},
        {"PSHI_W -2\n CVTL_I", "CVTS_L", "-2"},
        {"PSHI_W -2\n CVTD_W", "CVTS_D", "65534"},
        {"PSHI_D 0x12345\n CVTW_D", "CVTS_W", "9029"},
        {"PSHI_B 0\n CVTX_B", "CVTS_X", "False"},
        {"PSHI_W 256\n CVTX_W", "CVTS_X", "True"},
        {"PSHI_B 0\n NEG_X", "CVTS_X", "True"},
        {"PSHI_B 5\n PSHI_B 5\n CMPEQ_B", "CVTS_B", "255"},
        {"PSHI_W -1\n PSHI_W 1\n CMPLT_I", "CVTS_X", "True"},
        {"PSHI_W -1\n PSHI_W 1\n CMPLT_W", "CVTS_X", "False"},
        {"PSHI_D -1\n PSHI_D 1\n CMPGT_L", "CVTS_X", "False"},
        {"PSHI_D 0x40200000\n PSHI_D 0x3F000000\n ADD_F\n PSHI_B 255", "CVTS_F", "3.0"},
        {"PSHI_D 0x3F800000\n PSHI_D 0x40400000\n DIV_F\n PSHI_B 255", "CVTS_F", "0.3333333"},
        {"PSHI_W -7\n CVTF_I\n PSHI_B 255", "CVTS_F", "-7.0"},
        {"PSHI_D 0xC0700000\n CVTI_F", "CVTS_I", "-3"},
        {"PSHI_D 0x40700000\n SCALL CINT_F", "CVTS_I", "4"},
        {"PSHI_D 0x40200000\n SCALL CINT_F", "CVTS_I", "2"},
        {"PSHI_D 0x4B189680\n SCALL CLNG_F", "CVTS_L", "10000000"},
        {"PSHI_D 0xC3960000\n SCALL CUINT_F", "CVTS_W", "65236"},
        {"PSHI_D 0xC3960000\n SCALL CULNG_F", "CVTS_D", "4294966996"},
        {"PSHI_D 0xC3960000\n SCALL CBYTE_F", "CVTS_B", "255"},
        {"PSHI_D 0x40800000\n SCALL SQRT\n PSHI_B 255", "CVTS_F", "2.0"},
        {"PSHI_D 0x40000000\n PSHI_D 0x41200000\n SCALL POW\n PSHI_B 255", "CVTS_F", "1024.0"},
        {"PSHI_D 0xC0700000\n FIX_F\n PSHI_B 255", "CVTS_F", "-3.0"},
        {"PSHI_D 0xC0700000\n FLR_F\n PSHI_B 255", "CVTS_F", "-4.0"},
    };
    // The assembly text is added to the message because all rows share this one line and a failure
    // would otherwise not tell which row broke.
    for (const auto& c : cases) EXPECT_EQ(Print(c.code, c.convert), c.out) << c.code;
}

// With 255 digits the formatter picks the form itself: at most seven significant digits, at least
// one decimal, and an exponent for 123456789 and 0.00123. Any other count here fixes the decimals,
// so 2/3 with 3 gives "0.667" and 0 with 2 gives "0.00". Infinity prints as "&.&".
TEST(TqvmInterpreter, NumberFormats) {
    struct {
        float value;
        unsigned digits;
        const char* text;
    } cases[] = {
        {3.0f, 255, "3.0"},           {0.5f, 255, "0.5"},
        {-1.25f, 255, "-1.25"},       {123456789.0f, 255, "1.234568E+8"},
        {0.00123f, 255, "1.23E-3"},   {2.0f / 3, 3, "0.667"},
        {21495.125f, 255, "21495.13"}, {4.6875f, 2, "4.69"},
        {1.0f / 0.0f, 255, "&.&"},    {0.0f, 2, "0.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(tqvm::FormatSingle(c.value, c.digits), c.text);
    // The most negative 16-bit value has no positive counterpart of that width, so a formatter
    // that negated within 16 bits would fail here.
    EXPECT_EQ(tqvm::FormatSigned(-32768), "-32768");
    EXPECT_EQ(tqvm::FormatUnsigned(4294967295u), "4294967295");
    bool ok;
    // Leading blanks are skipped and the sign stands before the radix prefix; hex digits may be
    // lower case: -(1 * 16 + 15) = -31.
    EXPECT_EQ(tqvm::ParseInteger("  -&H1f", ok), -31);
    EXPECT_TRUE(ok);
    EXPECT_EQ(tqvm::ParseInteger("0x10", ok), 16);
    EXPECT_EQ(tqvm::ParseInteger("&B101", ok), 5);
    // Only the flag counts for text without a number, so the returned value is dropped.
    tqvm::ParseInteger("abc", ok);
    EXPECT_FALSE(ok);
}

// ADDSP_B 2 reserves the Word at frame offset 0 before POPR_W stores the counter there. PSHR_A
// pushes the address that DECI_W decrements through, and CVTX_W makes the Boolean that BRA_T
// consumes. The body runs for 3, 2 and 1, and the branch falls through once the counter is 0.
TEST(TqvmInterpreter, BranchesAndLoops) {
    // Counts 3 down to 1 in a frame local, printing each, then "!" once.
    EXPECT_EQ(Console(R"(
        ADDSP_B 2
        PSHI_W 3
        POPR_W 0
    loop:
        PSHR_W 0
        SCALL CVTS_W
        SCALL OUTSTR
        PSHR_A 0
        DECI_W
        PSHR_W 0
        CVTX_W
        BRA_T loop
        PSHI_B 33
        SCALL OUTC
        SCALL OUTEOL
        RET
    )"),
              "321!\r\n");
    // SEL picks by its Boolean.
    EXPECT_EQ(Print("PSHI_B 0\n PSHI_W 10\n PSHI_W 20\n SEL 2", "CVTS_W"), "20");
    // The operand of SEL is the size in bytes of each choice, so two DWords need 4. True takes the
    // value pushed first, 10, while the false case above took the second.
    EXPECT_EQ(Print("PSHI_B 255\n PSHI_D 10\n PSHI_D 20\n SEL 4", "CVTS_D"), "10");
}

// The caller reserves the result before pushing arguments, and RET_B removes only the arguments,
// so the result is on top afterwards. Four bytes lie between the last argument and bp, which puts
// a Word argument at bp-6. In fact, each level reserves its own 4 bytes, passes n - 1, then
// multiplies the returned DWord by its own n, ending at 10! = 3628800. Changing the number or size
// of arguments moves the offsets and the RET_B count together.
TEST(TqvmInterpreter, CallsWithFramesAndParameters) {
    // diff(a, b) = a - b with a result slot below the arguments; fact(n) recursive.
    EXPECT_EQ(Console(R"(
        ADDSP_B 2          ; result space
        PSHI_W 50
        PSHI_W 8
        CALL diff
        SCALL CVTS_I
        SCALL OUTSTR
        SCALL OUTEOL
        ADDSP_B 4
        PSHI_W 10
        CALL fact
        SCALL CVTS_L
        SCALL OUTSTR
        RET
    diff:                  ; a at bp-8, b at bp-6, result at bp-10
        PSHR_W -8
        PSHR_W -6
        SUB_W
        POPR_W -10
        RET_B 4
    fact:                  ; n at bp-6, result at bp-10
        PSHR_W -6
        PSHI_W 1
        CMPLE_W
        BRA_F more
        PSHI_D 1
        POPR_D -10
        RET_B 2
    more:
        ADDSP_B 4
        PSHR_W -6
        DEC_W
        CALL fact
        PSHR_W -6
        CVTD_W
        MUL_D
        POPR_D -10
        RET_B 2
    )"),
              "42\r\n3628800");
    // An indirect call through an address on the stack.
    EXPECT_EQ(Console("PSHI_W f\n CALLS\n RET\nf: PSHI_S \"in f\"\n SCALL OUTSTR\n RET\n"), "in f");
}

// The 4-byte result space must be on the stack before CALL hello, whose POPR_S -8 fills it, and
// STK_STR then makes it a string operand. "Hello, world" has 12 characters; the fixed string of
// size 4 cuts "abcdefg" to "abcd"; STRMID counts from 1, so position 8 starts "world", and a
// length of 99 stops at the end. In the array, elements are 4 bytes apart, which makes 0x144 the
// second one.
TEST(TqvmInterpreter, Strings) {
    // A static String variable at 0x100: assigned a concatenation, printed, its length,
    // then a function result (0xE000 result space, STK_STR), a fixed string and Mid.
    EXPECT_EQ(Console(R"(
        INIT_AN_STR 0x100
        PSHI_S "Hello, "
        PSHI_S "world"
        SCALL STRCAT
        POPA_S 0x100
        PSHI_W 0x100
        SCALL OUTSTR
        PSHI_W 0x100
        SCALL STRLEN
        SCALL CVTS_W
        SCALL OUTSTR
        PSHI_W 0xE000
        CVTD_W
        CALL hello
        STK_STR
        SCALL OUTSTR
        PSHI_B 4
        INIT_BX_FSTR 0x110
        PSHI_S "abcdefg"
        POPA_S 0x110
        PSHI_W 0x110
        PSHI_S "|"
        SCALL STRCAT
        PSHI_W 0x100
        PSHI_W 8
        PSHI_W 99
        SCALL STRMID
        SCALL STRCAT
        SCALL OUTSTR
        FREE_STR 0x100
        RET
    hello:
        PSHI_S "[hi]"
        POPR_S -8
        RET
    )"),
              "Hello, world12[hi]abcd|world");
    // An array of two allocated strings: set up, one assigned, both freed (empty again).
    EXPECT_EQ(Console("PSHI_W 2\n INIT_AN_STRN 0x140\n PSHI_S \"x\"\n POPA_S 0x144\n PSHI_W 0x144\n"
                      "SCALL OUTSTR\n PSHI_W 2\n FREE_STRN 0x140\n PSHI_W 0x144\n SCALL STRLEN\n"
                      "SCALL CVTS_W\n SCALL OUTSTR\n RET\n"),
              "x0");
    // An empty value, a character, comparison and case.
    EXPECT_EQ(Print("PSHI_W 0xE000\n SCALL STRLEN", "CVTS_W"), "0");
    // Character 65 is "A", lowered to "a"; it sorts after "A" (97 against 65), so the comparison
    // gives 1. Equal strings give 0, as in the next check.
    EXPECT_EQ(
        Print("PSHI_B 65\n SCALL STRCHR\n SCALL STRLWR\n PSHI_S \"A\"\n SCALL STRCMP", "CVTS_I"),
        "1");
    EXPECT_EQ(Print("PSHI_S \" x \"\n SCALL STRTRIM\n SCALL STRUPR\n PSHI_S \"X\"\n SCALL STRCMP",
                    "CVTS_I"),
              "0");
}

// TMP_STR replaces the string operand by a Word argument, which show reads at bp-6 and removes
// with RET_B 2. The second FREER_STR 0 meets a slot already freed and has to do nothing; after
// that the same slot serves "ef". A fault anywhere would put bracketed text in front of the
// output.
TEST(TqvmInterpreter, StringTemporariesOfCalls) {
    // A String argument made by the VM moves into the caller's temporary (TMP_STR at
    // frame offset 0), the callee prints it, the caller frees the temporary; afterwards
    // the heap holds nothing: a second round would fault on a double free otherwise.
    EXPECT_EQ(Console(R"(
        ADDSP_B 4
        PSHI_S "ab"
        PSHI_S "cd"
        SCALL STRCAT
        TMP_STR 0
        CALL show
        FREER_STR 0
        FREER_STR 0
        PSHI_S "ef"
        TMP_STR 0
        CALL show
        RET
    show:
        PSHR_W -6
        SCALL OUTSTR
        RET_B 2
    )"),
              "abcdef");
}

TEST(TqvmInterpreter, ConsoleInputAndMemory) {
    tqvm::RunOptions options;
    // GETSTR takes the line together with its CR and LF, so the GETC after it gets the "x" and not
    // a leftover line feed.
    options.input = "typed line\r\nx";
    tqvm::RunResult r = RunCode(tqvmtest::Boot(R"(
        PSHI_W 0xE100
        SCALL GETSTR
        SCALL OUTSTR
        SCALL GETC
        SCALL OUTC
        PSHI_W 0x200
        PSHI_W 3
        PSHI_B 42
        SCALL MEMSET
        PSHA_B 0x202
        SCALL CVTS_B
        SCALL OUTSTR
        RET
    )"),
                                options);
    EXPECT_EQ(r.status, RunStatus::Ended);
    // The 42 is read back from 0x202, the last of the three bytes that MEMSET fills from 0x200, so
    // a fill that stopped one short would show.
    EXPECT_EQ(r.console, "typed linex42");
}

// The clock moves only with DELAY here, so the later events all carry tick 512. The second PIN_LOW
// adds no line to the trace because the pin is low already.
TEST(TqvmInterpreter, PinsAndDelays) {
    tqvm::RunResult r = RunCode(tqvmtest::Boot(R"(
        PSHI_B 133
        PSHI_B 1
        PUTPIN
        PSHI_D 512
        SCALL DELAY
        PSHI_B 133
        SCALL PIN_LOW
        PSHI_B 133
        SCALL PIN_LOW
        PORT_CFG 2 0x01 0x03
        RET
    )"));
    EXPECT_EQ(r.status, RunStatus::Ended);
    EXPECT_EQ(tqvm::PinTrace(r.pins), "0 133 1\n512 133 0\n512 145 P\n512 144 1\n");
}

// Stamp pin 3 is module pin 8 (an image that names no device keeps module pins as they
// are); the devices echo the program's own pulse and shifted bits, and a sleeping device
// ends the run.
TEST(TqvmInterpreter, StampPinsAndEchoDevices) {
    // MAP_PIN leaves module pin 8 on the stack as the pin operand of PULSE_OUT, so the pushes
    // after it supply just the length and the level. The shift sends the top three bits of 0xA000,
    // binary 101, and shifting three bits back in yields 5. Both results are printed without a
    // separator, hence "36005".
    tqvm::RunResult r = RunCode(tqvmtest::Boot(R"(
        PSHI_B 3
        SCALL PIN_HIGH
        PSHI_B 3
        SCALL MAP_PIN
        PSHI_W 3600
        PSHI_B 0
        SCALL PULSE_OUT
        PSHI_B 8
        PSHI_B 0
        SCALL PULSE_IN
        SCALL CVTS_W
        SCALL OUTSTR
        PSHI_B 7
        PSHI_B 6
        PSHI_B 3
        PSHI_W 0xA000
        PSHI_B 0
        PSHI_W 0
        SHFTOUT_EX
        PSHI_B 7
        PSHI_B 6
        PSHI_B 3
        PSHI_B 1
        PSHI_W 0
        SHFTIN_EX
        SCALL CVTS_W
        SCALL OUTSTR
        SCALL CPU_SLEEP
        PSHI_S "not reached"
        SCALL OUTSTR
        RET
    )"));
    EXPECT_EQ(r.status, RunStatus::Ended);
    // 3600 pulse units are two ticks of the clock.
    EXPECT_EQ(r.console, "36005");
    // Pin 8 goes low at tick 0 and back high at tick 2. Then pin 7 carries the data bits 1, 0, 1,
    // with a pulse on clock pin 6 after each; the last three pulses on pin 6 belong to the shift
    // in, which drives no data. Shifting takes no ticks, so everything stays at 2.
    EXPECT_EQ(tqvm::PinTrace(r.pins),
              "0 8 1\n0 8 0\n2 8 1\n2 7 1\n2 6 1\n"
              "2 6 0\n2 7 0\n2 6 1\n2 6 0\n"
              "2 7 1\n2 6 1\n2 6 0\n2 6 1\n"
              "2 6 0\n2 6 1\n2 6 0\n2 6 1\n"
              "2 6 0\n");
}

// Several programs have no RET, since the fault has to stop them first. The endless CALL uses up
// the task's stack, and the repeated DROP_D removes more than the task was given. Addresses appear
// in the messages as hex without a prefix, so 0x300 is "0300".
TEST(TqvmInterpreter, Faults) {
    struct {
        const char* main;
        const char* fault;
    } cases[] = {
        {"PSHI_W 1\n PSHI_W 0\n DIV_W\n RET\n", "division by zero"},
        {"again: CALL again\n", "stack overflow"},
        {"DROP_D\n DROP_D\n DROP_D\n DROP_D\n", "stack underflow"},
        {"PSHI_W 0x9000\n SCALL FREE\n RET\n", "free of 9000, which is not allocated"},
        {"SCALL PLAYSND\n", "system call PLAYSND is not supported by the test interpreter"},
        {"JMP 0x7000\n", "execution outside the code"},
        {"PSHI_W 0x300\n SCALL Q_CNT\n RET\n", "queue at 0300 is not open"},
        {"PSHI_W 0x300\n PSHI_W 9\n SCALL Q_OPEN\n RET\n",
         "a queue of 9 bytes has no room for data"},
        // A lone task waits for bytes that nothing will put into its queue.
        {"PSHI_W 0x300\n PSHI_W 20\n SCALL Q_OPEN\n PSHI_W 0x300\n PSHI_W 0x320\n PSHI_W 1\n"
         " PSHI_W 0\n PSHI_W 0\n SCALL Q_GET\n RET\n",
         "every task waits"},
    };
    for (const auto& c : cases) {
        tqvm::RunResult r = RunCode(tqvmtest::Boot(c.main));
        EXPECT_EQ(r.status, RunStatus::Fault) << c.main;
        // A search, not a comparison, because the message also carries the address of the fault,
        // which would change with the boot code.
        EXPECT_NE(r.fault.find(c.fault), std::string::npos) << r.fault;
        // rfind with position 0 matches only at the start, so this tests for a prefix.
        EXPECT_EQ(r.fault.rfind("fault at ", 0), 0u) << r.fault;
    }
}

// These programs run without Boot, directly from address 0. Each pass of the self-branch is one
// step, so the run stops at exactly the limit.
TEST(TqvmInterpreter, StepLimitAndHalt) {
    tqvm::RunOptions options;
    options.maxSteps = 1000;
    tqvm::RunResult r = RunCode("spin: BRA spin\n", options);
    EXPECT_EQ(r.status, RunStatus::StepLimit);
    EXPECT_EQ(r.steps, 1000u);
    // This run uses the default options, not the limit of 1000. HALT ends it normally, with the
    // output kept.
    r = RunCode("PSHI_S \"x\"\n SCALL OUTSTR\n HALT\n");
    EXPECT_EQ(r.status, RunStatus::Ended);
    EXPECT_EQ(r.console, "x");
}

// TASK_START only makes the task ready: "a" is printed before the first YIELD lets the other run.
// The RET of main ends that task alone, so "d" still follows "c". The second stack at 0x700 lies
// beyond the area at 0x400 that Boot gives main; overlapping stacks would corrupt each other.
TEST(TqvmInterpreter, Tasks) {
    // The main task starts a second one; each prints and yields to the other.
    EXPECT_EQ(Console(R"(
        PSHI_W other
        PSHI_W 0x700
        PSHI_W 0x100
        SCALL TASK_START
        PSHI_S "a"
        SCALL OUTSTR
        SCALL YIELD
        PSHI_S "c"
        SCALL OUTSTR
        RET
    other:
        PSHI_S "b"
        SCALL OUTSTR
        SCALL YIELD
        PSHI_S "d"
        SCALL OUTSTR
        RET
    )"),
              "abcd");
}

// Com1 is the console: its receive queue gets the console's input, what its transmit
// queue holds is printed.
TEST(TqvmInterpreter, ConsoleChannelOverQueues) {
    // Both queues are opened before COM_OPEN connects them, and 20 bytes at 0x300 end below 0x320.
    // The 0x320 pushed first waits under the operands of Q_GETSTR and becomes the target of
    // Q_PUTSTR.
    tqvm::RunOptions options;
    options.input = "hello";
    tqvm::RunResult r = RunCode(tqvmtest::Boot(R"(
        PSHI_W 0x300
        PSHI_W 20
        SCALL Q_OPEN
        PSHI_W 0x320
        PSHI_W 20
        SCALL Q_OPEN
        PSHI_B 1
        PSHI_D 19200
        PSHI_W 0x300
        PSHI_W 0x320
        SCALL COM_OPEN
        PSHI_W 0x320
        PSHI_W 0x300
        PSHI_W 3
        SCALL Q_GETSTR
        SCALL Q_PUTSTR
        PSHI_W 0x300
        SCALL Q_CNT
        SCALL CVTS_W
        SCALL OUTSTR
        RET
    )"),
                                options);
    EXPECT_EQ(r.status, RunStatus::Ended) << r.fault;
    // Three of the five input characters are taken and sent, which prints "hel"; Q_CNT then finds
    // "lo" left and prints 2.
    EXPECT_EQ(r.console, "hel2");
}

// The loader takes what a device's loader takes: the downloader's image reader, whose own
// tests hold every refusal.
TEST(TqvmImage, Records) {
    tqvm::Image image;
    std::string error;
    // The first record, type 59, spells the device name with a closing zero byte; the second, type
    // 58, holds the version bytes 1, 1, 2.
    const std::string head = ":0600005954513430320066\n:03000058010102a1\n";
    // The header carries the size 3 and then the CRC, each low byte first. The last byte of a
    // record brings its sum to 0 modulo 256: 03 + 06 + 07 + 08 = 18 hex, so e8.
    const std::string code = ":03000000060708e8\n", header = ":040008560300481241\n";
    // Fatal on failure, since the fields checked below mean nothing if the image was not read.
    ASSERT_TRUE(tqvm::ParseImage(head + code + header + ":00000001ff\n", image, error)) << error;
    EXPECT_EQ(image.device, "TQ402");
    EXPECT_EQ(image.code, (std::vector<uint8_t>{6, 7, 8}));
    EXPECT_EQ(image.version[2], 2);
    // Each row breaks one rule: no end record, code that starts at 1 instead of 0, a header size
    // of 4 for 3 bytes of code, and no identifying records at all.
    struct {
        std::string text;
        const char* error;
    } bad[] = {
        {head + code + header, "line 4: no end record"},
        {head + ":03000100060708e7\n" + header + ":00000001ff\n", "line 3: code record out of order"},
        {head + code + ":040008560400481240\n:00000001ff\n",
         "code size in the header differs from the code"},
        {code + ":00000001ff\n",
         "an Intel HEX file without the records of a TQVM image, such as an AVR chip's \".hex\""},
    };
    for (const auto& b : bad) {
        EXPECT_FALSE(tqvm::ParseImage(b.text, image, error)) << b.text;
        EXPECT_EQ(error, b.error);
    }
}
