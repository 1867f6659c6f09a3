/*
 * Turns a comma-separated list of names into on/off flags and back, the flag at each index
 * belonging to the name at the same index.
 */
#include "testing/difftest/groups.h"

#include <algorithm>

namespace difftest {

bool ParseGroupList(const std::string& text, std::span<const char* const> names, std::span<bool> on,
                    std::string& bad) {
    // Entries apply from left to right, so a later one wins: "all,-single" leaves out single,
    // "-single,all" has everything on.
    std::fill(on.begin(), on.end(), false);
    // every name counts, an empty one too: "all,,-single" is a mistake, not "all,-single"
    for (size_t start = 0; start <= text.size();) {
        const size_t comma = std::min(text.find(',', start), text.size());
        std::string name = text.substr(start, comma - start);
        // After the last name comma is the size, so start passes it and the loop ends.
        start = comma + 1;
        const bool off = !name.empty() && name[0] == '-';
        if (off) name.erase(0, 1);
        if (name == "all") {
            std::fill(on.begin(), on.end(), !off);
            continue;
        }
        const auto found =
            std::find_if(names.begin(), names.end(), [&](const char* n) { return name == n; });
        if (found == names.end()) {
            bad = name;
            return false;
        }
        on[static_cast<size_t>(found - names.begin())] = !off;
    }
    return true;
}

std::string GroupList(std::span<const char* const> names, std::span<const bool> on) {
    std::string text;
    for (size_t g = 0; g < names.size(); g++)
        if (on[g]) text += (text.empty() ? "" : ",") + std::string(names[g]);
    return text;
}

}  // namespace difftest
