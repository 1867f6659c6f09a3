// The bits of a module's option and warning words and of the compiler's diagnostic word,
// with their defaults, spread from one list per word: options.def, warnings.def and
// diag.def (the flag options' tables and help texts come from the same lists).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#define OPTIMIZATION(name, bit, flag, byDefault, help) inline constexpr uint32_t Opt##name = bit;
#define OPTION(name, bit, byDefault) inline constexpr uint32_t Opt##name = bit;
#include "compiler/core/options.def"
#undef OPTIMIZATION
#undef OPTION

#define WARNING(name, bit, flag, longFlag, byDefault, help) \
    inline constexpr uint32_t Warn##name = bit;
#include "compiler/core/warnings.def"
#undef WARNING

#define DIAG(name, bit, byDefault) inline constexpr uint32_t Diag##name = bit;
#include "compiler/core/diag.def"
#undef DIAG

// Every optimisation bit, named or not.
inline constexpr uint32_t OptimizationMask = 0
#define OPTIMIZATION(name, bit, flag, byDefault, help) | bit
#define OPTION(name, bit, byDefault)
#include "compiler/core/options.def"
#undef OPTIMIZATION
#undef OPTION
    ;
// What "optimize" sets: every optimisation but preserve-parens, which holds one back.
inline constexpr uint32_t AllOptimizations = OptimizationMask & ~OptPreserveParens;
// Option bits that allow overloaded procedures.
inline constexpr uint32_t OptOverloadingMask = OptOverload | OptObjects;

inline constexpr uint32_t DefaultOptionWord = 0
#define OPTIMIZATION(name, bit, flag, byDefault, help) | (byDefault ? bit : 0u)
#define OPTION(name, bit, byDefault) | (byDefault ? bit : 0u)
#include "compiler/core/options.def"
#undef OPTIMIZATION
#undef OPTION
    ;

inline constexpr uint32_t DefaultWarningWord = 0
#define WARNING(name, bit, flag, longFlag, byDefault, help) | (byDefault ? bit : 0u)
#include "compiler/core/warnings.def"
#undef WARNING
    ;
// What "warnings" sets.
inline constexpr uint32_t AllWarnings = 0xFFFFFFFF;

inline constexpr uint32_t DefaultDiagnosticWord = 0
#define DIAG(name, bit, byDefault) | (byDefault ? bit : 0u)
#include "compiler/core/diag.def"
#undef DIAG
    ;

// Whether each of the bits is a single bit that no other one repeats.
template <size_t N>
constexpr bool AreDistinctBits(const uint32_t (&bits)[N]) {
    uint32_t seen = 0;
    for (uint32_t bit : bits) {
        if (!std::has_single_bit(bit) || (seen & bit)) return false;
        seen |= bit;
    }
    return true;
}

// A bit can never mean two things: each row of a list names a bit of its own.
static_assert(AreDistinctBits({
#define OPTIMIZATION(name, bit, flag, byDefault, help) bit,
#define OPTION(name, bit, byDefault) bit,
#include "compiler/core/options.def"
#undef OPTIMIZATION
#undef OPTION
}));
static_assert(AreDistinctBits({
#define WARNING(name, bit, flag, longFlag, byDefault, help) bit,
#include "compiler/core/warnings.def"
#undef WARNING
}));
static_assert(AreDistinctBits({
#define DIAG(name, bit, byDefault) bit,
#include "compiler/core/diag.def"
#undef DIAG
}));

// The number a warning's text starts with: the 1-based index of its class's lowest bit.
constexpr uint32_t WarningNumber(uint32_t bit) {
    return static_cast<uint32_t>(std::countr_zero(bit)) + 1;
}
