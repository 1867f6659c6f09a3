// Items of the sub-byte group: Bit and Nibble variables and arrays, and aliases laid over
// them and over wider variables (on a whole variable, on an element, as arrays, in chains),
// written by assignments that wrap, through elements with constant and varying indexes and
// by reference, and read back through another name; and Bit, Nibble and Byte members of a
// structure, written directly and through the structure or an element passed by reference.
// The generator runs every statement on a model of the bits, so each item knows the line it
// must print.
#pragma once

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace difftest {

struct SubByteCase {
    std::vector<std::string> moduleLines;  // declarations at module level
    std::vector<std::string> setUpLines;   // values the program gets at run time
    std::string procedures;                // the Subs and Functions its statements call
    std::vector<std::string> localLines;   // declarations of its own Sub
    std::vector<std::string> body;         // the statements of its own Sub
    std::string printed;                   // the print list of its value line
    std::string expected;                  // what that line shows
    std::set<std::string> features;
};

// The case of item `id`, drawn from `rng`.
SubByteCase MakeSubByteCase(std::mt19937_64& rng, int id);

}  // namespace difftest
