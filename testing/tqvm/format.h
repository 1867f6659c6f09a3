// How numbers become text on a TQ device, for CStr, Debug.Print and the console. The
// native run-time prints the same way; these functions are the one definition.
//   Boolean          "True" or "False" (any byte other than 0 is True)
//   Byte, UInteger,
//   UnsignedLong     decimal digits, no sign, no leading zeros ("0" for zero)
//   Integer, Long    the same with "-" in front of a negative value
//   Single           at most `digits` significant digits (255 asks for the default, 7),
//                    in the shorter of plain and exponent notation as C's "%.*G" picks
//                    it: no trailing zeros and no trailing point ("3", "0.5",
//                    "1.234568E+08", "1E-05"); "NaN", "Inf" and "-Inf" for the
//                    non-numbers
#pragma once

#include <cstdint>
#include <string>

namespace tqvm {

std::string FormatBoolean(uint8_t value);
std::string FormatUnsigned(uint32_t value);
std::string FormatSigned(int32_t value);
std::string FormatSingle(float value, unsigned digits = 255);

// Text to number as the VM reads it (Value, CInt$ and friends): blanks skipped, an
// optional sign, then decimal digits, or "&H", "&O", "&B" / "&X", "0x" with digits of
// that base. `ok` is false when no digit was read.
int32_t ParseInteger(const std::string& text, bool& ok);
float ParseSingle(const std::string& text, bool& ok);

}  // namespace tqvm
