// A name sought through the scopes: the folded key every table probes with, and whether
// the name holds a colon or a dot, worked out in one pass when the lookup starts rather
// than again at every scope level and every table the lookup passes.
#pragma once

#include <cstdint>

#include "common/util/dtype.h"

class ScopeName {
public:
    // Implicit: a bare text is a name as it stands (null counts as empty).
    ScopeName(const char* text) : text(text) {
        uint32_t hash = FoldedHashSeed;
        for (const char* p = text; p && *p; ++p) {
            hash = FoldedHashStep(hash, *p);
            colon |= *p == ':';
            dot |= *p == '.';
        }
        key = hash;
    }

    const char* Text() const { return text; }
    uint32_t Key() const { return key; }
    bool HasColon() const { return colon; }
    bool HasDot() const { return dot; }

private:
    const char* text;
    uint32_t key = 0;
    bool colon = false;
    bool dot = false;
};
