// Processor faults of the compiler itself (bad memory access, illegal instruction,
// arithmetic traps, stack overflow) end the run with one "Internal error" line and
// status 1 instead of a core dump.
#pragma once

#include <cstdint>
#include <cstdio>

// Fault codes, named after the processor exceptions they stand for.
enum ExceptionCode : uint32_t {
    ExcGuardPage = 0x80000001,
    ExcMisalignment = 0x80000002,
    ExcBreakpoint = 0x80000003,
    ExcSingleStep = 0x80000004,
    ExcAccessViolation = 0xC0000005,
    ExcInPageError = 0xC0000006,
    ExcIllegalInstruction = 0xC000001D,
    ExcFltDenormal = 0xC000008D,
    ExcFltDivideByZero = 0xC000008E,
    ExcFltInexact = 0xC000008F,
    ExcFltInvalid = 0xC0000090,
    ExcFltOverflow = 0xC0000091,
    ExcFltUnderflow = 0xC0000093,
    ExcIntDivideByZero = 0xC0000094,
    ExcIntOverflow = 0xC0000095,
    ExcPrivileged = 0xC0000096,
    ExcStackOverflow = 0xC00000FD,
};

// Installs the fault handlers (on an alternate stack, so a stack overflow is caught too);
// the thread that calls it is the one whose stack overflow is recognised.
void TranslateSeException();
// The calling thread, about to end, stops using the alternate stack, which belongs to
// the process and must outlive it.
void DropAlternateStack();
// One line for a fault code.
void PrintExceptionCode(FILE* stream, uint32_t code);
// The fault code of a signal and its si_code; addressNearStack marks a SIGSEGV just
// below the stack.
uint32_t ExceptionCodeOf(int signal, int code, bool addressNearStack);
