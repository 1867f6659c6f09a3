// Keyword tables of the tokenizer: arrays, each ended by a row named "\x7f", whose words
// are found without regard to case through an index by hash.
#pragma once

#include <cstdint>
#include <string_view>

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

// The row of word when its context and conditions allow it, else null. A row without
// conditions is found whatever the context; the parser's code type and options are read
// only for a row with conditions.
const Keyword* LookupKeyword(const ParserBase* parser, std::string_view word, uint16_t contextMask,
                             const KeywordTable& table, bool basicxMode);
inline const Keyword* LookupKeyword(const ParserBase* parser, const char* word,
                                    uint16_t contextMask, const KeywordTable& table,
                                    bool basicxMode) {
    return word ? LookupKeyword(parser, std::string_view(word), contextMask, table, basicxMode)
                : nullptr;
}
// The token of a preprocessor word, or TokNone.
int32_t LookupPreprocessorWord(std::string_view word);
// The row of word in table by name alone; a null word has none.
const Keyword* FindKeywordRow(std::string_view word, const KeywordTable& table);
inline const Keyword* FindKeywordRow(const char* word, const KeywordTable& table) {
    return word ? FindKeywordRow(std::string_view(word), table) : nullptr;
}
