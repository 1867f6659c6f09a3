/*
 * Defines the tokenizer's keyword tables and builds, at compile time, the hash index and row keys
 * that make a word cheap to find. Plain row arrays go through IndexOf and KeysOf, and TableOf
 * binds rows, slots and keys into the KeywordTable that the inline lookups probe. Building and
 * probing must agree on key, first slot, mask and step, or a listed word would not be found.
 * Conditions on a row are tested afterwards, against the parser's language, code type and options.
 * Two separate word lists serve the hints for misspelt keywords.
 */
#include "compiler/front/keywords.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <string>
#include <vector>

#include "common/util/dtype.h"
#include "common/util/strings.h"
#include "compiler/core/code.h"
#include "compiler/front/parserbase.h"
#include "compiler/front/tokens.h"

namespace {

// The row that closes a table. The loops below stop one short of the array size, so an array
// without it would lose its last real keyword from the index, the keys and the count.
#define END_ROW \
    { "\x7f", 0, 0, 0 }

// Reserved words have token 0 and no conditions, so LookupKeyword returns their row in any
// context; a found row is therefore not yet a usable token. The alphabetical order is for the
// reader, since lookups go through the index. A dotted word such as console.write is a single row
// and matches only when the caller passes the whole text, dot included.
constexpr Keyword MainRows[] = {
    {"abstract", KwKeyword, 390, KwNotBasicX | KwClasses},
    {"alias", KwKeyword, 470, KwNotBasicX},
    {"and", KwKeyword, 509, 0},
    {"array", KwReserved, 0, 0},
    {"as", KwKeyword, 581, 0},
    {"atomic", KwKeyword, 498, 0},
    {"attribute", KwKeyword, 576, KwNotBasicX},
    {"based", KwKeyword, 471, KwNotBasicX},
    {"bit", KwKeyword, 408, KwNotBasicX},
    {"boolean", KwKeyword, 410, 0},
    {"boundedstring", KwKeyword, 421, KwNotBasicX},
    {"byref", KwKeyword, 574, 0},
    {"byte", KwKeyword, 411, 0},
    {"bytealign", KwKeyword, 569, KwNotBasicX},
    {"bytetabledata", KwKeyword, 431, KwNotBasicX},
    {"bytetabledatarw", KwKeyword, 432, KwNotBasicX},
    {"bytevectordata", KwKeyword, 423, 0},
    {"bytevectordatarw", KwKeyword, 424, 0},
    {"byval", KwKeyword, 573, 0},
    {"call", KwKeyword, 467, 0},
    {"calltask", KwKeyword, 468, 0},
    {"case", KwKeyword, 478, 0},
    {"ccur", KwReserved, 0, 0},
    {"cdate", KwReserved, 0, 0},
    {"cdec", KwReserved, 0, 0},
    {"class", KwKeyword, 385, KwNotBasicX | KwClasses},
    {"close", KwReserved, 0, 0},
    {"console.write", KwKeyword, 480, 0},
    {"console.writeline", KwKeyword, 481, 0},
    {"const", KwKeyword, 561, 0},
    {"currency", KwReserved, 0, 0},
    {"cvar", KwReserved, 0, 0},
    {"cverr", KwReserved, 0, 0},
    {"date", KwReserved, 0, 0},
    {"debug.print", KwKeyword, 479, 0},
    {"declare", KwKeyword, 380, KwNotBasicX},
    {"defbool", KwReserved, 0, 0},
    {"defbyte", KwReserved, 0, 0},
    {"defcur", KwReserved, 0, 0},
    {"defdate", KwReserved, 0, 0},
    {"defdbl", KwReserved, 0, 0},
    {"defdec", KwReserved, 0, 0},
    {"defint", KwReserved, 0, 0},
    {"deflng", KwReserved, 0, 0},
    {"defobj", KwReserved, 0, 0},
    {"defsng", KwReserved, 0, 0},
    {"defstr", KwReserved, 0, 0},
    {"defvar", KwReserved, 0, 0},
    {"dim", KwKeyword, 469, 0},
    {"do", KwKeyword, 456, 0},
    {"doevents", KwReserved, 0, 0},
    {"double", KwKeyword, 417, 0},
    {"each", KwReserved, 0, 0},
    {"else", KwKeyword, 460, 0},
    {"elseif", KwKeyword, 461, 0},
    {"end", KwKeyword, 384, 0},
    {"enum", KwKeyword, 501, 0},
    {"eqv", KwReserved, 0, 0},
    {"erase", KwReserved, 0, 0},
    {"exit", KwKeyword, 474, 0},
    {"extends", KwKeyword, 401, KwNotBasicX | KwClasses},
    {"final", KwKeyword, 391, KwNotBasicX | KwClasses},
    {"for", KwKeyword, 462, 0},
    {"function", KwKeyword, 382, 0},
    {"get", KwReserved, 0, 0},
    {"gosub", KwReserved, 0, 0},
    {"goto", KwKeyword, 476, 0},
    {"if", KwKeyword, 458, 0},
    {"imp", KwReserved, 0, 0},
    {"imports", KwKeyword, 579, 0},
    {"in", KwReserved, 0, 0},
    {"includes", KwKeyword, 402, KwNotBasicX | KwClasses},
    {"input", KwReserved, 0, 0},
    {"int", KwReserved, 0, 0},
    {"integer", KwKeyword, 412, 0},
    {"integertabledata", KwKeyword, 433, 0},
    {"integertabledatarw", KwKeyword, 434, 0},
    {"integervectordata", KwKeyword, 425, KwNotBasicX},
    {"integervectordatarw", KwKeyword, 426, KwNotBasicX},
    {"is", KwKeyword, 580, 0},
    {"isr", KwKeyword, 383, KwNativeOnly},
    {"lbound", KwReserved, 0, 0},
    {"let", KwReserved, 0, 0},
    {"like", KwReserved, 0, 0},
    {"lock", KwReserved, 0, 0},
    {"long", KwKeyword, 414, 0},
    {"longtabledata", KwKeyword, 435, 0},
    {"longtabledatarw", KwKeyword, 436, 0},
    {"longvectordata", KwKeyword, 427, KwNotBasicX},
    {"longvectordatarw", KwKeyword, 428, KwNotBasicX},
    {"loop", KwKeyword, 457, 0},
    {"lset", KwReserved, 0, 0},
    {"me", KwReserved, 0, 0},
    {"mod", KwKeyword, 503, 0},
    {"module", KwKeyword, 578, 0},
    {"namespace", KwKeyword, 404, KwNotBasicX | KwNamespaces},
    {"new", KwKeyword, 564, 0},
    {"next", KwKeyword, 466, 0},
    {"nibble", KwKeyword, 409, KwNotBasicX},
    {"not", KwKeyword, 504, 0},
    {"open", KwReserved, 0, 0},
    {"option", KwKeyword, 258, 0},
    {"or", KwKeyword, 510, 0},
    {"persistent", KwKeyword, 571, KwNotBasicX},
    {"persistentboolean", KwKeyword, 441, 0},
    {"persistentbyte", KwKeyword, 442, 0},
    {"persistentinteger", KwKeyword, 443, 0},
    {"persistentlong", KwKeyword, 444, 0},
    {"persistentsingle", KwKeyword, 445, 0},
    {"persistentstring", KwKeyword, 446, KwNotBasicX},
    {"persistentstructure", KwKeyword, 447, KwNotBasicX},
    {"persistenttype", KwKeyword, 448, KwNotBasicX},
    {"preserve", KwReserved, 0, 0},
    {"print", KwReserved, 0, 0},
    {"private", KwKeyword, 566, 0},
    {"progmem", KwKeyword, 572, KwNotBasicX},
    {"protected", KwKeyword, 392, KwNotBasicX | KwClasses},
    {"public", KwKeyword, 567, 0},
    {"put", KwReserved, 0, 0},
    {"redim", KwReserved, 0, 0},
    {"reference", KwKeyword, 407, KwNotBasicX | KwReferences},
    {"register", KwKeyword, 483, 0},
    {"rem", KwReserved, 0, 0},
    {"resume", KwReserved, 0, 0},
    {"return", KwReserved, 0, 0},
    {"rset", KwReserved, 0, 0},
    {"seek", KwReserved, 0, 0},
    {"select", KwKeyword, 477, 0},
    {"set", KwKeyword, 420, 0},
    {"sgn", KwReserved, 0, 0},
    {"single", KwKeyword, 416, 0},
    {"singletabledata", KwKeyword, 437, 0},
    {"singletabledatarw", KwKeyword, 438, 0},
    {"singlevectordata", KwKeyword, 429, KwNotBasicX},
    {"singlevectordatarw", KwKeyword, 430, KwNotBasicX},
    {"sizeof", KwKeyword, 586, 0},
    {"spc", KwReserved, 0, 0},
    {"static", KwKeyword, 568, KwNotBasicX},
    {"step", KwKeyword, 465, 0},
    {"stop", KwReserved, 0, 0},
    {"string", KwKeyword, 418, 0},
    {"stringtabledata", KwKeyword, 439, KwNotBasicX},
    {"stringvectordata", KwKeyword, 440, KwNotBasicX},
    {"structure", KwKeyword, 499, KwNotBasicX},
    {"sub", KwKeyword, 381, 0},
    {"tab", KwReserved, 0, 0},
    {"then", KwKeyword, 459, 0},
    {"to", KwKeyword, 463, 0},
    {"type", KwKeyword, 502, KwNotBasicX},
    {"ubound", KwReserved, 0, 0},
    {"union", KwKeyword, 500, KwNotBasicX},
    {"unlock", KwReserved, 0, 0},
    {"unsignedinteger", KwKeyword, 413, 0},
    {"unsignedlong", KwKeyword, 415, 0},
    {"until", KwKeyword, 473, 0},
    {"variant", KwReserved, 0, 0},
    {"vb_name", KwKeyword, 577, 0},
    {"version", KwKeyword, 257, 0},
    {"volatile", KwKeyword, 570, KwNotBasicX},
    {"wend", KwKeyword, 475, 0},
    {"while", KwKeyword, 472, 0},
    {"with", KwKeyword, 482, 0},
    {"write", KwReserved, 0, 0},
    {"xor", KwKeyword, 511, 0},
    END_ROW,
};

// A separate table lets a word carry another token here than in MainRows: "if" gives
// TokIfDirective here and 458 there. No row has conditions, so a lookup by name alone is enough.
// The KwDirective context sets the conditional-compilation words and define/undef apart from the
// others.
constexpr Keyword PreprocessorRows[] = {
    {"asm", 0, TokAsm, 0},
    {"c", 0, TokC, 0},
    {"define", KwDirective, TokDefine, 0},
    {"else", KwDirective, TokElseDirective, 0},
    {"elseif", KwDirective, TokElseIfDirective, 0},
    {"endasm", 0, TokEndAsm, 0},
    {"endc", 0, TokEndC, 0},
    {"endif", KwDirective, TokEndIfDirective, 0},
    {"error", 0, TokErrorDirective, 0},
    {"if", KwDirective, TokIfDirective, 0},
    {"ifdef", KwDirective, TokIfDef, 0},
    {"ifndef", KwDirective, TokIfNDef, 0},
    {"import", 0, TokImport, 0},
    {"include", 0, TokInclude, 0},
    {"include_path", 0, TokIncludePath, 0},
    {"notice", 0, TokNoticeDirective, 0},
    {"pragma", 0, TokPragma, 0},
    {"undef", KwDirective, TokUndef, 0},
    END_ROW,
};

// These words have tokens of their own, different from those in MainRows: "sub" is 489 here and
// 381 there. Conditions are also set per table, so a word may be restricted here and free in
// MainRows, as "atomic" is.
constexpr Keyword EndRows[] = {
    {"atomic", KwKeyword, 495, KwNotBasicX},
    {"class", KwKeyword, 496, KwNotBasicX | KwClasses},
    {"enum", KwKeyword, 484, 0},
    {"function", KwKeyword, 485, 0},
    {"if", KwKeyword, TokEndIf, 0},
    {"isr", KwKeyword, 490, KwNotBasicX},
    {"module", KwKeyword, 487, 0},
    {"namespace", KwKeyword, 497, KwNotBasicX | KwNamespaces},
    {"select", KwKeyword, 488, 0},
    {"structure", KwKeyword, 492, KwNotBasicX},
    {"sub", KwKeyword, 489, 0},
    {"type", KwKeyword, 494, KwNotBasicX},
    {"union", KwKeyword, 493, KwNotBasicX},
    {"with", KwKeyword, 491, 0},
    END_ROW,
};

// The mixed case is for reading only. Keys and comparisons fold both sides, so "push", "Push" and
// "PUSH" reach the same row.
constexpr Keyword PragmaRows[] = {
    {"Default", 0, TokPragmaDefault, 0},
    {"Off", 0, TokPragmaOff, 0},
    {"On", 0, TokPragmaOn, 0},
    {"Pop", 0, TokPragmaPop, 0},
    {"Push", 0, TokPragmaPush, 0},
    {"Warning", 0, TokPragmaWarning, 0},
    END_ROW,
};

// The words of Option directives; synonyms share a token.
constexpr Keyword OptionRows[] = {
    {"AllocStr", KwKeyword, 259, 0},
    {"Arduino", KwKeyword, 260, 0},
    {"AtnChar", KwKeyword, 261, 0},
    {"Base", KwKeyword, 262, 0},
    {"Basic", KwKeyword, 263, 0},
    {"BasicX", KwKeyword, 264, 0},
    {"bxInputPullUp", KwKeyword, 357, 0},
    {"bxInputTriState", KwKeyword, 358, 0},
    {"bxOutputHigh", KwKeyword, 361, 0},
    {"bxOutputLow", KwKeyword, 600, 0},
    {"C", KwKeyword, 317, 0},
    {"C++", KwKeyword, 318, 0},
    {"CallFunctions", KwKeyword, 265, 0},
    {"Classes", KwKeyword, 266, 0},
    {"CodeLimit", KwKeyword, 270, 0},
    {"CodeType", KwKeyword, 271, 0},
    {"Com1", KwKeyword, 272, 0},
    {"Com10", KwKeyword, 273, 0},
    {"Com11", KwKeyword, 290, 0},
    {"Com12", KwKeyword, 291, 0},
    {"Com1Speed", KwKeyword, 305, 0},
    {"Com2", KwKeyword, 292, 0},
    {"Com3", KwKeyword, 293, 0},
    {"Com4", KwKeyword, 294, 0},
    {"Com5", KwKeyword, 295, 0},
    {"Com6", KwKeyword, 296, 0},
    {"Com7", KwKeyword, 299, 0},
    {"Com8", KwKeyword, 300, 0},
    {"Com9", KwKeyword, 302, 0},
    {"ComChannels", KwKeyword, 303, 0},
    {"Console", KwKeyword, 304, 0},
    {"ConsoleSpeed", KwKeyword, 305, 0},
    {"CPP", KwKeyword, 318, 0},
    {"Debug", KwKeyword, 306, 0},
    {"Default", KwKeyword, 269, 0},
    {"DefaultISR", KwKeyword, 307, 0},
    {"DeviceParameter", KwKeyword, 308, 0},
    {"EmitSystemPersistent", KwKeyword, 309, 0},
    {"EmitUserPersistent", KwKeyword, 310, 0},
    {"Explicit", KwKeyword, 311, 0},
    {"ExtRamConfig", KwKeyword, 312, 0},
    {"Global", KwKeyword, 313, 0},
    {"GreenLED", KwKeyword, 288, 0},
    {"HeapLimit", KwKeyword, 314, 0},
    {"HeapReserve", KwKeyword, 316, 0},
    {"HeapSize", KwKeyword, 321, 0},
    {"Include", KwKeyword, 322, 0},
    {"INT0", KwKeyword, 323, 0},
    {"INT1", KwKeyword, 324, 0},
    {"INT2", KwKeyword, 325, 0},
    {"INT3", KwKeyword, 326, 0},
    {"INT4", KwKeyword, 327, 0},
    {"INT5", KwKeyword, 328, 0},
    {"INT6", KwKeyword, 329, 0},
    {"INT7", KwKeyword, 330, 0},
    {"Inverted", KwKeyword, 331, 0},
    {"Language", KwKeyword, 332, 0},
    {"LED", KwKeyword, 286, 0},
    {"Library", KwKeyword, 333, 0},
    {"MainTaskStackSize", KwKeyword, 334, 0},
    {"MapSymbol", KwKeyword, 335, 0},
    {"MultiTask", KwKeyword, 336, 0},
    {"Namespaces", KwKeyword, 337, 0},
    {"NameStyle", KwKeyword, 338, 0},
    {"Native", KwKeyword, 317, 0},
    {"None", KwKeyword, 339, 0},
    {"Objects", KwKeyword, 340, 0},
    {"OCModulateEnable", KwKeyword, 341, 0},
    {"Off", KwKeyword, 268, 0},
    {"On", KwKeyword, 267, 0},
    {"OrigStrTblFmt", KwKeyword, 342, 0},
    {"Overload", KwKeyword, 343, 0},
    {"PersistentSize", KwKeyword, 344, 0},
    {"PortA", KwKeyword, 274, 0},
    {"PortB", KwKeyword, 275, 0},
    {"PortC", KwKeyword, 276, 0},
    {"PortD", KwKeyword, 277, 0},
    {"PortE", KwKeyword, 278, 0},
    {"PortF", KwKeyword, 279, 0},
    {"PortG", KwKeyword, 280, 0},
    {"PortH", KwKeyword, 281, 0},
    {"PortJ", KwKeyword, 282, 0},
    {"PortK", KwKeyword, 283, 0},
    {"PortL", KwKeyword, 284, 0},
    {"PortPinEncoding", KwKeyword, 345, 0},
    {"PortQ", KwKeyword, 285, 0},
    {"Private", KwKeyword, 566, 0},
    {"Public", KwKeyword, 567, 0},
    {"RamSize", KwKeyword, 346, 0},
    {"RamStart", KwKeyword, 347, 0},
    {"RedLED", KwKeyword, 287, 0},
    {"References", KwKeyword, 348, 0},
    {"RTC", KwKeyword, 349, 0},
    {"RxQueueSize", KwKeyword, 320, 0},
    {"SerialReadStrobe", KwKeyword, 350, 0},
    {"SignOn", KwKeyword, 351, 0},
    {"Strict", KwKeyword, 352, 0},
    {"Stringsize", KwKeyword, 353, 0},
    {"TargetCPU", KwKeyword, 354, 0},
    {"TargetDevice", KwKeyword, 354, 0},
    {"TaskStackMargin", KwKeyword, 355, 0},
    {"tqInputPullDown", KwKeyword, 356, 0},
    {"tqInputPullUp", KwKeyword, 357, 0},
    {"tqInputTriState", KwKeyword, 358, 0},
    {"tqInvertIO", KwKeyword, 359, 0},
    {"tqOpenDrain", KwKeyword, 360, 0},
    {"tqOutputHigh", KwKeyword, 361, 0},
    {"tqOutputLow", KwKeyword, 600, 0},
    {"TQVM", KwKeyword, 315, 0},
    {"TxQueueSize", KwKeyword, 319, 0},
    {"UartDelay", KwKeyword, 601, 0},
    {"UserInit", KwKeyword, 602, 0},
    {"UserPostInit", KwKeyword, 603, 0},
    {"UserTask", KwKeyword, 604, 0},
    {"Vandrel", KwKeyword, 605, 0},
    {"x10Interrupt", KwKeyword, 606, 0},
    {"YellowLED", KwKeyword, 289, 0},
    END_ROW,
};

// The tokens are distinct single bits rather than token numbers. The rows with conditions need the
// KwKeyword context: LookupKeyword tests the context of a row as soon as it has flags, and a
// context of 0 would match no mask. The rows without flags can leave it 0.
constexpr Keyword AttributeRows[] = {
    {"abstract", KwKeyword, 32, KwClasses},
    {"final", KwKeyword, 64, KwClasses},
    {"private", 0, 4, 0},
    {"protected", KwKeyword, 2, KwClasses},
    {"public", 0, 1, 0},
    {"static", 0, 8, 0},
    END_ROW,
};

// The values for private, protected and public equal those in AttributeRows, but "protected" has
// no condition here. "default" has the value 0, so a caller must tell a missing row by the null
// pointer and not by a zero token.
constexpr Keyword AccessRows[] = {
    {"default", 0, 0, 0},
    {"private", 0, 4, 0},
    {"protected", 0, 2, 0},
    {"public", 0, 1, 0},
    END_ROW,
};

#undef END_ROW

using namespace keyword_index;

// At most a quarter of the slots are taken, so that a probe ends soon.
constexpr size_t SlotCount(size_t rows) { return std::bit_ceil(rows * 4); }

// The keys stand in row order, so that a probe can compare a whole word's key by one integer
// before it touches the name. For "sub" the key is 0x03425553: length 3, then B, U and S.
template <size_t N>
constexpr std::array<uint32_t, N> KeysOf(const Keyword (&rows)[N]) {
    // Zeroed at the start, which leaves key 0 for the end row. No slot refers to that row, so its
    // key is not compared.
    std::array<uint32_t, N> keys{};
    for (size_t i = 0; i + 1 < N; i++) keys[i] = KeyOf(rows[i].name);
    return keys;
}

// Builds the open-addressed index by linear probing. Equal words have equal keys and so the same
// first slot, which means a duplicate is bound to meet its twin on the way to an empty slot.
template <size_t N>
constexpr std::array<uint16_t, SlotCount(N)> IndexOf(const Keyword (&rows)[N]) {
    // Zero marks an empty slot. SlotCount gets the array size with the end row: the 5 rows of
    // AccessRows ask for 20 slots and get 32, of which 4 are filled. There are thus always empty
    // slots to end a probe.
    std::array<uint16_t, SlotCount(N)> slots{};
    // Masking replaces a modulo only because bit_ceil makes the slot count a power of two.
    const size_t mask = slots.size() - 1;
    for (size_t i = 0; i + 1 < N; i++) {
        // Only the start of the chain depends on the hash; from there the step is one slot,
        // wrapping at the end. FindKeywordRow repeats exactly this walk, so a change to either
        // must be made in both.
        size_t slot = SlotOf(KeyOf(rows[i].name)) & mask;
        // The names are compared without regard to case, so "On" and "ON" in one table would count
        // as the same word. The index is evaluated by the compiler, where reaching the throw is a
        // compile error and not a run-time exception.
        for (; slots[slot]; slot = (slot + 1) & mask)
            if (SameFolded(rows[slots[slot] - 1].name, rows[i].name))
                throw "a keyword table names a word twice";
        // The row number is stored plus one to keep 0 free for empty slots: row 0 is stored as 1.
        // The 16-bit slots limit a table to 65535 words.
        slots[slot] = static_cast<uint16_t>(i + 1);
    }
    return slots;
}

// The length bound lets FindKeywordRow reject a long identifier before it computes a key. It has
// to cover the longest row, or that keyword would be turned away; for AccessRows it is 9, from
// "protected".
template <size_t N>
constexpr int32_t LongestName(const Keyword (&rows)[N]) {
    size_t longest = 0;
    // char_traits gives the length in a constant expression, which std::strlen does not promise.
    for (size_t i = 0; i + 1 < N; i++)
        longest = std::max(longest, std::char_traits<char>::length(rows[i].name));
    return static_cast<int32_t>(longest);
}

// Stores addresses and copies nothing, so the three arrays must outlive the table; they are
// namespace constants for that reason. All three must come from the same rows, because a slot's
// number is used to address both rows and keys.
template <size_t N, size_t S>
constexpr KeywordTable TableOf(const Keyword (&rows)[N], const std::array<uint16_t, S>& index,
                               const std::array<uint32_t, N>& keys) {
    // N - 1 leaves out the end row, and S - 1 is the probe mask: AccessRows gives a count of 4 and
    // a mask of 31.
    return KeywordTable{rows,        static_cast<int32_t>(N - 1),  index.data(),
                        keys.data(), static_cast<uint32_t>(S - 1), LongestName(rows)};
}

// Declaring the indexes constexpr forces the compiler to build them, which is what turns a
// duplicate word into a build error. They also need static storage, since the tables point into
// them.
constexpr auto MainIndex = IndexOf(MainRows);
constexpr auto PreprocessorIndex = IndexOf(PreprocessorRows);
constexpr auto EndIndex = IndexOf(EndRows);
constexpr auto PragmaIndex = IndexOf(PragmaRows);
constexpr auto OptionIndex = IndexOf(OptionRows);
constexpr auto AttributeIndex = IndexOf(AttributeRows);
constexpr auto AccessIndex = IndexOf(AccessRows);
// One key array per row array, in the same order as the rows; a new table needs both an index and
// a key array before TableOf can bind it.
constexpr auto MainKeys = KeysOf(MainRows);
constexpr auto PreprocessorKeys = KeysOf(PreprocessorRows);
constexpr auto EndKeys = KeysOf(EndRows);
constexpr auto PragmaKeys = KeysOf(PragmaRows);
constexpr auto OptionKeys = KeysOf(OptionRows);
constexpr auto AttributeKeys = KeysOf(AttributeRows);
constexpr auto AccessKeys = KeysOf(AccessRows);

}  // namespace

// The initializers are constant expressions, so the tables are ready before any dynamic
// initialization runs and may be used from other static initializers.
const KeywordTable MainKeywords = TableOf(MainRows, MainIndex, MainKeys);
const KeywordTable PreprocessorWords =
    TableOf(PreprocessorRows, PreprocessorIndex, PreprocessorKeys);
const KeywordTable EndWords = TableOf(EndRows, EndIndex, EndKeys);
const KeywordTable PragmaWords = TableOf(PragmaRows, PragmaIndex, PragmaKeys);
const KeywordTable OptionWords = TableOf(OptionRows, OptionIndex, OptionKeys);
const KeywordTable MemberAttributes = TableOf(AttributeRows, AttributeIndex, AttributeKeys);
const KeywordTable AccessWords = TableOf(AccessRows, AccessIndex, AccessKeys);

// The flags add up: each one set on the row must hold. "class" carries KwNotBasicX and KwClasses,
// so it is a keyword only outside BasicX mode and with OptObjects on.
bool KeywordConditionsHold(const Keyword& row, const ParserBase* parser, bool basicxMode) {
    // Without a parser no option counts as set, so rows that depend on classes, references or
    // namespaces fail, while KwNotBasicX still depends on basicxMode alone.
    const uint32_t options = parser ? parser->GetOptions() : 0;
    if ((row.flags & KwNotBasicX) && basicxMode) return false;
    // The null test must come first, as the code type can only be asked of a parser. Without one,
    // a native-only row is refused.
    if ((row.flags & KwNativeOnly) && (!parser || !IsCCodeType(parser->CodeType()))) return false;
    if ((row.flags & KwClasses) && !(options & OptObjects)) return false;
    if ((row.flags & KwReferences) && !(options & OptReferences)) return false;
    // Either option is enough. With only OptNamespaces on, "namespace" is a keyword while "class"
    // is still an ordinary name.
    if ((row.flags & KwNamespaces) && !(options & (OptNamespaces | OptObjects))) return false;
    return true;
}

// Goes by name alone and checks neither context nor flags, which suits a table whose flags are all
// 0. An empty word finds no row and gives TokNone.
int32_t LookupPreprocessorWord(std::string_view word) {
    const Keyword* row = FindKeywordRow(word, PreprocessorWords);
    return row ? row->token : TokNone;
}

namespace {

// The keywords a line starts with: inside a procedure a statement, outside one a program
// element.
const std::vector<const char*> StatementKeywords = {
    "Call",   "CallTask", "Case", "Const",  "Dim",  "Do",    "Else", "ElseIf", "End",
    "Erase",  "Exit",     "For",  "GoTo",   "If",   "Let",   "Loop", "Next",   "ReDim",
    "Return", "Select",   "Set",  "Static", "Wend", "While", "With"};
// Kept by hand, apart from MainRows, so a new element keyword has to be added here too before it
// can be suggested. The capitals are those shown to the user, as the hint prints the entry
// unchanged.
const std::vector<const char*> ElementKeywords = {
    "Attribute", "Class",  "Const",     "Declare", "Dim",       "Enum",
    "Function",  "ISR",    "Module",    "Option",  "Namespace", "Public",
    "Private",   "Static", "Structure", "Sub",     "Type",      "Union"};

// Asks for one candidate only, so the hint names a single keyword even when several are about
// equally near. Without a near one the result is empty, and the caller can append it or test it
// without a special case.
std::string MisspeltKeywordHint(std::string_view name, const std::vector<const char*>& keywords) {
    const std::vector<const char*> nearest = NearestNames(name, keywords, 1);
    if (nearest.empty()) return {};
    return "is \"" + std::string(name) + "\" a misspelt " + nearest.front() + "?";
}

}  // namespace

// For names met inside a procedure. Words such as Const, Dim and Static are in both lists; For or
// While can only be suggested here.
std::string MisspeltStatementHint(std::string_view name) {
    return MisspeltKeywordHint(name, StatementKeywords);
}

// For names met outside a procedure, where Sub, Function or Module can be suggested but a
// statement word such as Loop cannot.
std::string MisspeltElementHint(std::string_view name) {
    return MisspeltKeywordHint(name, ElementKeywords);
}
