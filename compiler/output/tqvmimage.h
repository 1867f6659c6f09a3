// Intel HEX records of the TQVM download image (".tqb"): code, Persistent data, the
// minimum VM version and the target device, as the downloader reads them.
#pragma once

#include <cstdint>
#include <cstdio>

#include "compiler/output/hexrecord.h"

class Code;

enum HexRecordType : int {
    HexCode = 0x00,
    HexEnd = 0x01,
    HexSegment = 0x02,
    HexPersistent = 0x56,
    HexVersion = 0x58,
    HexDevice = 0x59,
};

// Bytes of a code or Persistent record.
constexpr uint32_t HexRecordBytes = 16;

// Writes one record of count bytes at address (an end or segment record takes no data);
// after a data record the address advances by the count and the count becomes 0.
// Nothing is written for a data record without bytes.
void WriteHexRecord(HexLineBuffer& out, const uint8_t* data, uint32_t& count, uint32_t& address,
                    int type);

// Bytes [start, start + count) of the buffer, clipped to its length, as records of up to
// 16 bytes at the buffer's base address plus their offset, each one whose address bits
// 16-19 differ from the last one's preceded by a segment record.
void WritePersistentRange(HexLineBuffer& out, Code& buffer, int type, uint32_t start,
                          uint32_t count);
