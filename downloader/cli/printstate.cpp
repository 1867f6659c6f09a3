#include "downloader/cli/printstate.h"

namespace {

// Marks per line before the percentage ends it.
const uint32_t kMarksPerLine = 73;

bool Silent(const PrintState* s) { return s->quiet || !s->stream; }

// Ends a line of marks with the percentage done.
void PrintPercent(PrintState* s, uint32_t done, uint32_t total) {
    if (total != 0) {
        // Signed 32-bit arithmetic, as the percentage has always been computed.
        int32_t percent = static_cast<int32_t>(done * 100u + 50u) / static_cast<int32_t>(total);
        fprintf(s->stream, " %u%%", static_cast<uint32_t>(percent));
    }
    fputc('\n', s->stream);
    s->marks = 0;
}

}  // namespace

int32_t PrintMessageCB(const char* text, void* state) {
    PrintState* s = static_cast<PrintState*>(state);
    if (Silent(s)) return 0;
    // The marks stay counted: the completion call still closes their line.
    if (s->marks > 0) fputc('\n', s->stream);
    fprintf(s->stream, "%s\n", text);
    fflush(s->stream);
    return 0;
}

int32_t PrintProgressCB(uint32_t done, uint32_t total, uint32_t retried, void* state) {
    PrintState* s = static_cast<PrintState*>(state);
    if (Silent(s)) return 1;
    if ((done & s->markMask) == 0) {
        // A mark tells whether records needed retries since the last one.
        fputc(retried == s->retried ? '.' : '!', s->stream);
        s->retried = retried;
        if (++s->marks == kMarksPerLine) PrintPercent(s, done, total);
    } else if (done == total && s->marks > 0) {
        fputs(" 100%\n", s->stream);
        s->marks = 0;
    }
    fflush(s->stream);
    return 1;
}
