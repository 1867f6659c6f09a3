// Faults of the compiler itself: a child process installs the handlers, faults, and
// must end with status 1 and the one line that names the fault.
#include "compiler/core/exceptions.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "testing/support/messages.h"
#include "testing/support/process.h"

namespace {

// Runs fault in a child with the handlers installed.
vdtest::RunResult RunFault(void (*fault)()) {
    // The handlers are installed inside the child, before the fault, so the test process keeps its
    // own and survives the crash.
    return vdtest::RunInChild([fault] {
        TranslateSeException();
        fault();
    });
}

volatile int sink;
// Volatile keeps the compiler from working out the recursion's end. At over 512 bytes a frame, 1
// << 30 levels need more than 512 GiB, so the stack runs out first.
volatile int depthLimit = 1 << 30;

int Recurse(int depth) {
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    // Adding frame[0] after the call returns keeps this from being a tail call that could become a
    // loop using no stack.
    return depth < depthLimit ? Recurse(depth + 1) + frame[0] : 0;
}

std::string Printed(uint32_t code) {
    return vdtest::Capture([&](FILE* stream) { PrintExceptionCode(stream, code); });
}

struct FaultCase {
    const char* name;
    void (*fault)();
    const char* line;
};

const FaultCase Faults[] = {
    {"bad address", [] { *reinterpret_cast<volatile int*>(uintptr_t{16}) = 1; },
     "Internal error: exception: access violation\n"},
    {"stack overflow", [] { sink = Recurse(0); }, "Internal error: exception: stack overflow\n"},
    {"illegal instruction", [] { raise(SIGILL); },
     "Internal error: exception: illegal instruction\n"},
};

TEST(DriverExceptions, FaultsEndWithOneLineAndStatusOne) {
    for (const FaultCase& c : Faults) {
        vdtest::RunResult run = RunFault(c.fault);
        EXPECT_EQ(1, run.status) << c.name;
        // The whole error output is compared, so a second line from a nested fault would fail too.
        EXPECT_EQ(c.line, run.err) << c.name;
    }
}

// No signal is raised here; the codes are mapped and printed directly. With nearStack set, a
// SIGSEGV is reported as stack overflow, and a signal without a name falls back to its number.
TEST(DriverExceptions, CodesAndNames) {
    struct {
        int signal, code;
        bool nearStack;
        const char* line;
    } cases[] = {
        {SIGFPE, FPE_INTDIV, false, "Internal error: exception: int divide_by_zero\n"},
        {SIGFPE, FPE_FLTOVF, false, "Internal error: exception: flt overflow\n"},
        {SIGBUS, BUS_ADRALN, false, "Internal error: exception: datatype misalignment\n"},
        {SIGSEGV, SEGV_MAPERR, true, "Internal error: exception: stack overflow\n"},
        {SIGHUP, 0, false, "Internal error: exception 0x0000\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.line, Printed(ExceptionCodeOf(c.signal, c.code, c.nearStack)));
    // The number is padded to at least four hex digits but not cut: 0 gives 0x0000, this one all
    // seven.
    EXPECT_EQ("Internal error: exception 0x1234567\n", Printed(0x1234567));
}

}  // namespace
