// The LALR(1) tables of the Vandrel and BasicX grammar, generated from grammar.y at
// build time, in the classic table-driven layout.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// An action base or table entry that holds nothing.
constexpr int16_t NoParseEntry = -32768;

struct ParseTables {
    const int16_t* translate;  // token code to terminal number
    int32_t translateCount;
    const int16_t* ruleLeft;       // nonterminal of each rule
    const int16_t* ruleLength;     // right-hand symbols of each rule
    const int16_t* ruleAction;     // per rule, its action's number + 1; 0 without one
    const int16_t* defaultAction;  // rule to reduce per state, 0 = error
    const int16_t* defaultGoto;    // target state per nonterminal
    const int16_t* actionBase;     // per state, NoParseEntry = only the default action
    const int16_t* gotoBase;       // per nonterminal
    const int16_t* table;          // shift (> 0), reduce (< 0), 0 or NoParseEntry = error
    const int16_t* check;
    int32_t finalState;
    int32_t lastIndex;               // of table and check
    int32_t terminalCount;           // the first nonterminal's number
    int32_t ruleCount;               // entries of ruleLeft and ruleLength
    const char* const* symbolNames;  // by symbol number; a token's text in double quotes
};

extern const ParseTables GrammarTables;

// The generator's own "nothing here" value replaced by NoParseEntry.
template <size_t N>
constexpr std::array<int16_t, N> MarkNoEntries(const int16_t (&raw)[N], int32_t none) {
    std::array<int16_t, N> marked{};
    for (size_t i = 0; i < N; i++) marked[i] = raw[i] == none ? NoParseEntry : raw[i];
    return marked;
}

// Per rule, its place in the list + 1, 0 for a rule the list does not name: the actions
// are numbered densely, so that the switch over them is one jump table.
template <size_t Rules, size_t N>
constexpr std::array<int16_t, Rules> NumberRules(const int16_t (&listed)[N]) {
    std::array<int16_t, Rules> numbered{};
    for (size_t i = 0; i < N; i++)
        numbered[static_cast<size_t>(listed[i])] = static_cast<int16_t>(i + 1);
    return numbered;
}
