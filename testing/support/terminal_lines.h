// The console bytes of a device program, as the runners that stand in for a device write
// them. A program that ends its lines with CR alone (PBasic's DEBUG ... CR) would write each
// line over the last on a terminal: there every CR starts a new line, and a LF right after
// it adds none. Anywhere else (a pipe, a file, the tests) the bytes pass unchanged.
#pragma once

#include <cstdio>

#include <unistd.h>

namespace vdtest {

class TerminalLines {
public:
    explicit TerminalLines(FILE* out) : out_(out), terminal_(isatty(fileno(out)) == 1) {}

    // Writes one console byte, and after a CR on a terminal the new line it starts.
    void Put(unsigned char byte) {
        const bool afterCr = afterCr_;
        afterCr_ = terminal_ && byte == '\r';
        if (afterCr && byte == '\n') return;
        std::fputc(byte, out_);
        if (afterCr_) std::fputc('\n', out_);
    }

private:
    FILE* out_;
    bool terminal_;
    bool afterCr_ = false;
};

}  // namespace vdtest
