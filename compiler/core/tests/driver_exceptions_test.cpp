// Faults of the compiler itself: a child process installs the handlers, faults, and
// must end with status 1 and the one line that names the fault.
#include "compiler/core/exceptions.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

namespace {

// Runs fault in a child with the handlers installed; answers its status and stderr.
std::pair<int, std::string> RunFault(void (*fault)()) {
    int pipeEnds[2];
    EXPECT_EQ(0, pipe(pipeEnds));
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeEnds[1], 2);
        close(pipeEnds[0]);
        TranslateSeException();
        fault();
        _exit(0);
    }
    close(pipeEnds[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, n);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

volatile int sink;
volatile int depthLimit = 1 << 30;

int Recurse(int depth) {
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    return depth < depthLimit ? Recurse(depth + 1) + frame[0] : 0;
}

std::string Printed(uint32_t code) {
    char* text = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&text, &size);
    PrintExceptionCode(stream, code);
    fclose(stream);
    std::string line(text);
    free(text);
    return line;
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
        auto [status, text] = RunFault(c.fault);
        EXPECT_EQ(1, status) << c.name;
        EXPECT_EQ(c.line, text) << c.name;
    }
}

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
    EXPECT_EQ("Internal error: exception 0x1234567\n", Printed(0x1234567));
}

}  // namespace
