#include "compiler/core/exceptions.h"

#include <csignal>
#include <initializer_list>
#include <pthread.h>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "common/util/process.h"

namespace {

struct ExceptionName {
    uint32_t code;
    const char* name;
};

const ExceptionName ExceptionNames[] = {
    {0x80000001, "guard page"},
    {0x80000002, "datatype misalignment"},
    {0x80000003, "breakpoint"},
    {0x80000004, "single step"},
    {0xC0000005, "access violation"},
    {0xC0000006, "in page error"},
    {0xC0000008, "invalid handle"},
    {0xC000001D, "illegal instruction"},
    {0xC0000025, "noncontinuable exception"},
    {0xC0000026, "invalid disposition"},
    {0xC000008C, "array bounds exceeded"},
    {0xC000008D, "flt denormal operand"},
    {0xC000008E, "flt divide by zero"},
    {0xC000008F, "flt inexactresult"},
    {0xC0000090, "flt invalid operation"},
    {0xC0000091, "flt overflow"},
    {0xC0000092, "flt stack_check"},
    {0xC0000093, "flt underflow"},
    {0xC0000094, "int divide_by_zero"},
    {0xC0000095, "int overflow"},
    {0xC0000096, "priveleged instruction"},
    {0xC00000FD, "stack overflow"},
};

size_t Append(char* line, size_t n, const char* text) {
    while (*text) line[n++] = *text++;
    return n;
}

// "Internal error: exception: <name>" or "... exception 0x<hex>", at least four digits;
// no library formatting, so that the fault handler may use it.
size_t FormatExceptionLine(char* line, uint32_t code) {
    for (const ExceptionName& entry : ExceptionNames) {
        if (entry.code == code)
            return Append(line,
                          Append(line, Append(line, 0, "Internal error: exception: "), entry.name),
                          "\n");
    }
    size_t n = Append(line, 0, "Internal error: exception 0x");
    int digits = 8;
    while (digits > 4 && !(code >> ((digits - 1) * 4))) --digits;
    for (int i = digits - 1; i >= 0; --i) line[n++] = "0123456789abcdef"[(code >> (i * 4)) & 0xF];
    return Append(line, n, "\n");
}

// The lowest address the main stack may grow to, taken when the handlers are installed.
uintptr_t stackLimit = 0;

// A fault this close below the stack limit is taken for a stack overflow.
constexpr uintptr_t StackGuardSpan = 1 << 20;

void OnFault(int signal, siginfo_t* info, void*) {
    auto address = reinterpret_cast<uintptr_t>(info->si_addr);
    bool nearStack = stackLimit && address < stackLimit + StackGuardSpan &&
                     address + StackGuardSpan > stackLimit;
    // Only async-signal-safe calls here: the line is built by hand and written directly.
    char line[80];
    size_t n = FormatExceptionLine(line, ExceptionCodeOf(signal, info->si_code, nearStack));
    [[maybe_unused]] ssize_t written = write(STDERR_FILENO, line, n);
    // The outputs half written go too, as on any other end.
    RunTerminationCleanup();
    _exit(1);
}

// The lowest address of the calling thread's stack (the main thread's as its limit lets
// it grow); 0 when unknown.
uintptr_t StackLimitOfThisThread() {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
    void* lowest = nullptr;
    size_t size = 0;
    const bool known = pthread_attr_getstack(&attributes, &lowest, &size) == 0;
    pthread_attr_destroy(&attributes);
    return known ? reinterpret_cast<uintptr_t>(lowest) : 0;
}

}  // namespace

uint32_t ExceptionCodeOf(int signal, int code, bool addressNearStack) {
    switch (signal) {
    case SIGSEGV: return addressNearStack ? ExcStackOverflow : ExcAccessViolation;
    case SIGBUS: return code == BUS_ADRALN ? ExcMisalignment : ExcInPageError;
    case SIGILL:
        return code == ILL_PRVOPC || code == ILL_PRVREG ? ExcPrivileged : ExcIllegalInstruction;
    case SIGTRAP: return code == TRAP_TRACE ? ExcSingleStep : ExcBreakpoint;
    case SIGFPE:
        switch (code) {
        case FPE_INTDIV: return ExcIntDivideByZero;
        case FPE_INTOVF: return ExcIntOverflow;
        case FPE_FLTDIV: return ExcFltDivideByZero;
        case FPE_FLTOVF: return ExcFltOverflow;
        case FPE_FLTUND: return ExcFltUnderflow;
        case FPE_FLTRES: return ExcFltInexact;
        case FPE_FLTSUB: return ExcFltDenormal;
        default: return ExcFltInvalid;
        }
    default: return 0;
    }
}

void PrintExceptionCode(FILE* stream, uint32_t code) {
    char line[80];
    fwrite(line, 1, FormatExceptionLine(line, code), stream);
}

void TranslateSeException() {
    static char alternateStack[1 << 16];
    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);
    stackLimit = StackLimitOfThisThread();

    struct sigaction action {};
    action.sa_sigaction = OnFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP})
        sigaction(signal, &action, nullptr);
}

void DropAlternateStack() {
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
}
