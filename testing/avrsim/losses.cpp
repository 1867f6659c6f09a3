/*
 * Merges losses by exact reason text, so a repeated reason raises one count.
 */
#include "losses.h"

#include <cmath>

namespace avrsim {

void Losses::Add(const std::string& reason, unsigned bytes) {
    // PinConsole::Finish may pass zero; storing it would make Any() true.
    if (bytes == 0) return;
    for (auto& [text, count] : counts_)
        if (text == reason) {
            count += bytes;
            return;
        }
    counts_.emplace_back(reason, bytes);
}

void Losses::Report(FILE* out) const {
    for (const auto& [text, count] : counts_)
        std::fprintf(out, "avrsim: %u byte%s %s\n", count, count == 1 ? "" : "s", text.c_str());
}

// Halves round away from zero: 9615.5 gives "9616".
std::string Baud(double rate) { return std::to_string(std::llround(rate)); }

}  // namespace avrsim
