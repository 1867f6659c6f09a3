// Download image text that tests write record by record, apart from the compiler's image
// writer, so that a reader or a loader is checked against text made another way.
#pragma once

#include <string>

#include "testing/support/bytes.h"

namespace vdtest {

// One record line: ':', data count, address, type, data, the checksum that makes its bytes
// sum to zero, in lower-case digits, and a line feed.
std::string HexRecordLine(unsigned type, unsigned address, const Bytes& data);
// The code in records of 16 bytes from address 0.
std::string CodeRecordLines(const Bytes& code);
// The Persistent record of the header that a loader checks the code against: the code's
// size and CRC at bytes 8 to 11, low byte first.
std::string CodeHeaderLine(const Bytes& code);
// The end record.
inline constexpr char EndRecordLine[] = ":00000001ff\n";

}  // namespace vdtest
