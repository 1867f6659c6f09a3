// The bytes a real chip would not have carried between the program and the terminal (or
// from a port back into itself), counted by what kept each and told once when the run ends.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace avrsim {

class Losses {
public:
    // Bytes lost for the reason: the words after "N bytes", such as "written with the
    // transmitter off".
    void Add(const std::string& reason, unsigned bytes = 1);
    bool Any() const { return !counts_.empty(); }
    // One line a reason, in the order they first happened.
    void Report(FILE* out) const;

private:
    std::vector<std::pair<std::string, unsigned>> counts_;
};

// A speed as a terminal names it: the whole number of baud.
std::string Baud(double rate);

}  // namespace avrsim
