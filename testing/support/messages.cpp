/*
 * Strips the closing count from a printed report by looking at its last line alone.
 */
#include "testing/support/messages.h"

#include <cctype>

namespace vdtest {

std::string WithoutCount(std::string report) {
    // The search begins before the final newline, which would otherwise be taken for the start of
    // an empty last line.
    const size_t last = report.rfind('\n', report.size() >= 2 ? report.size() - 2 : 0);
    const size_t start = last == std::string::npos ? 0 : last + 1;
    size_t word = start;
    while (word < report.size() && std::isdigit(static_cast<unsigned char>(report[word]))) word++;
    if (word > start &&
        (report.compare(word, 6, " error") == 0 || report.compare(word, 8, " warning") == 0))
        report.erase(start);
    return report;
}

}  // namespace vdtest
