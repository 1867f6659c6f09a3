// Byte vectors in tests: written as hex text, shown as hex text, read little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace vdtest {

using Bytes = std::vector<uint8_t>;

// Bytes from hex text such as "1A 05 ff"; pairs of digits, white space between them
// optional. Throws std::invalid_argument on anything else.
Bytes HexBytes(const std::string& hex);
// "1A 05 FF".
std::string HexText(const uint8_t* bytes, size_t count);
std::string HexText(const Bytes& bytes);
// The byte runs one after another.
Bytes Concat(std::initializer_list<Bytes> runs);
// The bytes of a text, and the text of bytes.
Bytes BytesOf(const std::string& text);
std::string TextOf(const Bytes& bytes);
// Little-endian values at an offset; throws std::out_of_range past the end.
uint16_t Le16(const Bytes& bytes, size_t at);
uint32_t Le32(const Bytes& bytes, size_t at);

}  // namespace vdtest
