// How numbers become text on a TQ device, for CStr, Debug.Print and the console. The
// native run-time prints the same way; these functions are the one definition.
//   Boolean          "True" or "False" (any byte other than 0 is True)
//   Byte, UInteger,
//   UnsignedLong     decimal digits, no sign, no leading zeros ("0" for zero)
//   Integer, Long    the same with "-" in front of a negative value
//   Single           as FormatReal writes it (common/util/numbers.h): `digits` fixed
//                    decimals (0 to 6), or 255 for the general form of seven
//                    significant digits ("5.0", "21495.13", "2.499998E+7", "1.23E-3")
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
