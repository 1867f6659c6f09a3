// Keyword tables of the tokenizer: arrays, each ended by a row named "\x7f", whose words
// are found without regard to case through an index by hash.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/util/dtype.h"
#include "compiler/core/flagwords.h"

class ParserBase;

// Context bits of a row.
enum KeywordContext : uint16_t {
    KwReserved = 0x01,  // reserved word without meaning
    KwKeyword = 0x02,
    KwDirective = 0x10,  // conditional-compilation directive
};

// Conditions of a row.
enum KeywordFlag : uint16_t {
    KwNotBasicX = 0x001,
    KwNativeOnly = 0x020,  // code type C or C++
    KwClasses = 0x040,     // option OptObjects
    KwReferences = 0x080,  // option OptReferences
    KwNamespaces = 0x100,  // option OptNamespaces or OptObjects
};

struct Keyword {
    const char* name;
    uint16_t context;
    int32_t token;
    uint16_t flags;
};

struct KeywordTable {
    const Keyword* rows;
    int32_t count;          // without the end row
    const uint16_t* slots;  // the index: a row number + 1, or 0 for an empty slot
    const uint32_t* keys;   // per row, the key of its name (keywords.cpp)
    uint32_t slotMask;      // the slot count - 1
    int32_t longest;        // the length of the longest name
};

extern const KeywordTable MainKeywords;
extern const KeywordTable PreprocessorWords;
extern const KeywordTable EndWords;
extern const KeywordTable PragmaWords;
extern const KeywordTable OptionWords;
extern const KeywordTable MemberAttributes;
extern const KeywordTable AccessWords;

// Names are found without regard to case: each table has an open-addressed index, built
// by the compiler, that holds a row number + 1 or 0, and the key of each row. A word's key
// is its length and its first, middle and last letters folded, so that a lookup reads only
// those; a probe compares keys, and the names only where the keys agree, so that a word
// that is no keyword (most are names) costs the key and a probe or two. The lookup is
// inline: the tokenizer asks it for nearly every word.
namespace keyword_index {

// Each byte folded to upper case, by one load instead of a test per byte.
inline constexpr std::array<uint8_t, 256> Folded = [] {
    std::array<uint8_t, 256> table{};
    for (size_t c = 0; c < table.size(); c++) table[c] = FoldUpper(static_cast<unsigned char>(c));
    return table;
}();

constexpr uint32_t Fold(char c) { return Folded[static_cast<unsigned char>(c)]; }

constexpr uint32_t KeyOf(std::string_view word) {
    const size_t n = word.size();
    return Fold(word[0]) | Fold(word[n / 2]) << 8 | Fold(word[n - 1]) << 16 |
           static_cast<uint32_t>(n) << 24;
}

// The first slot to probe for a key.
constexpr uint32_t SlotOf(uint32_t key) { return (key * 2654435761u) >> 16; }

// The word equals name but for case.
constexpr bool SameFolded(std::string_view word, const char* name) {
    for (const char c : word) {
        if (!*name || Fold(c) != Fold(*name)) return false;
        ++name;
    }
    return !*name;
}

}  // namespace keyword_index

// The row of word in table by name alone; a word longer than every name has none.
inline const Keyword* FindKeywordRow(std::string_view word, const KeywordTable& table) {
    using namespace keyword_index;
    if (word.empty() || static_cast<int32_t>(word.size()) > table.longest) return nullptr;
    const uint32_t key = KeyOf(word);
    for (uint32_t slot = SlotOf(key) & table.slotMask; const uint32_t taken = table.slots[slot];
         slot = (slot + 1) & table.slotMask) {
        if (table.keys[taken - 1] != key) continue;
        const Keyword& row = table.rows[taken - 1];
        if (SameFolded(word, row.name)) return &row;
    }
    return nullptr;
}

// The conditions of a row's flags against the language, code type and options.
bool KeywordConditionsHold(const Keyword& row, const ParserBase* parser, bool basicxMode);

// The row of word when its context and conditions allow it, else null. A row without
// conditions is found whatever the context; the parser's code type and options are read
// only for a row with conditions.
inline const Keyword* LookupKeyword(const ParserBase* parser, std::string_view word,
                                    uint16_t contextMask, const KeywordTable& table,
                                    bool basicxMode) {
    const Keyword* row = FindKeywordRow(word, table);
    if (!row || row->flags == 0) return row;
    if (!(row->context & contextMask)) return nullptr;
    return KeywordConditionsHold(*row, parser, basicxMode) ? row : nullptr;
}
inline const Keyword* LookupKeyword(const ParserBase* parser, const char* word,
                                    uint16_t contextMask, const KeywordTable& table,
                                    bool basicxMode) {
    return word ? LookupKeyword(parser, std::string_view(word), contextMask, table, basicxMode)
                : nullptr;
}
// The token of a preprocessor word, or TokNone.
int32_t LookupPreprocessorWord(std::string_view word);
// The row of word in table by name alone; a null word has none.
inline const Keyword* FindKeywordRow(const char* word, const KeywordTable& table) {
    return word ? FindKeywordRow(std::string_view(word), table) : nullptr;
}

// "is "Fro" a misspelt For?" for a name spelt near a keyword that starts a statement: such
// a keyword, misspelt, is read as a name (most often a call's); else empty.
std::string MisspeltStatementHint(std::string_view name);
// The same for the keywords that start a program element outside a procedure.
std::string MisspeltElementHint(std::string_view name);
