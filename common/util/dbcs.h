// Lead bytes of the double-byte character set.
#pragma once

#include <cstdint>

// Lead bytes of the double-byte character set. Paths here are byte strings, so the
// table is never enabled; path scanners still ask it.
class DbcsTable {
public:
    static const DbcsTable& Instance();
    bool IsLeadByte(unsigned char c) const { return enabled && leadByte[c]; }

    bool enabled = false;
    bool leadByte[256] = {};
    uint8_t lowLead = 0;
    uint8_t highLead = 0;
};
