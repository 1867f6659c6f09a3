/*
 * Both lookups rebuild a sorted, duplicate-free set of names from the simulator's table on each
 * call.
 */
#include "chips.h"

#include <simavr/sim_avr.h>

#include <algorithm>
#include <cctype>
#include <set>

// The simulator's table of the chips it can make, ended by a null entry.
extern "C" avr_kind_t* avr_kind[];

namespace avrsim {
namespace {

std::set<std::string> Names() {
    std::set<std::string> names;
    // Unfilled name slots are null, and a std::string cannot be made from null.
    for (avr_kind_t** kind = avr_kind; *kind; kind++)
        for (const char* name : (*kind)->names)
            if (name) names.insert(name);
    return names;
}

}  // namespace

std::string SimulatorChip(const std::string& name) {
    std::string lower = name;
    // Only the request is lowered, so table names match only in lower case.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::set<std::string> names = Names();
    if (names.count(lower)) return lower;
    // The exact name went first, so a listed name keeps its final a; otherwise attiny84a is tried
    // as attiny84.
    if (lower.size() > 1 && lower.back() == 'a' && names.count(lower.substr(0, lower.size() - 1)))
        return lower.substr(0, lower.size() - 1);
    return "";
}

std::string KnownChips() {
    std::string list;
    for (const std::string& name : Names()) list += (list.empty() ? "" : ", ") + name;
    return list;
}

}  // namespace avrsim
