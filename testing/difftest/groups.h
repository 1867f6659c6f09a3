// The feature groups of a campaign of the differential tester, switched on and off by
// name: both kinds of campaign (items and whole programs) read and print their lists so.
#pragma once

#include <span>
#include <string>

namespace difftest {

// Switches `on` (a flag per name of `names`) from none as the list says: "all", or names
// separated by commas, "-name" leaving one out. False with the unknown name in `bad`.
bool ParseGroupList(const std::string& text, std::span<const char* const> names, std::span<bool> on,
                    std::string& bad);

// The names of the groups that are on, separated by commas.
std::string GroupList(std::span<const char* const> names, std::span<const bool> on);

}  // namespace difftest
